// File > Export and Export All Series write frames as pictures through the shared steps (annotation
// panel, folder, closing message); the Edit menu's annotated-image items reach their commands.
#include "AppTestSupport.h"
#include "ExportTestSupport.h"

#include "CDicomFrame.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSMenu.h"
#include "NSPopUpView.h"
#include "files/FilesTestSupport.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using apptest::MenuItem;

// Runs the export items against two loaded series, A with two 6 x 8 frames and B with one 8-bit
// frame, and judges each by the file names left in a folder of its own. The cancel checks that
// follow reuse the same shell and document, with series 0 still active.
TEST(AppExport, ExportItemsWriteTheFramesOfTheirScope)
{
    apptest::LaunchedShell shell;
    DICOMDocument* doc = shell.delegate.getDocument();
    QTemporaryDir src;
    WriteImage(src.filePath("A.dcm"), {"rows=6", "cols=8", "frames=2"});
    WriteImage(src.filePath("B.dcm"), {"rows=6", "cols=8", "bits=8"});
    doc->addSeries(new DICOMSeries(ReadSeries({src.filePath("A.dcm")}).release()));
    doc->addSeries(new DICOMSeries(ReadSeries({src.filePath("B.dcm")}).release()));
    doc->setActiveSeries(0);

    const QStringList active = {"File", "Export"}, all = {"File", "Export All Series"};
    const struct
    {
        QStringList menu;
        NSInteger tag;
        // Handed to PressExportItem with the menu path and tag; false just for 1087 and 1107.
        bool panel;
        // In name order, as the folder listing is sorted that way: the frame number leads, so
        // 0001-B comes between 0001-A and 0002-A. B has one frame and so never gives a 0002 file.
        QStringList written;
    } cases[] = {
        {active, 1084, true, {"0001-A.jpg", "0002-A.jpg"}},
        {active, 1085, true, {"0001-A.tif", "0002-A.tif"}},
        {active, 1086, true, {"0001-A.png", "0002-A.png"}},
        {active, 1087, false, {"0001-A.tif", "0002-A.tif"}},
        {active, 1088, true, {"0001-A.bmp", "0002-A.bmp"}},
        {all, 1104, true, {"0001-A.jpg", "0001-B.jpg", "0002-A.jpg"}},
        {all, 1106, true, {"0001-A.png", "0001-B.png", "0002-A.png"}},
        // The 8-bit series gives no 16-bit TIFF.
        {all, 1107, false, {"0001-A.tif", "0002-A.tif"}},
        {all, 1108, true, {"0001-A.bmp", "0001-B.bmp", "0002-A.bmp"}},
    };
    for (const auto& c : cases)
    {
        const std::string what = QString::number(c.tag).toStdString();
        QTemporaryDir dest;
        // A fatal failure inside the helper returns from the helper alone; this wrapper ends the
        // test too.
        ASSERT_NO_FATAL_FAILURE(apptest::PressExportItem(shell, c.menu, c.tag, c.panel, dest.path()));
        ASSERT_EQ(shell.driver.panels.size(), 1u) << what;
        EXPECT_EQ(shell.driver.panels[0].title, "Select Folder") << what;
        EXPECT_EQ(QDir(dest.path()).entryList(QDir::Files, QDir::Name), c.written) << what;
        EXPECT_EQ(thePopUpMessage, "The series was exported successfully") << what;
        EXPECT_TRUE(shell.driver.alerts.empty()) << what;
        // The folder is new in each round, so a path kept from the round before can't pass.
        EXPECT_EQ(shell.delegate.pathURL, QUrl::fromLocalFile(dest.path())) << what;
    }

    // Cancel in the annotation panel ends the command before the folder is asked for.
    shell.driver.panels.clear();
    // Queued before the action is sent, because the panel runs inside sendAction.
    shell.driver.answerModal([](QWidget* w) { w->findChild<QPushButton*>("buttonCancel")->click(); });
    EXPECT_TRUE(MenuItem(active, 1084)->sendAction());
    EXPECT_TRUE(shell.driver.panels.empty());

    // The Edit menu's items run the annotation panel first; Cancel leaves everything as it was.
    doc->getSeries(0)->getDICOMSeries()->GetFrame(0ul)->CreateArrowAnnotation(CPoint(1, 1), CPoint(5, 5));
    for (const NSInteger tag : {2060, 2090, 2091})
    {
        NSMenuItem* item = MenuItem({"Edit"}, tag);
        ASSERT_NE(item, nullptr) << tag;
        bool asked = false;
        shell.driver.answerModal(
            [&asked](QWidget* w)
            {
                // Looked up before the click ends the panel; finding checkOverlays tells the
                // annotation panel from another modal window.
                asked = w->findChild<QWidget*>("checkOverlays") != nullptr;
                w->findChild<QPushButton*>("buttonCancel")->click();
            });
        EXPECT_TRUE(item->sendAction()) << tag;
        EXPECT_TRUE(asked) << tag;
    }
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}
