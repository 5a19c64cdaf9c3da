// Pellucor's help book as the build installs it: a page for every anchor a Help button of the sources
// opens, and the help manager showing a page in its help window.
#include "HelpBookTestSupport.h"
#include "NSBundle.h"
#include "NSHelpManager.h"

#include "AppTestSupport.h"
#include "NSMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QKeySequence>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace
{
// Counts the mouse presses a widget gets.
struct PressCounter : QObject
{
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};
} // namespace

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

// Every control a page names by its label ("the Export... button", "click Open", "Cancel closes the
// window") exists in a window whose Help button opens that page: its .ui file or its code.
TEST(AppHelpBook, EveryControlAPageNamesExistsInItsWindow)
{
    const ProcessResult r = RunPython3({QStringLiteral(QM_SOURCE_DIR "/tests/mac/help_page_controls.py"),
                                        QStringLiteral(QM_SOURCE_DIR "/resources/mac/help/pages.txt"),
                                        QStringLiteral(QM_SOURCE_DIR "/mac"), QStringLiteral(QM_SOURCE_DIR "/platform")});
    EXPECT_EQ(r.exitCode, 0) << "named in a page, missing in its window:\n" << r.out.toStdString() << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Some twenty labels are named today; far fewer means the scan lost its way.
    EXPECT_GE(lines.last().section(QLatin1Char(' '), 1).toInt(), 15) << lines.last().toStdString();
    // The scan catches what the pages used to say of windows that lack it.
    QTemporaryDir dir;
    const QString pages = dir.filePath(QStringLiteral("pages.txt"));
    ASSERT_TRUE(
        WriteFileBytes(pages, "== file_open_folder | Open Folder\nChoose the folder with the Browse button.\n"
                              "== view_file_header | File Header\nSave writes the list as a text file.\n"));
    const ProcessResult old = RunPython3({QStringLiteral(QM_SOURCE_DIR "/tests/mac/help_page_controls.py"),
                                          pages, QStringLiteral(QM_SOURCE_DIR "/mac")});
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_TRUE(old.out.contains("file_open_folder: Browse")) << old.out.toStdString();
    EXPECT_TRUE(old.out.contains("view_file_header: Save")) << old.out.toStdString();
}

// The reverse: every button, check box and radio button of a window whose Help button opens a page (and the
// header lists' All/Patient/Study/Physician/Image buttons) is named on that page.
TEST(AppHelpBook, EveryControlOfAWindowIsOnItsPage)
{
    const ProcessResult r = RunPython3(
        {QStringLiteral(QM_SOURCE_DIR "/tests/mac/help_page_controls.py"), QStringLiteral("--reverse"),
         QStringLiteral(QM_SOURCE_DIR "/resources/mac/help/pages.txt"), QStringLiteral(QM_SOURCE_DIR "/mac"),
         QStringLiteral(QM_SOURCE_DIR "/platform")});
    EXPECT_EQ(r.exitCode, 0) << "in a window, missing on its page:\n"
                             << r.out.toStdString() << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Over two hundred controls today; far fewer means the scan lost its way.
    EXPECT_GE(lines.last().section(QLatin1Char(' '), 1).toInt(), 150) << lines.last().toStdString();
    // The pages as they stood left out the File Header window's subset buttons and the Mouse Options
    // window's wheel choices.
    QTemporaryDir dir;
    const QString pages = dir.filePath(QStringLiteral("pages.txt"));
    ASSERT_TRUE(WriteFileBytes(
        pages,
        "== view_file_header | File Header\nThe Hide empty elements and Hide private elements check boxes "
        "leave those elements out. Copy Value copies a value; Export... writes the list.\n"
        "== options_mouse_options | Mouse Options\nChoose an action for each button and modifier.\n"));
    const ProcessResult old =
        RunPython3({QStringLiteral(QM_SOURCE_DIR "/tests/mac/help_page_controls.py"),
                    QStringLiteral("--reverse"), pages, QStringLiteral(QM_SOURCE_DIR "/mac")});
    EXPECT_EQ(old.exitCode, 1);
    for (const char* line :
         {"view_file_header: Physician", "view_file_header: All", "options_mouse_options: Frames"})
        EXPECT_TRUE(old.out.contains(line)) << line << "\n" << old.out.toStdString();
    // And the page no longer speaks of modifier keys the window does not have.
    QFile book(QStringLiteral(QM_SOURCE_DIR "/resources/mac/help/pages.txt"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(book.readAll());
    const QString mouse =
        text.section(QStringLiteral("== options_mouse_options"), 1).section(QStringLiteral("\n== "), 0, 0);
    EXPECT_FALSE(mouse.contains(QStringLiteral("modifier"))) << mouse.toStdString();
}

TEST(AppHelpBook, TheHelpMenuOpensTheContentsWithF1AndAHelpWindowOverAModalPanelTakesClicks)
{
    apptest::LaunchedShell shell;
    NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE));
    const QString book = HelpBookFolder(QStringLiteral(QM_PELLUCOR_BUNDLE));
    NSMenuItem* help = nullptr;
    if (NSMenuItem* menu = NSApp->mainMenu()->itemWithTitle(QStringLiteral("Help")))
        help = menu->submenu()->itemWithTitle(QStringLiteral("Pellucor Help"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->qAction()->shortcut(), QKeySequence(Qt::Key_F1));
    // F1 typed in the main window shows the book's contents.
    NSMacTestDriver::typeKey(shell.delegate.getMainWindow(), Qt::Key_F1);
    ASSERT_FALSE(shell.driver.helpPages.empty());
    EXPECT_EQ(shell.driver.helpPages.back().toLocalFile(), book + QStringLiteral("/index.html"));

    // The real help window, opened while a modal panel runs, takes a click sent through the window
    // system (which a window blocked by the panel does not get).
    NSHelpManager::setOpenHook(nullptr);
    int presses = -1;
    shell.driver.answerModal(
        [&](QWidget*)
        {
            NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("view_file_header"));
            QTextBrowser* browser = NSHelpManager::helpBrowser();
            if (!browser)
            {
                NSApp->stopModalWithCode(0);
                return;
            }
            QWidget* target = browser->viewport();
            PressCounter counter;
            target->installEventFilter(&counter);
            QWindow* window = browser->window()->windowHandle();
            const QPointF local = target->mapTo(browser->window(), QPoint(20, 20));
            qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                                QEvent::MouseButtonPress, Qt::NoModifier, 0);
            qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                                QEvent::MouseButtonRelease, Qt::NoModifier, 1);
            QCoreApplication::processEvents();
            presses = counter.presses;
            browser->window()->close();
            NSApp->stopModalWithCode(0);
        });
    QDialog panel;
    panel.setWindowTitle(QStringLiteral("A modal panel"));
    NSApp->runModalForWindow(&panel);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(presses, 1);
    NSBundle::setMainBundlePath(QString());
}
