#include "NSHelpManager.h"

#include "NSBundle.h"

#include <QDesktopServices>

namespace
{
std::function<void(const QUrl&)> g_hook;
} // namespace

NSHelpManager& NSHelpManager::sharedHelpManager()
{
    static NSHelpManager manager;
    return manager;
}

void NSHelpManager::setOpenHook(std::function<void(const QUrl&)> hook)
{
    g_hook = std::move(hook);
}

void NSHelpManager::openHelpAnchor_inBook(const NSString& anchor, const NSString& book)
{
    if (anchor.isEmpty() || book.isEmpty()) return;
    const QUrl page = QUrl::fromLocalFile(NSBundle::mainBundle().resourcePath() + QLatin1Char('/') + book +
                                          QLatin1Char('/') + anchor + QStringLiteral(".html"));
    if (g_hook)
        g_hook(page);
    else
        QDesktopServices::openUrl(page);
}

void NSHelpManager::openHelpAnchorInMainBook(const NSString& anchor)
{
    openHelpAnchor_inBook(
        anchor, NSBundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleHelpBookName")).toString());
}
