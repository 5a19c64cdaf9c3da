// The C-MOVE user against dcmqrscp: a study moved to this node's listener and filed, and a move
// whose objects this node could not file failing although the peer went through with it.
#include "DatabaseTestSupport.h"
#include "PeerChecks.h"
#include "DicomNetLib.h"
#include "MCMoveSCU.h"
#include "MCServiceCP.h"
#include "ServiceTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

namespace
{
using usertest::Text;

// This node: a fresh study database and its listener as "QMTEST".
struct Listener
{
    Listener() : port(nettest::FreePort())
    {
        DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
        EXPECT_TRUE(DNL_InitListener((unsigned)port, "QMTEST"));
        for (int i = 0; i < 200 && !DNL_IsListening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_nTimeOut = 15 * nettest::TimeScale();
    }
    ~Listener()
    {
        DNL_CloseListener();
        DNL_SetConnectionServer(nullptr);
        MCServicePool::DeleteTransferredFiles();
        g_nTimeOut = 60;
    }
    ScopedLogFolder logs;
    dbtest::Archive archive;
    int port;
};

MCNetJob* MoveJob(int port, const char* patient, const char* study)
{
    MCNetJob* job = usertest::NewJob(MCNetJob::kMove, "ARCHIVE", port);
    job->m_vContexts = {MCMoveSCU::MoveContext()};
    job->m_Query.Insert(Text(0x0010, 0x0010, "SOMEONE^ELSE"));
    job->m_Query.Insert(Text(0x0010, 0x0020, patient));
    job->m_Query.Insert(Text(0x0020, 0x000D, study));
    return job;
}

MCServiceData RunMove(MCNetJob* job) { return usertest::RunQueuedJob(job, "C-MOVE"); }

struct Study
{
    Study()
    {
        dbtest::MakeDatasets({{a1, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.902.1"},
                              {a2, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.902.1"},
                              {b1, "name=BETA^TWO", "id=P2", "study=1.2.826.0.1.3680043.10.902.2"}});
    }
    testsupport::TempDir dir;
    std::string a1 = dir.File("a1.dcm"), a2 = dir.File("a2.dcm"), b1 = dir.File("b1.dcm");
};
} // namespace

TEST(MoveUser, AStudyMovedFromDcmqrscpIsFiledHere)
{
    Listener node;
    Study study;
    usertest::QRArchive qr(node.port);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({study.a1, study.a2, study.b1}));

