// Pellucor's help book as the build installs it: a page for every anchor a Help button of the sources
// opens, and the help manager showing a page in its help window.
#include "HelpBookTestSupport.h"
#include "NSBundle.h"
#include "NSHelpManager.h"

#include <QTextBrowser>
#include <QUrl>

TEST(AppHelpBook, EveryHelpAnchorOfTheSourcesHasItsPage)
{
    ExpectEveryAnchorHasItsPage(QStringLiteral(QM_PELLUCOR_BUNDLE));
}

TEST(AppHelpBook, TheHelpManagerShowsTheAnchorsPageInTheHelpWindow)
{
    NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE));
    const QString book = HelpBookFolder(QStringLiteral(QM_PELLUCOR_BUNDLE));
    NSHelpManager::setOpenHook(nullptr);
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_open_study"));
    QTextBrowser* browser = NSHelpManager::helpBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source().toLocalFile(), book + QStringLiteral("/file_open_study.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Open Study")));
    EXPECT_TRUE(browser->window()->isVisible());
    // The next page goes to the same window; a page the book lacks shows the book's index.
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("view_file_header"));
    EXPECT_EQ(NSHelpManager::helpBrowser(), browser);
    EXPECT_EQ(browser->source().toLocalFile(), book + QStringLiteral("/view_file_header.html"));
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("no_such_window"));
    EXPECT_EQ(browser->source().toLocalFile(), book + QStringLiteral("/index.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Pellucor Help")));
    browser->window()->close();
    NSBundle::setMainBundlePath(QString());
}
