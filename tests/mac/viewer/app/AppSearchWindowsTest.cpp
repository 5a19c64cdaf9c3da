// The Batch menu's two search windows from the shell: each action runs its window modally, and the
// files a search found open in the viewer as series of their own.
#include "AppTestSupport.h"
#include "DICOMSeries.h"
#include "NSSearchForFiles.h"
#include "NSSearchForTags.h"
#include "NSTableView.h"
#include "ViewerTestSupport.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each modal window gets its handler before the menu action is called, because the action returns
// only after its window has closed. The handlers recognise their window by its controller's class.
// The second one drives a whole search, from choosing the folder to opening both hits, and the
// series it opened are counted once the run is over.
TEST(AppSearchWindowsTest, BothActionsRunTheirWindowAndFoundFilesOpenAsSeries)
{
    QTemporaryDir folder;
    for (const char* name : {"a.dcm", "b.dcm"})
        Fixture({QStringLiteral("image"), folder.filePath(QString::fromLatin1(name)),
                 QStringLiteral("frames=2")});
    apptest::LaunchedShell shell;
    AppDelegate& app = shell.delegate;
    ASSERT_EQ(app.getDocument()->getSeriesCount(), 0u);

    bool tags = false;
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            tags = dynamic_cast<NSSearchForTags*>(NSWindowController::controllerOfWindow(window)) != nullptr;
            window->close();
        });
    app.onMenuFileSearchFolderForTags(nullptr);
    EXPECT_TRUE(tags);

    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* search = dynamic_cast<NSSearchForFiles*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(search, nullptr);
            // The folder is queued before the click because click() runs the button's slot at
            // once, and the panel takes its answer during that call.
            shell.driver.panelAnswers.push_back(QStringList{folder.path()});
            search->outlet<QPushButton>("buttonBrowse")->click();
            search->outlet<QPushButton>("buttonSearch")->click();
            ASSERT_EQ(search->results()->size(), 2u);
            // The false replaces the selection instead of extending it, so rows 0 and 1 are what
            // Open File acts on, which gives the two series counted below.
            search->tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 1}, false);
            search->outlet<QPushButton>("buttonOpenFile")->click();
            search->outlet<QPushButton>("buttonClose")->click();
        });
    app.onMenuFileSearchFolderForFiles(nullptr);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    ASSERT_EQ(app.getDocument()->getSeriesCount(), 2u);
    EXPECT_EQ(app.getDocument()->getSeries(uint64_t(0))->getFrameCount(), 2u);
}