    const MCServiceData record = RunMove(MoveJob(qr.peer.port, "P1", "1.2.826.0.1.3680043.10.902.1"));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << log;
    // The queue took the patient's name and ID out of the request.
    EXPECT_EQ(log.find("SOMEONE^ELSE"), std::string::npos);
    EXPECT_NE(log.find("completed file(s)"), std::string::npos) << log;
    for (int i = 0; i < 200 && dbtest::Counts(node.archive.Database()) != "1|1|2|2"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(dbtest::Counts(node.archive.Database()), "1|1|2|2");
    // The provider that received the objects was linked to the retrieve, so its series are the
    // ones the application opens.
    MCTransferredBatch batch;
    for (int i = 0; i < 200 && !DNL_GetNextTransferredSeries(batch); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(batch.empty());
    ASSERT_FALSE(batch[0].empty());
    EXPECT_EQ(batch[0][0].m_nIsFromCMove, 1);
    MCServiceData provider;
    ASSERT_TRUE(usertest::LastRecord("C-STORE", "SCP", provider));
    EXPECT_NE(std::string(provider.GetLogMessage()).find("Response to C-MOVE-RQ"), std::string::npos);
}

TEST(MoveUser, ObjectsThisNodeCouldNotFileFailTheMove)
{
    Listener node;
    Study study;
    usertest::QRArchive qr(node.port);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({study.a1, study.a2}));
    // Nowhere to file: the provider answers each object with a failure, the archive ends its
    // move with failed sub-operations.
    DNL_SetDBFile("/nonexistent-folder/study.db");
    DNL_SetImageFolder("/nonexistent-folder/images/");
    const MCServiceData record = RunMove(MoveJob(qr.peer.port, "P1", "1.2.826.0.1.3680043.10.902.1"));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed") << log;
    EXPECT_NE(log.find("C-MOVE request failed (status A702H)"), std::string::npos) << log;
}

TEST(MoveUser, AFinalWarningWithFailedSubOperationsFailsTheMoveWithoutAProvider)
{
    ScopedLogFolder logs;
    const ScopedTimeOut timeOut(10);
    usertest::Peer peer;
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/network/services/scripted_peer.py";
    ASSERT_TRUE(peer.Start({"/usr/bin/python3", script, std::to_string(peer.port), "0000", "B000", "2"}, false));
    MCMoveSCU move("SCRIPTED", false);
    ASSERT_TRUE(move.Connect("127.0.0.1", (unsigned)peer.port));
    MCNetFieldArray keys;
    keys.Insert(Text(0x0020, 0x000D, "1.2.3"));
    EXPECT_FALSE(move.RequestCMove({MCMoveSCU::MoveContext()}, keys));
    const std::string log(move.GetLogMessage());
    EXPECT_EQ(move.GetResponseCount(), 2u);
    EXPECT_EQ(std::string(move.GetServiceResult()), "Failed");
    EXPECT_NE(log.find("#  1 completed file(s)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("### Files were NOT received\r\n    - Failed operations: 2\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("    - Final status: B000H\r\n"), std::string::npos);
}

namespace
{
// The patient ID and Study Instance UID of a file, as pydicom reads them ("id|study").
std::pair<std::string, std::string> PatientAndStudy(const std::string& path)
{
    const std::string out = dbtest::Python(
        "import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\nprint(d.get('PatientID', '') + '|' + d.StudyInstanceUID, end='')\n",
        {path});
    return {out.substr(0, out.find('|')), out.substr(out.find('|') + 1)};
}

} // namespace

// Files other tools wrote, stored in dcmqrscp and fetched into this node's database by C-MOVE (to its
// listener) and by C-GET (on the association): each filed file has no dciodvfy error its source lacks
// and holds every value the source held (the meta group is the node's: the syntax the object came
// in, the sender, the data set's UIDs).
TEST(MoveUser, RetrievedCorpusObjectsAreFiledWithTheirSourcesValues)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty() || !testsupport::HaveProgram("dciodvfy")) GTEST_SKIP() << "no corpus or dciodvfy here";
    testsupport::TempDir dir;
    std::vector<std::string> sources;
    for (const char* name : {"CT_small.dcm", "MR_small_bigendian.dcm", "rtplan.dcm", "SC_rgb_small_odd.dcm",
                             "SC_ybr_full_422_uncompressed.dcm", "ExplVR_BigEnd.dcm"})
    {
        sources.push_back(dir.File(name));
        std::filesystem::copy_file(corpus + "/" + name, sources.back());
    }
    std::string manifest;
    for (const char* route : {"C-MOVE", "C-GET"})
    {
        SCOPED_TRACE(route);
        Listener node;
        usertest::QRArchive qr(node.port);
        ASSERT_TRUE(qr.ok);
        ASSERT_TRUE(qr.Fill(sources));
        for (const std::string& source : sources)
        {
            const auto [patient, study] = PatientAndStudy(source);
            if (std::string(route) == "C-MOVE")
            {
                const MCServiceData record = RunMove(MoveJob(qr.peer.port, patient.c_str(), study.c_str()));
                EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << source << record.GetLogMessage();
            }
            else
            {
                auto* job = new MCNetJob;
                job->m_nKind = MCNetJob::kGet;
                job->m_strPeerAETitle = "ARCHIVE";
                job->m_strHost = "127.0.0.1";
                job->m_nPort = (unsigned)qr.peer.port;
                job->m_Query.Insert(Text(0x0020, 0x000D, study.c_str()));
                DNL_AddNetJob(job);
                DNL_NextNetJob();
                EXPECT_TRUE(usertest::WaitJobsIdle(60));
                MCServiceData record;
                EXPECT_TRUE(usertest::LastRecord("C-GET", "SCU", record));
                EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << source << record.GetLogMessage();
            }
        }
        // Moved objects are filed by the listener's provider, which may still be at work.
        const std::string count = std::to_string(sources.size());
        for (int i = 0; i < 500 && dbtest::QueryOne(node.archive.Database(), "SELECT COUNT(*) FROM IMAGE") != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(dbtest::QueryOne(node.archive.Database(), "SELECT COUNT(*) FROM IMAGE"), count);
        // The filed files go with the node's archive: they are checked from copies.
        const std::string kept = dir.File(std::string(route) + "-filed");
        std::filesystem::create_directories(kept);
        for (const std::string& source : sources)
        {
            const std::string uid = dbtest::Python(
                "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).SOPInstanceUID, end='')\n", {source});
            const std::string filed = dbtest::QueryOne(
                node.archive.Database(), "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID = '" + uid + "'");
            ASSERT_FALSE(filed.empty()) << source;
            const std::string copy = kept + "/" + std::filesystem::path(source).filename().string();
            std::filesystem::copy_file(filed, copy);
            manifest += source + "\t" + route + "\t" + copy +
                        "\tPixelData,MediaStorageSOPInstanceUID,SourceApplicationEntityTitle,fffcfffc\n";
        }
    }
    testsupport::ExpectWrittenCopiesPass(dir.File("manifest.txt"), manifest);
}
