// File > Export and Export All Series write HTML reports, header texts and movies of their scope, and
// Image > Save As writes the active frame, each item through its own questions and closing message.
#include "AppTestSupport.h"
#include "ExportTestSupport.h"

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

TEST(AppSeriesExport, ExportAndSaveAsItemsWriteTheirDocuments)
{
    apptest::LaunchedShell shell;
    QDir().mkpath(shell.home.path() + QStringLiteral("/Documents/Kelmo Data"));
    DICOMDocument* doc = shell.delegate.getDocument();
    QTemporaryDir src;
    WriteImage(src.filePath("A.dcm"), {"rows=6", "cols=8", "frames=3"});
    WriteImage(src.filePath("B.dcm"), {"rows=6", "cols=8"});
    doc->addSeries(new DICOMSeries(ReadSeries({src.filePath("A.dcm")}).release()));
    doc->addSeries(new DICOMSeries(ReadSeries({src.filePath("B.dcm")}).release()));
    doc->setActiveSeries(0);

    const QStringList active = {"File", "Export"}, all = {"File", "Export All Series"},
                      saveAs = {"Image", "Save As"};
    enum Asks
    {
        Folder,      // a folder chooser, the folder answered
        SavePanel,   // a save panel, "out.<ext>" in the folder answered
    };
    const struct
    {
        QStringList menu;
        NSInteger tag;
        bool annotationPanel;
        Asks asks;
        const char* extension;
        QStringList written;
        bool hud;
    } cases[] = {
        {active, 1080, true, Folder, "", {"A.html"}, true},
        {active, 1081, true, Folder, "", {"A.html"}, true},
        {active, 1082, false, SavePanel, "mov", {"out.mov"}, true},
        {active, 1083, false, Folder, "", {"A.txt"}, true},
        {all, 1100, true, Folder, "", {"A.html", "B.html"}, true},
        {all, 1101, true, Folder, "", {"A.html", "B.html"}, true},
        {all, 1102, false, Folder, "", {"A.mov", "B.mov"}, true},
        {all, 1103, false, Folder, "", {"A.txt", "B.txt"}, true},
        {saveAs, 5280, false, SavePanel, "dcm", {"out.dcm"}, false},
        {saveAs, 5290, true, SavePanel, "png", {"out.png"}, false},
        {saveAs, 5300, false, SavePanel, "zip", {"out.zip"}, false},
        {saveAs, 5310, false, SavePanel, "tif", {"out.tif"}, false},
    };
    for (const auto& c : cases)
    {
        const std::string what = QString::number(c.tag).toStdString();
        QTemporaryDir dest;
        ASSERT_NO_FATAL_FAILURE(apptest::PressExportItem(
            shell, c.menu, c.tag, c.annotationPanel,
            c.asks == Folder ? dest.path() : dest.filePath(QStringLiteral("out.") + c.extension)));
        ASSERT_EQ(shell.driver.panels.size(), 1u) << what;
        EXPECT_EQ(shell.driver.panels[0].open, c.asks == Folder) << what;
        EXPECT_EQ(QDir(dest.path()).entryList(QDir::Files, QDir::Name), c.written) << what;
        EXPECT_EQ(thePopUpMessage.isEmpty(), !c.hud) << what;
        // Only the zip command tells its success, in an alert of its own.
        EXPECT_EQ(shell.driver.alerts.size(), c.tag == 5300 ? 1u : 0u) << what;
    }
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}
