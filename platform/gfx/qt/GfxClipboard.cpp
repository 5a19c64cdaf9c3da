#include "GfxClipboard.h"

#include "QtBitmaps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace
{
std::function<bool(const GfxBitmap&)>& Hook()
{
    static std::function<bool(const GfxBitmap&)> hook;
    return hook;
}
} // namespace

bool GfxClipboard::SetBitmap(const GfxBitmap& bitmap)
{
    if (bitmap.IsNull()) return false;
    if (Hook()) return Hook()(bitmap);
    QClipboard* pClipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!pClipboard) return false;
    // The clipboard keeps its own copy: the bitmap may go as soon as this returns.
    pClipboard->setImage(QtBitmaps::Wrap(bitmap).copy());
    return true;
}

void GfxClipboard::SetHook(std::function<bool(const GfxBitmap&)> hook)
{
    Hook() = std::move(hook);
}
