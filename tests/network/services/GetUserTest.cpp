// The C-GET user against dcmqrscp: a study retrieved on the association, filed here with the
// source's pixels and reported for opening; objects that cannot be filed are refused with 0xA700.
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCGetSCU.h"
#include "ServiceTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

namespace
{
MCNetField Text(unsigned short group, unsigned short element, const char* value)
{
    MCNetField f;
    f.AddText(group, element, value);
    return f;
}

struct GetScope
{
    GetScope() { g_nTimeOut = 15; }
    ~GetScope()
    {
        MCServicePool::DeleteTransferredFiles();
        g_nTimeOut = 60;
    }
    ScopedLogFolder logs;
    dbtest::Archive archive;
};

MCNetJob* GetJob(int port, const char* study)
{
    auto* job = new MCNetJob;
    job->m_nKind = MCNetJob::kGet;
    job->m_strPeerAETitle = "ARCHIVE";
    job->m_strHost = "127.0.0.1";
    job->m_nPort = (unsigned)port;
    job->m_Query.Insert(Text(0x0020, 0x000D, study));
    return job;
}

MCServiceData RunGet(MCNetJob* job)
{
    DNL_AddNetJob(job);
    DNL_NextNetJob();
    EXPECT_TRUE(usertest::WaitJobsIdle(60));
    MCServiceData record;
    EXPECT_TRUE(usertest::LastRecord("C-GET", "SCU", record));
    return record;
}
} // namespace

TEST(GetUser, AStudyRetrievedFromDcmqrscpIsFiledWithItsPixels)
{
    GetScope scope;
    testsupport::TempDir dir;
    const std::string a1 = dir.File("a1.dcm"), a2 = dir.File("a2.dcm"), b1 = dir.File("b1.dcm");
    dbtest::MakeDatasets({{a1, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.903.1", "sop=1.2.826.0.1.3680043.10.903.1.1"},
                          {a2, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.903.1", "bits=8"},
                          {b1, "name=BETA^TWO", "id=P2", "study=1.2.826.0.1.3680043.10.903.2"}});
    usertest::QRArchive qr(104);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({a1, a2, b1}));

    const MCServiceData record = RunGet(GetJob(qr.peer.port, "1.2.826.0.1.3680043.10.903.1"));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << log;
    EXPECT_EQ(dbtest::QueryOne(scope.archive.Database(), "SELECT COUNT(*) FROM IMAGE"), "2");
    const std::string stored = dbtest::QueryOne(
        scope.archive.Database(),
        "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID = '1.2.826.0.1.3680043.10.903.1.1'");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(dbtest::Python("import sys, pydicom\n"
                             "a = pydicom.dcmread(sys.argv[1]); b = pydicom.dcmread(sys.argv[2])\n"
                             "print((a.pixel_array == b.pixel_array).all())\n",
                             {a1, stored}),
              "True\n");
    // The retrieved series are reported for opening.
    MCTransferredBatch batch;
    ASSERT_TRUE(DNL_GetNextTransferredSeries(batch));
    ASSERT_FALSE(batch.empty());
    ASSERT_FALSE(batch[0].empty());
    EXPECT_EQ(batch[0][0].m_nIsFromCMove, 1);
}

TEST(GetUser, ObjectsThatCannotBeFiledAreRefusedAndFailTheRetrieve)
{
    GetScope scope;
    testsupport::TempDir dir;
    const std::string a1 = dir.File("a1.dcm");
    dbtest::MakeDatasets({{a1, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.904.1"}});
    usertest::QRArchive qr(104);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({a1}));
    DNL_SetDBFile("/nonexistent-folder/study.db");
    DNL_SetImageFolder("/nonexistent-folder/images/");
    const MCServiceData record = RunGet(GetJob(qr.peer.port, "1.2.826.0.1.3680043.10.904.1"));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed") << log;
    EXPECT_NE(log.find("A700H"), std::string::npos) << log;
}
