// Sending an open series to storescp: the copies carry the series' current images, so an edit of the
// pixels reaches the node (pydicom reads them) while the file on disk keeps its own; the transfer
// window shows the series and file bars as the Part's texts say.
#include "SeriesSender.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DatabaseTestSupport.h"
#include "MCImage.h"
#include "MacTestSupport.h"
#include "NSLevelIndicator.h"
#include "NSTextField.h"
#include "NSTransferSeries.h"
#include "NetTestSupport.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "MixedSyntaxes.h"
#include "UserTestSupport.h"

#include <QThread>
#include <cstring>
#include <filesystem>
#include <memory>

TEST(SendSeries, EditedPixelsReachStorescp)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    testsupport::TempDir dir, out;
    dbtest::MakeDatasets({{dir.File("ct.dcm"), "modality=CT", "name=EDITED^CT", "id=E1", "rows=8", "columns=8",
                           "sop=1.2.826.0.1.3680043.10.963.40.1"}});
    auto* file = new CDicomFile();
    ASSERT_TRUE(file->ReadFile(CStringA(dir.File("ct.dcm").c_str()), true));
    file->CreatePathStrings(CStringA(dir.File("ct.dcm").c_str()));
    std::vector<CDicomFile*> files = {file};
    CDicomSeries series(files);
    ASSERT_EQ(series.GetDicomFileCount(), 1u);
    MCImage* image = series.GetFrame(0ul)->GetImage();
    ASSERT_NE(image, nullptr);
    // Every sample of the shown image becomes 1234.
    auto* bits = reinterpret_cast<uint16_t*>(image->GetImageBits());
    for (unsigned int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) bits[i] = 1234;

    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORESCP", "-od", out.Path()}));
    DNL_SetAETitle("QMSERIES");
    DNL_DeleteAllNetJobs();
    NSTransferSeries window;
    ASSERT_NE(window.window(), nullptr);
    window.showWindow();
    ASSERT_TRUE(SendSeriesToCStore(MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port)),
                                   {{&series, 2}}, 3, window));
    EXPECT_EQ(window.levelSeries()->maxValue(), 3);
    EXPECT_EQ(window.levelSeries()->doubleValue(), 2);
    EXPECT_EQ(window.textFieldSeries()->stringValue(), QStringLiteral("Sending series2 from 3..."));
    EXPECT_EQ(window.textFieldFile()->stringValue(), QString());
    EXPECT_EQ(window.levelFile()->maxValue(), 1);
    window.close();
    for (int i = 0; i < 400 && std::filesystem::is_empty(out.Path()); ++i)
    {
        DNL_NextNetJob();
        QThread::msleep(25);
    }
    ASSERT_TRUE(usertest::WaitJobsIdle(30));
    const auto read = testsupport::Run(
        {testsupport::kPython, "-c",
         "import pydicom,sys,glob,os\nf=glob.glob(os.path.join(sys.argv[1],'*'))\nd=pydicom.dcmread(f[0])\n"
         "o=pydicom.dcmread(sys.argv[2])\n"
         "print(len(f), d.SOPInstanceUID, d.PatientName, set(d.pixel_array.ravel().tolist()),"
         " 1234 in set(o.pixel_array.ravel().tolist()))",
         out.Path(), dir.File("ct.dcm")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "1 1.2.826.0.1.3680043.10.963.40.1 EDITED^CT {1234} False\n");
}

TEST(SendSeries, NothingToSendQueuesNothing)
{
    DNL_DeleteAllNetJobs();
    NSTransferSeries window;
    ASSERT_NE(window.window(), nullptr);
    CDicomSeries empty;
    EXPECT_FALSE(SendSeriesToCStore(MakeServerRecord("X", "127.0.0.1", 104), {{&empty, 1}}, 1, window));
    std::vector<MCNetJob> jobs;
    DNL_GetAllNetJobs(jobs);
    EXPECT_TRUE(jobs.empty());
    // A position past the maximum is passed on as it is; an empty text empties the line.
    window.setSeriesMaxValue(3);
    window.setSeriesPosition(2);
    EXPECT_NEAR(window.levelSeries()->doubleValue() / window.levelSeries()->maxValue(), 2.0 / 3, 1e-9);
    window.setFileText(QStringLiteral("x"));
    window.setFileText(QString());
    EXPECT_EQ(window.textFieldFile()->stringValue(), QString());
    window.close();
}

// The open series of a mixed set (one object per stored coding) sent as they are shown, nothing edited:
// each goes once, in its own coding where the peer takes it, else decoded with its stored samples and
// colour model (big endian ones become little endian unchanged), never as RGB made for display.
TEST(SendSeries, UneditedObjectsOfEveryCodingGoAsStoredOrExactlyDecoded)
{
    mixedtest::MixedSources mixed;
    std::string why;
    if (!mixed.Make(why)) GTEST_SKIP() << why;
    DNL_SetAETitle("QMSERIES");
    const auto configurations = mixedtest::PeerConfigurations();
    for (size_t column = 0; column < configurations.size(); ++column)
    {
        const char* name = configurations[column].first;
        SCOPED_TRACE(name);
        std::vector<std::unique_ptr<CDicomSeries>> open;
        std::vector<SeriesToSend> scope;
        for (const std::string& path : mixed.Paths())
        {
            auto* file = new CDicomFile();
            ASSERT_TRUE(file->ReadFile(CStringA(path.c_str()), true)) << path;
            file->CreatePathStrings(CStringA(path.c_str()));
            std::vector<CDicomFile*> files = {file};
            open.push_back(std::make_unique<CDicomSeries>(files));
            // Shown as the viewer shows it: the first frame decoded for display.
            ASSERT_NE(open.back()->GetFrame(0ul)->GetImage(), nullptr) << path;
            scope.push_back({open.back().get(), (unsigned long)open.size()});
        }
        testsupport::TempDir out;
        usertest::Peer scp;
        ASSERT_TRUE(scp.Start(mixedtest::PeerArgv(out.Path(), column)));
        DNL_DeleteAllNetJobs();
        NSTransferSeries window;
        ASSERT_NE(window.window(), nullptr);
        ASSERT_TRUE(SendSeriesToCStore(MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port)), scope,
                                       (unsigned long)scope.size(), window));
        window.close();
        ASSERT_TRUE(usertest::RunJobsUntilIdle());
        mixedtest::CheckReceived(mixed, out.Path(), column, name);
    }
}
