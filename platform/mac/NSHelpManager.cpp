#include "NSHelpManager.h"

#include "NSBundle.h"
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace
{
std::function<void(const QUrl&)> g_hook;
QPointer<QWidget> g_window;
QPointer<QTextBrowser> g_browser;

// One window for every page, kept for the run and raised again for the next page.
QTextBrowser* HelpWindow()
{
    if (!g_window)
    {
        g_window = new QWidget(nullptr, Qt::Window);
        g_window->setAttribute(Qt::WA_DeleteOnClose, false);
        g_window->setObjectName(QStringLiteral("NSHelpWindow"));
        // A title, not a menu item: the row's mnemonic ("&Hilfe") is not shown.
        g_window->setWindowTitle(NSBundle::localizedLabelForKey(QStringLiteral("Help")));
        g_window->resize(640, 560);
        auto* layout = new QVBoxLayout(g_window);
        layout->setContentsMargins(0, 0, 0, 0);
        g_browser = new QTextBrowser(g_window);
        g_browser->setObjectName(QStringLiteral("helpBrowser"));
        // Pages link to each other; links that leave the book go to the desktop's browser.
        g_browser->setOpenExternalLinks(true);
        layout->addWidget(g_browser);
    }
    return g_browser;
}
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

QTextBrowser* NSHelpManager::helpBrowser()
{
    return g_browser;
}

void NSHelpManager::openHelpAnchor_inBook(const NSString& anchor, const NSString& book)
{
    if (anchor.isEmpty() || book.isEmpty()) return;
    const QString folder = NSBundle::mainBundle().resourcePath() + QLatin1Char('/') + book + QLatin1Char('/');
    QString file = folder + anchor + QStringLiteral(".html");
    // A page the book lacks leaves the reader at the book's contents rather than at nothing.
    if (!QFileInfo::exists(file) && QFileInfo::exists(folder + QStringLiteral("index.html")))
        file = folder + QStringLiteral("index.html");
    // The page itself, not page#anchor: each page holds one anchor, and callers compare page paths.
    const QUrl page = QUrl::fromLocalFile(file);
    if (g_hook)
    {
        g_hook(page);
        return;
    }
    QTextBrowser* browser = HelpWindow();
    browser->setSource(page);
    browser->scrollToAnchor(anchor);
    QWidget* window = browser->window();
    // Opened from a modal panel, the page must take input while the panel runs: a window that stands
    // over the modal one is not blocked by it. Otherwise the window stands on its own.
    QWidget* modal = QApplication::activeModalWidget();
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(modal && modal != window ? modal->window()->windowHandle() : nullptr);
    window->show();
    window->raise();
    window->activateWindow();
}

void NSHelpManager::openHelpAnchorInMainBook(const NSString& anchor)
{
    openHelpAnchor_inBook(
        anchor,
        NSBundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleHelpBookName")).toString());
}
