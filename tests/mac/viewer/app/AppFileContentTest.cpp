// View > File Content through the menu item's action: a structured report opens the report window, a
// picture the header window.
#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "MacTestSupport.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "NSMacTestDriver.h"
#include "NSMenu.h"

#include <QProcess>
#include <QTemporaryDir>

namespace
{
struct Launched : apptest::Shell
{
    Launched()
    {
        defaults().setInteger_forKey(apptest::FreePort(), QStringLiteral("Client Port"));
        launch();
    }
};

// The name of the window the command runs modally; empty when none ran.
QString WindowOfFileContent(Launched& shell)
{
    QString shown;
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

TEST(AppFileContentTest, AReportOpensTheReportWindowAndAPictureTheHeaderWindow)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/windows/adapters/make_sr_files.py"), dir.path()});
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
    ASSERT_EQ(app.getDocument()->getSeries(), report);
    EXPECT_EQ(WindowOfFileContent(shell), QStringLiteral("NSStructuredReport"));

    DICOMSeries* picture = app.openFile(dir.filePath(QStringLiteral("pair/1.dcm")));
    ASSERT_NE(picture, nullptr);
    app.getDocument()->setActiveSeries(1);
    ASSERT_EQ(app.getDocument()->getSeries(), picture);
    EXPECT_EQ(WindowOfFileContent(shell), QStringLiteral("NSViewFileHeader"));
    EXPECT_TRUE(shell.driver.alerts.empty());
}
