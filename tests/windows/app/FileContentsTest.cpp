// "&File Contents..." routing between the report viewer and the header viewer, and File Open of the
// pictures the viewer reads itself.
#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CDlgDicomHeader.h"
#include "CKelmoDicomApp.h"
#include "CLocale.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MCImage.h"
#include "QtConvert.h"
#include "WinInput.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// The report files and the loader files, made by the adapters' generators.
QString Files()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        made = true;
        for (const char* script : {"make_sr_files.py", "make_loader_files.py"})
        {
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QM_SOURCE_DIR "/tests/windows/adapters/") + QLatin1String(script),
                     dir.path()});
            p.waitForFinished(60000);
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }
    return dir.path();
}

CString File(const char* name)
{
    return FromQString(Files() + QLatin1Char('/') + QLatin1String(name));
}

struct Guard
{
    ~Guard()
    {
        SetKeyStateHook(nullptr);
        CLocale::SetCurrentLocale(CLocale::English);
        CDicomDir::m_bOneSeriesPerMGFile = true;
        CDicomDir::m_bOneSeriesPerUSFile = false;
        g_DisplaySwitches = CDisplaySwitches();
    }
};

// What the command opened: 'R' the report viewer, 'S' the header viewer on the series, 'H' on one header.
char RunFileContents(CWinTestDriver& driver, CMainFrame& frame)
{
    char opened = 0;
    driver.AnswerModal(
        [&](CDialog& d)
        {
            if (d.GetTemplateId() == 124)
                opened = 'R';
            else if (auto* header = dynamic_cast<CDlgDicomHeader*>(&d))
                opened = header->m_bOwnHeader ? 'S' : 'H';
            d.SendMessage(WM_COMMAND, IDCANCEL);
        });
    frame.RunCommand(ID_FILE_CONTENTS);
    return opened;
}
} // namespace

TEST(TarnwickFileContents, ReportsOpenTheViewerUnlessShiftIsHeld)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    bool shift = false;
    SetKeyStateHook([&](int key) { return key == VK_SHIFT && shift; });
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({File("report.dcm")}));
    CMainFrame& frame = *app.GetMainFrame();

    EXPECT_EQ(RunFileContents(driver, frame), 'R');
    shift = true;
    // One file: its header, even with Shift.
    EXPECT_EQ(RunFileContents(driver, frame), 'H');

    ASSERT_TRUE(app.OpenPath(File("pair")));
    app.WaitForSeriesThreads();
    CDicomDoc* doc = app.GetDocument();
    for (int i = 0; i < doc->GetSeriesCount(); ++i)
        if (doc->GetSeries(i)->GetDicomFileCount() == 2) doc->SetActiveSeries(i, true);
    ASSERT_EQ(doc->GetActiveSeries()->GetDicomFileCount(), 2u);
    EXPECT_EQ(RunFileContents(driver, frame), 'S');
    shift = false;
    EXPECT_EQ(RunFileContents(driver, frame), 'H');
    app.ExitInstance();
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(TarnwickFileOpen, Jpeg2000AndTiffPicturesBecomeOneFrameSeries)
{
    ProfileScope scope;
    CWinTestDriver driver;
    Guard guard;
    CKelmoDicomApp app;
    ASSERT_TRUE(app.InitInstance({}));
    struct Case
    {
        const char* name;
        unsigned width, height;
    } cases[] = {{"IMAGE.J2K", 37, 23}, {"codestream.jp2", 37, 23}, {"grey16.tif", 40, 25}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(app.OpenPath(File(c.name))) << c.name;
        CDicomSeries* series = app.GetDocument()->GetActiveSeries();
        ASSERT_NE(series, nullptr);
        ASSERT_EQ(series->GetFrameCount(), 1u) << c.name;
        MCImage* image = series->GetFrame(0)->GetImage();
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->GetWidth(), c.width) << c.name;
        EXPECT_EQ(image->GetHeight(), c.height) << c.name;
    }
    // A JPEG 2000 file under another extension is not tried, and is no DICOM file either.
    EXPECT_FALSE(app.OpenPath(File("image.jpf")));
    ASSERT_EQ(driver.messages.size(), 1u);
    app.ExitInstance();
}
