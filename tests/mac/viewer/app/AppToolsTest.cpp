// The Tools and Selection menus of the running shell: every tool command makes its tool current, the
// range check of the selection commands, Select All, Keep Selection and the export through the save
// panel.
#include "AppTestSupport.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "MCRegion.h"
#include "NSActionTarget.h"
#include "NSMenu.h"
#include "NSTool.h"
#include "NSUserOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using Launched = apptest::LaunchedShell;

// The name serves as both title and action of a temporary menu item, which is also the sender the
// action receives. The item lives only for this call. The result is the registry's own, which the
// tests expect to be true for each command.
bool Perform(AppDelegate& d, const char* action)
{
    NSMenuItem item(QString::fromLatin1(action), QString::fromLatin1(action));
    return NSActionRegistry<AppDelegate>::shared().perform(d, item.action(), &item);
}

// A 5-frame 8-bit series of 40 x 32 pixels, opened and active.
CDicomSeries* OpenFrames(AppDelegate& d, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("u8.dcm"));
    QProcess p;
    // The numbers 32, 40 and 5 give the 40 x 32 pixels and the 5 frames. The pixel and line counts
    // checked further down rest on them.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/views/tool_fixtures.py"),
                                                 QStringLiteral("write"), path, QStringLiteral("u8"), QStringLiteral("32"),
                                                 QStringLiteral("40"), QStringLiteral("5")});
    p.waitForFinished(60000);
    DICOMSeries* series = d.openFile(path);
    // A null ends the test at the caller's ASSERT_TRUE, before the series is used.
    if (!series) return nullptr;
    d.getDocument()->setActiveSeries(int32_t(d.getDocument()->getSeriesCount() - 1));
    return series->getDICOMSeries();
}

// A frame that cannot be fetched counts as having no selection.
bool HasSelection(CDicomSeries* s, unsigned long frame)
{
    CDicomFrame* f = s->GetFrame(frame);
    return f && f->GetRegion()->Exists();
}
} // namespace

TEST(AppTools, EveryToolsCommandMakesItsToolCurrent)
{
    Launched shell;
    const std::pair<const char*, int> tools[] = {
        {"onMenuToolsPanHand:", 1}, {"onMenuToolsFrameBrowser:", 2}, {"onMenuToolsLevelWindow:", 3},
        {"onMenuToolsSelectionRectangle:", 4}, {"onMenuToolsSelectionPolygon:", 5}, {"onMenuToolsSelectionCircle:", 6},
        {"onMenuToolsSelectionEllipse:", 7}, {"onMenuToolsSelectionFreeHand:", 8}, {"onMenuToolsSelectionMagicWand:", 9},
        {"onMenuToolsSelectionEyedropper:", 10}, {"onMenuToolsIntensityColorPicker:", 11},
        {"onMenuToolsMeasureDistance:", 13}, {"onMenuToolsMeasureAngle1:", 14}, {"onMenuToolsMeasureAngle2:", 15},
        {"onMenuToolsMeasureCobbAngle:", 16}, {"onMenuToolsCropTool:", 20}, {"onMenuToolsAnnotationText:", 21},
        {"onMenuToolsAnnotationArrow:", 22}, {"onMenuToolsMoveAnnotation:", 23}, {"onMenuToolsEraseAnnotation:", 24},
        {"onMenuToolsZoomInOut:", 25}, {"onMenuToolsZoomWindow:", 26}, {"onMenuToolsDynamicZoom:", 27},
        {"onMenuToolsROITool:", 31}, {"onMenuToolsRectangularROITool:", 32}, {"onMenuToolsPolyline:", 33}};
    for (const auto& [action, tool] : tools)
    {
        EXPECT_TRUE(Perform(shell.delegate, action)) << action;
        // From the second entry on, the expected number differs from the one before, so a command
        // that did nothing would leave the previous tool current and fail here.
        EXPECT_EQ(NSTool::getTool(), tool) << action;
    }
    // The current tool is static state that outlives the shell, so the test leaves the pan hand
    // behind.
    NSTool::setTool(1);
}

TEST(AppTools, SelectionCommandsKeepToTheFrameRangeAndExportUnderTheUmask)
{
    Launched shell;
    AppDelegate& d = shell.delegate;
    QTemporaryDir dir;
    CDicomSeries* series = OpenFrames(d, dir);
    ASSERT_TRUE(series);
    const bool was = bApplySelectionToRange;
    SetApplySelectionToRange(true);
    // Active frame 2 lies inside this range, and frame 4, used further down, lies outside it.
    series->SetFrameRangeFrom(1);
    series->SetFrameRangeTo(3);
    series->SetActiveFrame(2);

    // Select All takes the active frame alone, even with the range switch on.
    EXPECT_TRUE(Perform(d, "onMenuSelectionSelectAll:"));
    for (unsigned long f = 0; f < 5; ++f) EXPECT_EQ(HasSelection(series, f), f == 2) << f;
    EXPECT_EQ(series->GetSelectionPixelNum(2, series->GetRegion(2)), 40ul * 32ul);

    // Outside the range the range-checked commands only warn, before any panel.
    series->SetActiveFrame(4);
    // Alerts accumulate in the driver, so the two commands are measured against the count so far.
    const size_t alerts = shell.driver.alerts.size();
    EXPECT_TRUE(Perform(d, "onMenuSelectionInvert:"));
    EXPECT_TRUE(Perform(d, "onMenuSelectionModifyExpand:"));
    ASSERT_EQ(shell.driver.alerts.size(), alerts + 2);
    // Joining both texts checks the wording however it is split between them.
    EXPECT_EQ(shell.driver.alerts.back().messageText + shell.driver.alerts.back().informativeText,
              QStringLiteral("Error: This frame is out of frame range!"));
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // The refused Invert left the selection made by Select All in place.
    EXPECT_TRUE(HasSelection(series, 2));

    // The export names the active frame and writes under the umask.
    series->SetActiveFrame(2);
    const QString out = dir.filePath(QStringLiteral("sel.txt"));
    // The answer is queued first because the save panel runs inside the command.
    shell.driver.panelAnswers.push_back(QStringList{out});
    // With 077 a file created as 0666 ends up as 0600. The mask belongs to the whole process, so
    // it is put back before any assertion can leave the test.
    const mode_t old = umask(077);
    EXPECT_TRUE(Perform(d, "onMenuSelectionExportToTextFile:"));
    umask(old);
    ASSERT_FALSE(shell.driver.panels.empty());
    EXPECT_EQ(shell.driver.panels.back().allowedFileTypes, QStringList{QStringLiteral("txt")});
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("XPos\tYPos\tLuminance\r\n0\t0\t"));
    // One header line plus 1280 pixel lines makes 1281, so the last line ends with a line break
    // too.
    EXPECT_EQ(text.count("\r\n"), 1 + 40 * 32);
    EXPECT_EQ(QFileInfo(out).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // Keep Selection keeps the frame's selection and deselects.
    EXPECT_TRUE(Perform(d, "onMenuSelectionKeepSelection:"));
    // Kept selections are counted apart from the frame's current region, so the count rises to 1
    // while the region is gone.
    EXPECT_EQ(series->GetSelectionCount(2), 1u);
    EXPECT_FALSE(HasSelection(series, 2));
    SetApplySelectionToRange(was);
}
