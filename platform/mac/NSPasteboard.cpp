#include "NSPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

NSPasteboard& NSPasteboard::generalPasteboard()
{
    static NSPasteboard board;
    return board;
}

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
    return text.isEmpty() ? QString() : text;
}
