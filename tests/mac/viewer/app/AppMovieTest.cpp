// The Movie menu in the running shell: the order in which each play mode steps
// through the frames with the cine timer fired by hand, its interval, its end,
// and the frame time the options window sets, checked with dcmdump in the saved
// file.
#include "AppTestSupport.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSMenu.h"
#include "NSTextField.h"
#include "NSTimer.h"
#include "NSTool.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
QString Write(QTemporaryDir& dir, const QString& name, int frames, const QString& options)
{
    const QString path = dir.filePath(name);
    apptest::ImageToolFixtures({QStringLiteral("write"), path, QStringLiteral("u8"), QStringLiteral("8"),
                                QStringLiteral("8"), QString::number(frames), options});
    return path;
}

struct Launched : apptest::LaunchedShell
{
    // Fires the cine timer n times and gives the active frame after each step (-1
    // once it stopped).
    std::vector<long> steps(CDicomSeries* series, int n)
    {
        std::vector<long> frames;
        for (int i = 0; i < n; ++i)
        {
            if (!delegate.timerMovie)
            {
                frames.push_back(-1);
                continue;
            }
            delegate.timerMovie->fire();
            frames.push_back(delegate.timerMovie ? long(series->GetActiveFrame()) : -1);
        }
        return frames;
    }
};
} // namespace

TEST(AppMovie, EachPlayModeStepsInItsOrderAtItsIntervalAndEndsByItsRule)
{
    QTemporaryDir dir;
    Launched shell;
    CDicomSeries* series =
        shell.open(Write(dir, QStringLiteral("cine.dcm"), 3, QStringLiteral("{\"frame_time\": 40}")));
    ASSERT_NE(series, nullptr);
    struct Case
    {
        const char* action;
        long start;
        double interval;
        std::vector<long> frames;
    };
    const Case cases[] = {
        {"onMenuMoviePlay:", 0, 0.04, {1, 2, -1, -1}},
        {"onMenuMoviePlayFastForward:", 0, 0.04, {1, 2, -1, -1}},
        {"onMenuMoviePlayReverse:", 2, 0.04, {1, 0, -1, -1}},
        {"onMenuMoviePlayLoop:", 0, 0.04, {1, 2, 0, 1, 2, 0}},
        {"onMenuMoviePlaySweep:", 0, 0.02, {1, 2, 1, 0, 1, 2, 1}},
    };
    for (const Case& c : cases)
    {
        shell.perform("onMenuToolsSelectionCircle:");
        series->SetActiveFrame(1);
        ASSERT_TRUE(shell.perform(c.action)) << c.action;
        ASSERT_NE(shell.delegate.timerMovie, nullptr) << c.action;
        EXPECT_EQ(NSTool::getTool(), NSTool::kCine);
        EXPECT_DOUBLE_EQ(shell.delegate.timerMovie->timeInterval(), c.interval) << c.action;
        EXPECT_EQ(series->GetActiveFrame(), c.start) << c.action;
        EXPECT_EQ(shell.steps(series, int(c.frames.size())), c.frames) << c.action;
        if (c.frames.back() == -1)
        {
            // The movie ended by its mode: the interrupted tool is back.
            EXPECT_EQ(NSTool::getTool(), 6) << c.action;
        }
        delete shell.delegate.timerMovie;
        shell.delegate.timerMovie = nullptr;
        NSTool::restoreTool();
    }
}

TEST(AppMovie, OneFrameFrameTimeZeroRestartsAndAnotherTool)
{
    QTemporaryDir dir;
    Launched shell;
    CDicomSeries* single = shell.open(Write(dir, QStringLiteral("one.dcm"), 1, QStringLiteral("{}")));
    ASSERT_NE(single, nullptr);
    shell.perform("onMenuToolsPanHand:");
    ASSERT_TRUE(shell.perform("onMenuMoviePlay:"));
    // No frame time in the file: 66.7 ms.
    EXPECT_DOUBLE_EQ(shell.delegate.timerMovie->timeInterval(), 0.0667);
    EXPECT_EQ(shell.steps(single, 1), std::vector<long>{-1});
    EXPECT_EQ(NSTool::getTool(), 1);
    ASSERT_TRUE(shell.perform("onMenuMoviePlaySweep:"));
    EXPECT_DOUBLE_EQ(shell.delegate.timerMovie->timeInterval(), 0.0333);
    EXPECT_EQ(shell.steps(single, 3), (std::vector<long>{0, 0, 0}));
    EXPECT_EQ(shell.delegate.cineDirection, 1);

    CDicomSeries* series = shell.open(Write(dir, QStringLiteral("three.dcm"), 3, QStringLiteral("{}")));
    ASSERT_TRUE(shell.perform("onMenuMoviePlayLoop:"));
    shell.steps(series, 2);
    const int live = NSTimer::liveTimers();
    // Play while Loop runs: still one timer, from the first frame in play mode.
    ASSERT_TRUE(shell.perform("onMenuMoviePlay:"));
    EXPECT_EQ(NSTimer::liveTimers(), live);
    EXPECT_EQ(series->GetActiveFrame(), 0);
    EXPECT_EQ(shell.delegate.cineTool, 0);
    // A tool picked during the movie stops it at the next step and stays current.
    shell.perform("onMenuToolsMeasureDistance:");
    shell.steps(series, 1);
    EXPECT_EQ(shell.delegate.timerMovie, nullptr);
    EXPECT_EQ(NSTool::getTool(), 13);
    EXPECT_EQ(series->GetActiveFrame(), 0);
    // Rewind goes to the first frame and starts nothing.
    series->SetActiveFrame(2);
    ASSERT_TRUE(shell.perform("onMenuMovieRewind:"));
    EXPECT_EQ(series->GetActiveFrame(), 0);
    EXPECT_EQ(shell.delegate.timerMovie, nullptr);
}

