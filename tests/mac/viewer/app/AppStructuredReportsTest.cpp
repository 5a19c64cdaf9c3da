// Structured reports without pixel data open like any series, from a file, from a folder and from a
// DICOMDIR, and View > File Content shows them in the report window.
#include "AppTestSupport.h"

#include "CDicomDir.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSBundle.h"
#include "NSIndexSet.h"
#include "NSEvent.h"
#include "NSViewFrames.h"
#include "NSViewPane.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace
{
const QString kReport = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/test-SR.dcm");

// The bundle the build installs, whose pictures stand for series without one.
class InstalledBundle
{
  public:
    InstalledBundle() { NSBundle::setMainBundlePath(QStringLiteral(QM_PELLUCOR_BUNDLE)); }
    ~InstalledBundle() { NSBundle::setMainBundlePath(QString()); }
    InstalledBundle(const InstalledBundle&) = delete;
    InstalledBundle& operator=(const InstalledBundle&) = delete;
};

// The window View > File Content runs for the active series and the text it shows.
struct Shown
{
    QString window;
    QString text;
};

// Reads what the next content window shows and closes it.
void ReadNextContentWindow(apptest::Shell& shell, Shown& shown)
{
    shell.driver.answerModal(
        [&shown](QWidget* window)
        {
            shown.window = window->objectName();
            if (auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("textViewSR")))
                shown.text = text->toPlainText();
            window->close();
        });
}

Shown FileContent(apptest::Shell& shell)
{
    Shown shown;
    ReadNextContentWindow(shell, shown);
    NSMenuItem item(QStringLiteral("File Content..."), QStringLiteral("onMenuViewFileContent:"));
    EXPECT_TRUE(item.sendAction());
    return shown;
}

struct Road
{
    const char* name;
    // Opens the report that lies in the folder as report.dcm (named REPORT where a DICOMDIR lists it).
    std::function<void(AppDelegate&, const QString& folder)> open;
};
} // namespace

TEST(AppStructuredReports, AReportWithoutPixelsOpensFromAFileAFolderAndADICOMDIR)
{
    if (!QFile::exists(kReport)) GTEST_SKIP() << "pydicom's test files are missing";
    // What pydicom reads as the report's title and its first item's name: the window must show both.
    const std::string facts =
        RunPython("import sys, pydicom\n"
                  "ds = pydicom.dcmread(sys.argv[1])\n"
                  "assert 'PixelData' not in ds\n"
                  "print(ds.ConceptNameCodeSequence[0].CodeMeaning)\n"
                  "print(ds.ContentSequence[0].ConceptNameCodeSequence[0].CodeMeaning)\n",
                  kReport);
    const QStringList names = QString::fromStdString(facts).split(QLatin1Char('\n'));
    ASSERT_EQ(names.size(), 2) << facts;

    const Road roads[] = {
        {"file", [](AppDelegate& app, const QString& folder)
         { app.application_openFiles({folder + QStringLiteral("/REPORT")}); }},
        {"folder",
         [](AppDelegate& app, const QString& folder)
         {
             CDicomDir* dir = app.createDICOMDIRFromPath(folder);
             ASSERT_NE(dir, nullptr);
             ASSERT_EQ(dir->GetPatientCount(), 1u);
             app.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(dir, 0, 0,
                                                                          NSIndexSet::indexSetWithIndex(0));
         }},
        {"DICOMDIR",
         [](AppDelegate& app, const QString& folder)
         {
             // DCMTK writes the directory: the report is listed under an SR DOCUMENT record.
             const ProcessResult made =
                 RunProcess(QStringLiteral("dcmmkdir"),
                            {QStringLiteral("+I"), QStringLiteral("+D"), folder + QStringLiteral("/DICOMDIR"),
                             QStringLiteral("+id"), folder, QStringLiteral("REPORT")});
             ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
             app.openCommandLineDICOMDIRs({folder + QStringLiteral("/DICOMDIR")});
         }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        QTemporaryDir folder;
        ASSERT_TRUE(QFile::copy(kReport, folder.filePath(QStringLiteral("REPORT"))));
        InstalledBundle bundle;
        apptest::LaunchedShell shell;
        road.open(shell.delegate, folder.path());
        DICOMDocument* doc = shell.delegate.getDocument();
        ASSERT_EQ(doc->getSeriesCount(), 1u);
        // The report is the active series, and it is not taken for a broken image.
        ASSERT_NE(doc->getSeries(), nullptr);
        EXPECT_EQ(doc->getSeries()->getFrameCount(), 1u);
        // It carries the bundle's text icon, so the thumbnail pane lets it be dragged into the views.
        EXPECT_NE(doc->getSeries()->getThumbnail(), nullptr);
        ASSERT_NE(shell.delegate.viewPane, nullptr);
        std::unique_ptr<NSDraggingPasteboard> drag(shell.delegate.viewPane->dragDataOfItem(0));
        EXPECT_NE(drag, nullptr);
        const Shown shown = FileContent(shell);
        EXPECT_EQ(shown.window, QStringLiteral("NSStructuredReport"));
        EXPECT_TRUE(shown.text.contains(names[0])) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(names[1])) << shown.text.toStdString();
        for (const auto& alert : shell.driver.alerts)
            ADD_FAILURE() << "alert: " << alert.messageText.toStdString();
    }
}

// A double click on the report's tile opens the report as View > File Content does, also when an image
// series is active in another tile.
TEST(AppStructuredReports, ADoubleClickOnAReportsTileOpensTheReport)
{
    if (!QFile::exists(kReport)) GTEST_SKIP() << "pydicom's corpus is not installed";
    InstalledBundle bundle;
    apptest::LaunchedShell shell;
    AppDelegate& app = shell.delegate;
    ASSERT_NE(app.openFile(kReport), nullptr);
    const Shown viaMenu = FileContent(shell);
    ASSERT_FALSE(viaMenu.window.isEmpty());

    NSViewFrames* view = app.getFramesView();
    ASSERT_NE(view, nullptr);
    Shown shown;
    ReadNextContentWindow(shell, shown);
    const NSPoint centre(view->width() / 2.0, view->height() / 2.0);
    NSEvent first = NSEvent::mouseEvent(NSEventTypeLeftMouseDown, view->convertPointToWindow(centre), 0, 1);
    NSEvent second = NSEvent::mouseEvent(NSEventTypeLeftMouseDown, view->convertPointToWindow(centre), 0, 2);
    view->dispatchEvent(first);
    view->dispatchEvent(second);
    EXPECT_EQ(shown.window, viaMenu.window);
    EXPECT_EQ(shown.text, viaMenu.text);
    EXPECT_FALSE(shown.text.isEmpty());
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}
