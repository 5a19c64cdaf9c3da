// Series received by the application's listener: those its own retrieve brought in are opened, those
// another node pushed unasked are only filed.
#include "AppTestSupport.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCMoveSCU.h"
#include "MCServicePool.h"
#include "UserTestSupport.h"

#include <chrono>
#include <thread>

namespace
{
MCNetField Text(unsigned short group, unsigned short element, const char* value)
{
    MCNetField f;
    f.AddText(group, element, value);
    return f;
}

// The next received series as the network window's poll would fetch them; empty after the wait.
MCTransferredBatch NextBatch()
{
    MCTransferredBatch batch;
    for (int i = 0; i < 500 && !DNL_GetNextTransferredSeries(batch); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return batch;
}
} // namespace

TEST(AppTransferredSeriesTest, OnlySeriesOfTheApplicationsOwnRetrievesOpen)
{
    apptest::Shell shell;
    dbtest::Archive archive;
    const int port = apptest::FreePort();
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.defaults().setObject_forKey(QStringLiteral("QMTEST"), QStringLiteral("Client AE Title"));
    shell.launch();
    // The database page hands its own folder to the services at launch; this test files into the archive.
    DNL_InitDBase(archive.Database().c_str(), archive.Images().c_str());
    for (int i = 0; i < 200 && !DNL_IsListening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(DNL_IsListening());
    MCServicePool::DeleteTransferredFiles();

    testsupport::TempDir dir;
    const std::string a1 = dir.File("a1.dcm"), a2 = dir.File("a2.dcm"), b1 = dir.File("b1.dcm");
    dbtest::MakeDatasets({{a1, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.903.1",
                           "series=1.2.826.0.1.3680043.10.903.1.1"},
                          {a2, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.903.1",
                           "series=1.2.826.0.1.3680043.10.903.1.1"},
                          {b1, "name=BETA^TWO", "id=P2", "study=1.2.826.0.1.3680043.10.903.2",
                           "series=1.2.826.0.1.3680043.10.903.2.1"}});
    DICOMDocument& doc = *shell.delegate.getDocument();

    // Pushed unasked: filed, not opened.
    ASSERT_EQ(
        nettest::Run({"storescu", "-aec", "QMTEST", "127.0.0.1", std::to_string(port), b1}, nullptr, 60), 0);
    MCTransferredBatch pushed = NextBatch();
    ASSERT_FALSE(pushed.empty());
    EXPECT_EQ(pushed[0][0].m_nIsFromCMove, 0);
    shell.delegate.openTransferredSeries(pushed);
    EXPECT_EQ(doc.getSeriesCount(), 0u);
    EXPECT_EQ(dbtest::Counts(archive.Database()), "1|1|1|1");

    // Retrieved by the application itself from an archive: opened.
    usertest::QRArchive qr(port);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({a1, a2}));
    auto* job = new MCNetJob;
    job->m_nKind = MCNetJob::kMove;
    job->m_strPeerAETitle = "ARCHIVE";
    job->m_strHost = "127.0.0.1";
    job->m_nPort = (unsigned)qr.peer.port;
    job->m_vContexts = {MCMoveSCU::MoveContext()};
    job->m_Query.Insert(Text(0x0010, 0x0020, "P1"));
    job->m_Query.Insert(Text(0x0020, 0x000D, "1.2.826.0.1.3680043.10.903.1"));
    DNL_AddNetJob(job);
    DNL_NextNetJob();
    ASSERT_TRUE(usertest::WaitJobsIdle(60));
    MCTransferredBatch retrieved = NextBatch();
    ASSERT_FALSE(retrieved.empty());
    EXPECT_EQ(retrieved[0][0].m_nIsFromCMove, 1);
    shell.delegate.openTransferredSeries(retrieved);
    ASSERT_EQ(doc.getSeriesCount(), 1u);
    EXPECT_EQ(doc.getSeries(uint64_t(0))->getFileCount(), 2u);
    EXPECT_EQ(doc.getSeries(uint64_t(0))->getDICOMSeries()->GetSeriesInstanceUID(),
              CStringA("1.2.826.0.1.3680043.10.903.1.1"));
    EXPECT_EQ(doc.getActiveSeries(), 0);

    // Without a database to read them from: the warning, nothing opened.
    DNL_SetDBFile("/nonexistent-folder/study.db");
    shell.delegate.openTransferredSeries(retrieved);
    ASSERT_EQ(shell.driver.alerts.size(), 1u);
    EXPECT_EQ(shell.driver.alerts[0].messageText, QStringLiteral("Cannot connect with sql database!"));
    EXPECT_EQ(doc.getSeriesCount(), 1u);
    MCServicePool::DeleteTransferredFiles();
}
