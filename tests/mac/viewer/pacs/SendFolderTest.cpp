// Send Folder of the PACS page to storescp: one job per series folder, the files arriving as they are
// on disk (pydicom compares), the working folder untouched; a node that refuses C-ECHO gets no panel.
#include "NSViewNetwork.h"

#include "DatabaseTestSupport.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NetTestSupport.h"
#include "NetworkFolders.h"
#include "PacsTestSupport.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"
#include "MixedSyntaxes.h"

#include <QPushButton>
#include <QThread>
#include <filesystem>
#include <unistd.h>

TEST(SendFolder, TwoSubfoldersGiveTwoJobsThatStorescpReceives)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    MacHomeScope home;
    testsupport::TempDir dir, out;
    std::filesystem::create_directories(dir.File("send/a"));
    std::filesystem::create_directories(dir.File("send/b"));
    dbtest::MakeDatasets({{dir.File("send/a/1.dcm"), "modality=CT", "name=FOLDER^A", "id=FA",
                           "study=1.2.826.0.1.3680043.10.963.7", "series=1.2.826.0.1.3680043.10.963.7.1",
                           "sop=1.2.826.0.1.3680043.10.963.7.1.1"},
                          {dir.File("send/b/2.dcm"), "modality=CT", "name=FOLDER^B", "id=FB",
                           "study=1.2.826.0.1.3680043.10.963.8", "series=1.2.826.0.1.3680043.10.963.8.1",
                           "sop=1.2.826.0.1.3680043.10.963.8.1.1"}});
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORESCP", "-od", out.Path()}));
    DNL_SetAETitle("QMSEND");
    pacstest::WriteNodeFile({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port))});
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    NSMacTestDriver driver;
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    driver.panelAnswers.push_back(QStringList{QString::fromStdString(dir.File("send"))});
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSendFolder"));
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_TRUE(driver.panels[0].canChooseDirectories);
    std::vector<MCNetJob> jobs;
    DNL_GetAllNetJobs(jobs);
    ASSERT_EQ(jobs.size(), 2u);
    for (const MCNetJob& job : jobs)
    {
        EXPECT_EQ(job.m_nKind, MCNetJob::kStore);
        ASSERT_EQ(job.m_vFiles.size(), 1u);
    }
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);

    // The ticks start the jobs; both files arrive unchanged.
    pacstest::TickUntilIdle(view);
    ASSERT_TRUE(usertest::WaitJobsIdle(30));
    const auto compare = testsupport::Run(
        {testsupport::kPython, "-c",
         "import pydicom,sys,glob,os\n"
         "got={pydicom.dcmread(f).SOPInstanceUID:pydicom.dcmread(f) for f in glob.glob(os.path.join(sys.argv[1],'*'))}\n"
         "for f in sys.argv[2:]:\n"
         "  d=pydicom.dcmread(f); g=got[d.SOPInstanceUID]\n"
         "  assert g.PixelData==d.PixelData and g.PatientName==d.PatientName, f\n"
         "print(len(got))",
         out.Path(), dir.File("send/a/1.dcm"), dir.File("send/b/2.dcm")});
    EXPECT_EQ(compare.exitCode, 0) << compare.err;
    EXPECT_EQ(compare.out, "2\n");
    DNL_SetServerList({});
}

TEST(SendFolder, ANodeThatRefusesEchoGetsNoPanel)
{
    MacHomeScope home;
    pacstest::WriteNodeFile({MakeServerRecord("NOBODY", "127.0.0.1", uint32_t(nettest::FreePort()))});
    NSMacTestDriver driver;
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSendFolder"));
    EXPECT_TRUE(driver.panels.empty());
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Failed C-ECHO request"));
    EXPECT_EQ(driver.alerts[0].informativeText, QStringLiteral("The server NOBODY is not accessible"));
    DNL_SetServerList({});
}

// A folder of objects of every stored coding: each goes as stored where the peer takes its syntax, and
// exactly decoded where the peer takes only implicit VR little endian.
TEST(SendFolder, ObjectsOfEveryCodingGoAsStoredOrExactlyDecoded)
{
    mixedtest::MixedSources mixed;
    std::string why;
    if (!mixed.Make(why)) GTEST_SKIP() << why;
    DNL_SetAETitle("QMSEND");
    const auto configurations = mixedtest::PeerConfigurations();
    for (size_t column : {size_t(0), size_t(3)})
    {
        SCOPED_TRACE(configurations[column].first);
        MacHomeScope home;
        testsupport::TempDir out;
        usertest::Peer scp;
        ASSERT_TRUE(scp.Start(mixedtest::PeerArgv(out.Path(), column)));
        pacstest::WriteNodeFile({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port))});
        NSMacTestDriver driver;
        // The page's timer runs: the walk waits for it to start jobs while two are waiting.
        NSViewNetwork view(nullptr, nullptr);
        driver.panelAnswers.push_back(QStringList{QString::fromStdString(mixed.dir.File("mixed"))});
        NSMacTestDriver::click(view.outlet<QPushButton>("buttonSendFolder"));
        ASSERT_EQ(driver.panels.size(), 1u);
        // Ticks until every job has run; a loaded machine may need more than TickUntilIdle's ten seconds.
        ASSERT_TRUE(usertest::RunJobsUntilIdle([&] { view.networkTimer(); }));
        mixedtest::CheckReceived(mixed, out.Path(), column, "send folder");
    }
    DNL_SetServerList({});
}
