// The frames view's print commands: the series printed straight to the application's printer, and the
// print preview offered only with an active series and no disc still loading.
#include "CWinTestDriver.h"
#include "FakePrinters.h"
#include "ViewerFixture.h"

#include <QFile>
#include <QProcess>

TEST(FramesView, PrintDirectPrintsTheActiveSeriesWithoutThePrintDialog)
{
    CWinTestDriver driver;
    FakePrinters printers;
    printers.Add(u"Office", FakePrinters::Metrics254(190, 277));
    Viewer v("ct3.dcm");
    ASSERT_TRUE(v.view.OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(printers.printDialogs.empty());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printers.Pdf(int(printers.dcDevices.size()) - 1)});
    info.waitForFinished(30000);
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:"));

    // Through the print dialog: cancelled, nothing printed.
    const size_t made = printers.dcDevices.size();
    ASSERT_TRUE(v.view.OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(printers.printDialogs.size(), 1u);
    for (size_t i = made; i < printers.dcDevices.size(); ++i)
        EXPECT_FALSE(QFile::exists(printers.Pdf(int(i))));
}

TEST(FramesView, PrintPreviewWaitsForAnActiveSeriesAndTheDiscLoad)
{
    Viewer v("ct3.dcm");
    CCmdUI ui(ID_FILE_PRINT_PREVIEW);
    v.view.OnCmdMsg(ID_FILE_PRINT_PREVIEW, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_TRUE(ui.m_bEnabled);
    CDicomImageView::s_fnSeriesLoading = [] { return true; };
    v.view.OnCmdMsg(ID_FILE_PRINT_PREVIEW, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_FALSE(ui.m_bEnabled);
    CDicomImageView::s_fnSeriesLoading = nullptr;

    CDicomDoc empty;
    TestView view(&empty);
    view.OnCmdMsg(ID_FILE_PRINT_PREVIEW, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_FALSE(ui.m_bEnabled);
}
