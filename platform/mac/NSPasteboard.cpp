/*
 * Reads and writes text and images through Qt's clipboard and counts the changes made here. The
 * count rises only in the clearing and writing methods, so a copy made by another program does not
 * move it. Without a clipboard, reads come back empty and writes fail.
 */
#include "NSPasteboard.h"
#include "NSImage.h"

#include <QClipboard>
#include <QGuiApplication>

NSPasteboard& NSPasteboard::generalPasteboard()
{
    static NSPasteboard board;
    return board;
}

// The count goes up even when there is no clipboard to clear.
NSInteger NSPasteboard::clearContents()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
    return ++m_changeCount;
}

bool NSPasteboard::writeObjects(const QStringList& objects)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(objects.join(QLatin1Char('\n')));
    ++m_changeCount;
    return true;
}

NSString NSPasteboard::stringForType(const NSString& type) const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || type != NSPasteboardTypeString) return {};
    const QString text = clipboard->text();
    // An empty text is turned into a null string, so callers can test for either.
    return text.isEmpty() ? QString() : text;
}

bool NSPasteboard::writeImage(const NSImage& image)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !image.isValid()) return false;
    clipboard->setImage(image.CGImage());
    ++m_changeCount;
    return true;
}

QImage NSPasteboard::image() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->image() : QImage();
}