// A looping movie never ends by itself: Movie > Stop, whose key is the space bar, stops it where it
// is and gives the interrupted tool back; the item is on only while a movie plays.
TEST(AppMovie, StopEndsALoopWhereItIsAndIsOnOnlyWhileAMoviePlays)
{
    QTemporaryDir dir;
    Launched shell;
    CDicomSeries* series = shell.open(Write(dir, QStringLiteral("loop.dcm"), 4, QStringLiteral("{}")));
    ASSERT_NE(series, nullptr);
    NSMenu* menu = NSApp->mainMenu();
    ASSERT_NE(menu, nullptr);
    NSMenuItem* stop = nullptr;
    for (NSInteger i = 0; i < menu->numberOfItems() && !stop; ++i)
        if (NSMenu* sub = menu->itemAtIndex(i)->submenu()) stop = sub->itemWithTag(7080);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->action(), QStringLiteral("onMenuMovieStop:"));
    EXPECT_EQ(stop->qAction()->shortcut(), QKeySequence(Qt::Key_Space));
    shell.perform("onMenuToolsPanHand:");
    EXPECT_FALSE(stop->validate());
    EXPECT_FALSE(stop->sendAction());

    ASSERT_TRUE(shell.perform("onMenuMoviePlayLoop:"));
    // Without the menu being opened: the key of a disabled action would not reach it.
    EXPECT_TRUE(stop->qAction()->isEnabled());
    EXPECT_EQ(shell.steps(series, 5), (std::vector<long>{1, 2, 3, 0, 1}));
    stop->qAction()->trigger();
    EXPECT_EQ(shell.delegate.timerMovie, nullptr);
    EXPECT_EQ(NSTool::getTool(), 1);
    EXPECT_EQ(series->GetActiveFrame(), 1);
    EXPECT_FALSE(stop->qAction()->isEnabled());
}

TEST(AppMovie, OptionsAtTwentyFiveFramesPerSecondStoreFrameTimeFortyInTheSavedFile)
{
    QTemporaryDir dir;
    Launched shell;
    CDicomSeries* series =
        shell.open(Write(dir, QStringLiteral("multi.dcm"), 3, QStringLiteral("{\"frame_time\": 33.3}")));
    ASSERT_NE(series, nullptr);
    std::vector<int> steps;
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
        steps.push_back(series->GetFrame(i)->GetUndoCount());
    shell.driver.answerModal(
        [](QWidget* window)
        {
            EXPECT_EQ(window->findChild<NSTextField*>(QStringLiteral("textFieldFrameTime"))->doubleValue(),
                      33.3);
            window->findChild<NSComboBox*>(QStringLiteral("comboFrameTime"))->clickItemAtIndex(1);
            EXPECT_TRUE(window->findChild<NSTextField*>(QStringLiteral("textFieldFramesPerSecond"))
                            ->typeStringValue(QStringLiteral("25")));
            NSMacTestDriver::click(window->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
    ASSERT_TRUE(shell.perform("onMenuMovieOptions:"));
    EXPECT_DOUBLE_EQ(series->GetDicomFile()->m_dFrameTime, 40);
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
        EXPECT_EQ(series->GetFrame(i)->GetUndoCount(), steps[i] + 1) << i;
    ASSERT_TRUE(shell.perform("onMenuMoviePlay:"));
    EXPECT_DOUBLE_EQ(shell.delegate.timerMovie->timeInterval(), 0.04);
    delete shell.delegate.timerMovie;
    shell.delegate.timerMovie = nullptr;
    NSTool::restoreTool();

    const QString saved = dir.filePath(QStringLiteral("saved.dcm"));
    shell.driver.panelAnswers.push_back(QStringList{saved});
    ASSERT_TRUE(shell.perform("onMenuFileSaveCurrentFileAs:"));
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0018,1063"), saved});
    dump.waitForFinished(30000);
    EXPECT_TRUE(dump.readAllStandardOutput().contains("[40.00]"));
}
