// View menu commands through the items' actions: File Content opens the report window for a structured
// report and the header window for a picture; Open Series runs the series window and the contents
// panel follows the active series' DICOMDIR.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "MacTestSupport.h"
#include "CDicomSeries.h"
#include "DICOMDIRWindows.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSMacTestDriver.h"
#include "NSMenu.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "NSUtilities.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{
using Launched = apptest::LaunchedShell;

// The name of the window the command runs modally; empty when none ran.
QString WindowOfFileContent(Launched& shell)
{
    QString shown;
    // The answer has to be in place before the action is sent, since the window runs modally
    // inside sendAction. That also keeps the captured reference to the local string valid while
    // the answer runs.
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            shown = window->objectName();
            window->close();
        });
    NSMenuItem item(QStringLiteral("File Content..."), QStringLiteral("onMenuViewFileContent:"));
    EXPECT_TRUE(item.sendAction());
    return shown;
}
} // namespace

// Opens a report and a picture in one shell and sends the same command for each, so the active
// series alone decides which window comes up. The report is a copy of pair/2.dcm with its Modality
// set to SR.
TEST(AppFileContentTest, AReportOpensTheReportWindowAndAPictureTheHeaderWindow)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/windows/adapters/make_sr_files.py"), dir.path()});
    // Starting the script does not wait for it; the files and the exit code can be relied on once
    // it has ended, within two minutes at most.
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0);
    // The series wrapper opens files with a picture only, so the report carries one.
    RunPython("import sys, pydicom\n"
              "ds = pydicom.dcmread(sys.argv[1] + '/pair/2.dcm')\n"
              "ds.Modality = 'SR'\n"
              "ds.save_as(sys.argv[1] + '/report.dcm')\n",
              dir.path());
    Launched shell;
    AppDelegate& app = shell.delegate;
    DICOMSeries* report = app.openFile(dir.filePath(QStringLiteral("report.dcm")));
    ASSERT_NE(report, nullptr);
    app.getDocument()->setActiveSeries(0);
    // Without an index getSeries gives the active series, the one the command is expected to act
    // on.
    ASSERT_EQ(app.getDocument()->getSeries(), report);
    EXPECT_EQ(WindowOfFileContent(shell), QStringLiteral("NSStructuredReport"));

    DICOMSeries* picture = app.openFile(dir.filePath(QStringLiteral("pair/1.dcm")));
    ASSERT_NE(picture, nullptr);
    // The picture was added after the report, so it has index 1.
    app.getDocument()->setActiveSeries(1);
    ASSERT_EQ(app.getDocument()->getSeries(), picture);
    EXPECT_EQ(WindowOfFileContent(shell), QStringLiteral("NSViewFileHeader"));
    EXPECT_TRUE(shell.driver.alerts.empty());
}

// Builds a disc of two one-image series with a DICOMDIR, opens the second series through the
// series window, then shows and hides the contents panel. The panel must hold the opened series'
// DICOMDIR before its window is first asked for.
TEST(AppFileContentTest, OpenSeriesOpensTheChosenSeriesAndTheContentsPanelFollowsItsDicomdir)
{
    QTemporaryDir dir;
    const QString disc = dir.filePath(QStringLiteral("disc"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), disc,
             QStringLiteral("S1/IM1|SeriesUID=1.2.3.4.1|SeriesNumber=1|Rows=16|Columns=16"),
             QStringLiteral("S2/IM1|SeriesUID=1.2.3.4.2|SeriesNumber=2|Rows=16|Columns=16")});
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0);
    // The images lie one level down, in S1 and S2, while the DICOMDIR is expected in the disc
    // folder itself, where the file panel's answer points.
    ASSERT_TRUE(NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(disc, false, true));
    Launched shell;
    AppDelegate& app = shell.delegate;
    ASSERT_NE(app.panelDICOMDIRContents, nullptr);
    EXPECT_FALSE(app.panelDICOMDIRContents->isWindowLoaded());
    // Two answers are queued for one command: this path for the file panel, then the modal answer
    // for the series window.
    shell.driver.panelAnswers.push_back(QStringList{disc + QStringLiteral("/DICOMDIR")});
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            EXPECT_EQ(window->objectName(), QStringLiteral("NSOpenSeries"));
            auto* table = window->findChild<NSTableView*>(QStringLiteral("tableView"));
            // Rows count from zero, so 1 is the second series; false replaces the selection
            // instead of adding to it.
            table->selectRowIndexes_byExtendingSelection({1}, false);
            NSMacTestDriver::click(window->findChild<QPushButton*>(QStringLiteral("buttonOK")));
            window->close();
        });
    NSMenuItem open(QStringLiteral("Open Series..."), QStringLiteral("onMenuFileOpenSeries:"));
    EXPECT_TRUE(open.sendAction());
    // The disc holds two series, but just the selected one may reach the document.
    ASSERT_EQ(app.getDocument()->getSeriesCount(), 1u);
    CDicomSeries* series = app.getDocument()->getSeries()->getDICOMSeries();
    ASSERT_NE(series->GetDicomDir(), nullptr);
    // Compares pointers: the panel must refer to the series' own DICOMDIR object, not to an equal
    // copy.
    EXPECT_EQ(app.panelDICOMDIRContents->pDicomdir, series->GetDicomDir());

    NSMenuItem panel(QStringLiteral("DICOMDIR Panel"), QStringLiteral("onMenuViewDICOMDIRPanel:"));
    // The same item works as a toggle: this first action shows the panel and the second one below
    // hides it. The rows are counted in between, and include the series that was not opened: 1 + 1
    // + 1 + 2 = 5.
    EXPECT_TRUE(panel.sendAction());
    ASSERT_TRUE(app.panelDICOMDIRContents->window()->isVisible());
    // Root, patient, study and the two series.
    EXPECT_EQ(app.panelDICOMDIRContents->outlineView()->numberOfRows(), 5);
    EXPECT_TRUE(panel.sendAction());
    EXPECT_FALSE(app.panelDICOMDIRContents->window()->isVisible());
}
