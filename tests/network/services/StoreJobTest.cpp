// The job queue and the C-STORE user: the context rule, slots per kind, and queued sends to
// storescp (plain and TLS) and to a peer that refuses to store.
#include "CDicomFile.h"
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCStoreSCU.h"
#include "ServiceTestSupport.h"
#include "TlsTestSupport.h"
#include "TransferSyntaxUIDs.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using usertest::NodeEntry;
using namespace TransferSyntaxUID;

namespace
{
constexpr const char* kCT = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kUSMulti = "1.2.840.10008.5.1.4.1.1.3.1";

MCNetFile Entry(const char* sopClass, const char* syntax, const std::string& path = {})
{
    MCNetFile f;
    f.m_strSOPClassUID = sopClass;
    f.m_strTransferSyntax = syntax;
    f.m_strFilePath = path.c_str();
    return f;
}

std::vector<std::string> Syntaxes(const MCPresentationContext& c)
{
    std::vector<std::string> out;
    for (const CStringA& s : c.m_vTransferSyntaxes)
        out.emplace_back(s);
    return out;
}

// Settings of one test: short time-outs, two slots, an empty queue before and after.
struct QueueScope
{
    QueueScope()
    {
        g_nTimeOut = 3;
        g_nMaxJobs = 2;
        DNL_DeleteAllNetJobs();
    }
    ~QueueScope()
    {
        DNL_DeleteAllNetJobs();
        usertest::WaitJobsIdle(20);
        g_nTimeOut = 60;
        g_nMaxJobs = 2;
    }
    ScopedLogFolder logs;
};

// Pixel arrays of each pair of files, compared by pydicom: "equal", or the mean absolute
// difference when they differ; then the received file's transfer syntax and (0028,2110).
std::string ComparePixels(const std::string& source, const std::string& received)
{
    return dbtest::Python("import sys, numpy, pydicom\n"
                          "a = pydicom.dcmread(sys.argv[1]); b = pydicom.dcmread(sys.argv[2])\n"
                          "x = a.pixel_array.astype(float); y = b.pixel_array.astype(float)\n"
                          "same = x.shape == y.shape and (x == y).all()\n"
                          "print('equal' if same else 'mean %.2f' % abs(x - y).mean() if x.shape == y.shape "
                          "else 'shape')\n"
                          "print(b.file_meta.TransferSyntaxUID)\n"
                          "print(b.get('LossyImageCompression', '-'))\n",
                          {source, received});
}

std::string SopOf(const std::string& path)
{
    std::string uid =
        dbtest::Python("import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).SOPInstanceUID)\n", {path});
    while (!uid.empty() && (uid.back() == '\n' || uid.back() == ' '))
        uid.pop_back();
    return uid;
}

// Received files by SOP Instance UID (storescp names them by modality and UID).
std::string ReceivedFile(const std::string& folder, const std::string& sopInstance)
{
    for (const std::string& f : testsupport::ListFiles(folder, true))
        if (f.find(sopInstance) != std::string::npos) return f;
    return {};
}
} // namespace

TEST(StoreJobs, ContextRuleOneContextPerStoredSyntaxTheUncompressedPairAndBaselineAloneForUltrasound)
{
    std::vector<MCNetFile> files;
    files.push_back(Entry(kCT, kJpegLossless));
    for (int i = 0; i < 9; ++i)
        files.push_back(Entry(kCT, i % 2 ? kExplicitLittle : kImplicitLittle));
    files.push_back(Entry(kCT, "1.2.840.10008.1.2.4.90"));
    files.push_back(Entry(kCT, kJpegLossless)); // a syntax already offered for the class
    files.push_back(Entry(kUSMulti, "1.2.840.10008.1.2.5"));
    files.push_back(Entry(kUSMulti, kExplicitLittle));
    files.push_back(
        Entry("1.2.840.10008.5.1.4.1.1.3", kJpegBaseline)); // retired US multi-frame, already Baseline
    files.push_back(Entry("1.2.840.10008.5.1.4.1.1.6.1", kExplicitLittle)); // single-frame US: no Baseline

    std::vector<MCPresentationContext> contexts;
    MCStoreSCU::AddContexts(contexts, files, false);
    // Each stored syntax alone, so that a peer accepting it takes the object as stored; JPEG Baseline
    // shares no context with a syntax that keeps the object, or the peer could pick it over them.
    const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
        {kCT, {kJpegLossless}},
        {kCT, {"1.2.840.10008.1.2.4.90"}},
        {kCT, {kExplicitLittle, kImplicitLittle}},
        {kUSMulti, {"1.2.840.10008.1.2.5"}},
        {kUSMulti, {kExplicitLittle, kImplicitLittle}},
        {kUSMulti, {kJpegBaseline}},
        {"1.2.840.10008.5.1.4.1.1.3", {kJpegBaseline}},
        {"1.2.840.10008.5.1.4.1.1.3", {kExplicitLittle, kImplicitLittle}},
        {"1.2.840.10008.5.1.4.1.1.6.1", {kExplicitLittle, kImplicitLittle}}};
    ASSERT_EQ(contexts.size(), expected.size());
    for (size_t i = 0; i < contexts.size(); ++i)
    {
        EXPECT_EQ(contexts[i].m_nID, 2 * i + 1);
        EXPECT_EQ(std::string(contexts[i].m_strAbstractSyntax), expected[i].first) << i;
        EXPECT_EQ(Syntaxes(contexts[i]), expected[i].second) << i;
    }
    EXPECT_EQ(MCStoreSCU::AssociationsOf(contexts).size(), 1u);

    // The JPEG 2000 lossless choice of an immediate send goes to the non-ultrasound classes only; the
    // database's sends also offer JPEG lossless for ultrasound, after Baseline.
    std::vector<MCPresentationContext> j2k;
    MCStoreSCU::AddContexts(j2k, {Entry(kCT, kExplicitLittle), Entry(kUSMulti, kExplicitLittle)}, true, true);
    ASSERT_EQ(j2k.size(), 5u);
    EXPECT_EQ(Syntaxes(j2k[0]), (std::vector<std::string>{"1.2.840.10008.1.2.4.90"}));
    EXPECT_EQ(Syntaxes(j2k[1]), (std::vector<std::string>{kExplicitLittle, kImplicitLittle}));
    EXPECT_EQ(Syntaxes(j2k[2]), (std::vector<std::string>{kExplicitLittle, kImplicitLittle}));
    EXPECT_EQ(Syntaxes(j2k[3]), (std::vector<std::string>{kJpegBaseline}));
    EXPECT_EQ(Syntaxes(j2k[4]), (std::vector<std::string>{kJpegLossless}));
}

// More contexts than an association carries: a class whose contexts do not fit starts the next
// association, numbered from 1, and no class is ever cut in two.
TEST(StoreJobs, ContextsBeyondOneAssociationStartAnotherAndNoClassIsSplit)
{
    std::vector<MCNetFile> files;
    // 43 classes of three contexts each (two stored codings and the uncompressed pair): 129 in all.
    for (int c = 0; c < 43; ++c)
    {
        const std::string uid = "1.2.826.0.1.3680043.10.963.900." + std::to_string(c + 1);
        files.push_back(Entry(uid.c_str(), "1.2.840.10008.1.2.5"));
        files.push_back(Entry(uid.c_str(), kJpegLossless));
        files.push_back(Entry(uid.c_str(), kExplicitLittle));
    }
    std::vector<MCPresentationContext> contexts;
    MCStoreSCU::AddContexts(contexts, files, false);
    ASSERT_EQ(contexts.size(), 129u);
    const auto associations = MCStoreSCU::AssociationsOf(contexts);
    ASSERT_EQ(associations.size(), 2u);
    ASSERT_EQ(associations[0].size(), 126u);
    ASSERT_EQ(associations[1].size(), 3u);
    EXPECT_EQ(associations[0].back().m_nID, 251);
    for (size_t i = 0; i < associations[1].size(); ++i)
    {
        EXPECT_EQ(associations[1][i].m_nID, 2 * i + 1);
        EXPECT_EQ(std::string(associations[1][i].m_strAbstractSyntax), "1.2.826.0.1.3680043.10.963.900.43");
    }
}

TEST(StoreJobs, AddFilesQueuesAJobWithTheNodesTLSFlagAndOwnsTheFiles)
{
    QueueScope scope;
    _SERVERLIST node = NodeEntry("SECURE", "127.0.0.1", 104, true);
    std::vector<MCNetFile> none;
    EXPECT_FALSE(DNL_AddFilesToNetJob(node, none));
    std::vector<MCNetJob> jobs;
    DNL_GetAllNetJobs(jobs);
    EXPECT_TRUE(jobs.empty());

    std::vector<MCNetFile> files = {Entry(kCT, kExplicitLittle, "/nowhere/a.dcm"),
                                    Entry(kCT, kExplicitLittle, "/nowhere/b.dcm")};
    files[0].m_pFile = new CDicomFile; // handed over: released when the queued job is deleted
    ASSERT_TRUE(DNL_AddFilesToNetJob(node, files));
    EXPECT_EQ(files[0].m_pFile, nullptr);
    DNL_GetAllNetJobs(jobs);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].m_bTLS);
    EXPECT_EQ(jobs[0].m_nKind, MCNetJob::kStore);
    EXPECT_EQ(std::string(jobs[0].m_strPeerAETitle), "SECURE");
    ASSERT_EQ(jobs[0].m_vFiles.size(), 2u);
    EXPECT_EQ(jobs[0].m_vFiles[0].m_pFile, nullptr); // copies never carry the library's objects
    EXPECT_EQ(jobs[0].m_vContexts.size(), 1u);
}

TEST(StoreJobs, SlotsPerKindAndTheHeadBlocksUnlessItsKindIsUnknown)
{
    QueueScope scope;
    // A node that takes connections and never answers: each job waits out its time-out.
    int port = -1;
    const int silent = nettest::Listen(16, port);
    ASSERT_GE(silent, 0);
    g_nTimeOut = 2;

    auto job = [&](unsigned int kind) { return usertest::NewJob(kind, "SILENT", port); };
    auto queued = []
    {
        std::vector<MCNetJob> jobs;
        DNL_GetAllNetJobs(jobs);
        return jobs.size();
    };
    for (int i = 0; i < 3; ++i)
        DNL_AddNetJob(job(MCNetJob::kStore));
    DNL_AddNetJob(job(MCNetJob::kMove));
    for (int i = 0; i < 3; ++i)
        DNL_NextNetJob();
    EXPECT_EQ(usertest::RunningJobs(), 2u);
    // The third store waits at the head, and the move behind it waits too.
    EXPECT_EQ(queued(), 2u);
    DNL_NextNetJob();
    EXPECT_EQ(queued(), 2u);
    ASSERT_TRUE(usertest::WaitJobsIdle(15));
    DNL_NextNetJob();
    EXPECT_EQ(queued(), 1u);
    ASSERT_TRUE(usertest::WaitJobsIdle(15));
    DNL_DeleteAllNetJobs();

    // A job of no known kind at the head is dropped; the one behind it starts next.
    auto* odd = job(7);
    odd->m_vFiles.push_back(Entry(kCT, kExplicitLittle));
    odd->m_vFiles[0].m_pFile = new CDicomFile;
    DNL_AddNetJob(odd);
    DNL_AddNetJob(job(MCNetJob::kStore));
    DNL_NextNetJob();
    EXPECT_EQ(queued(), 1u);
    DNL_NextNetJob();
    EXPECT_EQ(queued(), 0u);
    EXPECT_TRUE(usertest::WaitJobsIdle(15));
    close(silent);
}

namespace
{
// Source files: pydicom's CT (explicit little endian) and big endian MR, and two ultrasound
// multi-frame files made here, one of 8 bits and one of 12 bits stored.
struct Sources
{
    Sources()
    {
        const std::string corpus = testsupport::PydicomTestFiles();
        for (const char* name : {"CT_small.dcm", "MR_small_bigendian.dcm"})
            paths.push_back(corpus + "/" + name);
        paths.push_back(dir.File("us8.dcm"));
        paths.push_back(dir.File("us12.dcm"));
        dbtest::MakeDatasets(
            {{paths[2], "modality=US", "bits=8", "frames=3", "rows=32", "columns=32", "sop=1.2.3.8"},
             {paths[3], "modality=US", "bits=16", "frames=2", "sop=1.2.3.12"}});
    }
    // A queued job for the node with every source, its files read by the job thread.
    MCNetJob* Job(const char* title, int port, bool tls) const
    {
        return usertest::StoreJob(title, port, paths, tls);
    }
    testsupport::TempDir dir;
    std::vector<std::string> paths;
};

// Runs one queued job to its end; its service record.
MCServiceData RunJob(MCNetJob* job) { return usertest::RunQueuedJob(job, "C-STORE"); }
} // namespace

TEST(StoreJobs, QueuedSendToStorescpArrivesWithTheSourcesPixels)
{
    QueueScope scope;
    Sources sources;
    // Peers that take a lossless syntax get every object pixel for pixel under its own UID, even one
    // that prefers JPEG lossy where it is proposed.
    for (const char* preference : {"+xy", "+xa"})
    {
        SCOPED_TRACE(preference);
        testsupport::TempDir received;
        usertest::Peer scp;
        ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORE", preference, "-od", received.Path()}));
        const MCServiceData record = RunJob(sources.Job("STORE", scp.port, false));
        EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
        for (const std::string& source : sources.paths)
        {
            const std::string file = ReceivedFile(received.Path(), SopOf(source));
            ASSERT_FALSE(file.empty()) << source;
            const std::string result = ComparePixels(source, file);
            EXPECT_EQ(result.substr(0, result.find('\n')), "equal") << source << "\n" << result;
            EXPECT_EQ(result.substr(result.rfind('\n', result.size() - 2) + 1), "-\n") << source;
        }
    }

    // A peer that takes JPEG Baseline alone for ultrasound: the 8-bit object goes lossy as a new
    // object that says so; the 12-bit one cannot and fails, and so do the classes it refused.
    testsupport::TempDir received, config;
    const std::string cfg = config.File("baseline.cfg");
    WriteBaselineOnlyUltrasoundConfig(cfg);
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORE", "-xf", cfg, "Default", "-od", received.Path()}));
    const MCServiceData record = RunJob(sources.Job("STORE", scp.port, false));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed") << log;
    EXPECT_NE(log.find("more than 8 bits stored"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed operations: 3"), std::string::npos) << log;
    const auto files = testsupport::ListFiles(received.Path(), true);
    ASSERT_EQ(files.size(), 1u) << log;
    EXPECT_NE(SopOf(files[0]), "1.2.3.8");
    const std::string result = ComparePixels(sources.paths[2], files[0]);
    EXPECT_EQ(result.substr(result.find('\n') + 1), std::string(kJpegBaseline) + "\n01\n") << result;
    const double mean = result.rfind("mean ", 0) == 0 ? std::stod(result.substr(5)) : 0.0;
    EXPECT_LT(mean, 3.0) << result;
}

TEST(StoreJobs, QueuedSendToATLSNodeGoesOverTLS)
{
    QueueScope scope;
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    TlsSettings settings(keys, "us", "ca");
    Sources sources;
    testsupport::TempDir received;
    usertest::Peer scp;
    ASSERT_TRUE(
        scp.Start({"storescp", "-aet", "TLSSTORE", "+tls", keys.Path("peer.key"), keys.Path("peer.pem"),
                   "-pw", "+cf", keys.Path("ca.pem"), "-od", received.Path()}));
    MCNetJob* job = sources.Job("TLSSTORE", scp.port, true);
    job->m_vFiles.resize(1);
    const MCServiceData record = RunJob(job);
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
    const std::string file = ReceivedFile(received.Path(), SopOf(sources.paths[0]));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(ComparePixels(sources.paths[0], file).substr(0, 5), "equal");

    // The same node without the flag is not reached in the clear.
    MCNetJob* plain = sources.Job("TLSSTORE", scp.port, false);
    plain->m_vFiles.resize(1);
    EXPECT_EQ(std::string(RunJob(plain).GetServiceResult()), "Failed");
}

namespace
{
// The first `files` sources sent as a queued job to the scripted peer, which answers as `mode` says;
// the job's record. Call it in ASSERT_NO_FATAL_FAILURE.
void RunAgainstScriptedPeer(const char* mode, const char* aet, size_t files, MCServiceData& record)
{
    Sources sources;
    usertest::Peer peer;
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/network/services/scripted_peer.py";
    ASSERT_TRUE(peer.Start({"/usr/bin/python3", script, std::to_string(peer.port), mode}, false));
    MCNetJob* job = sources.Job(aet, peer.port, false);
    job->m_vFiles.resize(files);
    record = RunJob(job);
}
} // namespace

TEST(StoreJobs, APeerAnsweringOutOfResourcesFailsTheFile)
{
    QueueScope scope;
    MCServiceData record;
    ASSERT_NO_FATAL_FAILURE(RunAgainstScriptedPeer("A700", "REFUSER", 2, record));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed") << log;
    EXPECT_NE(log.find("was NOT sent successfully"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed operations: 2"), std::string::npos) << log;
}

TEST(StoreJobs, FilesLeftAfterAMissingResponseCountAsFailed)
{
    QueueScope scope;
    MCServiceData record;
    ASSERT_NO_FATAL_FAILURE(RunAgainstScriptedPeer("close", "CLOSER", 3, record));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed") << log;
    // The unanswered file and the two never tried.
    EXPECT_NE(log.find("# 2 file(s) were NOT sent"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed operations: 3"), std::string::npos) << log;
}

TEST(StoreJobs, FilesGivenByPathAreReadAndSentOneByOne)
{
    QueueScope scope;
    Sources sources;
    testsupport::TempDir received;
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORE", "-od", received.Path()}));
    std::vector<CCStoreData> files;
    for (size_t i : {0u, 2u})
    {
        CCStoreData f;
        f.m_strFilePath = sources.paths[i].c_str();
        f.m_strSOPClassUID = i == 0 ? kCT : kUSMulti;
        files.push_back(f);
    }
    CCStoreData missing;
    missing.m_strFilePath = "/nonexistent/file.dcm";
    missing.m_strSOPClassUID = kCT;
    std::vector<MCNetFile> forContexts = {Entry(kCT, kExplicitLittle), Entry(kUSMulti, kExplicitLittle)};
    std::vector<MCPresentationContext> contexts;
    MCStoreSCU::AddContexts(contexts, forContexts, false);
    {
        MCStoreSCU store("STORE", false);
        ASSERT_TRUE(store.Connect("127.0.0.1", (unsigned)scp.port));
        EXPECT_TRUE(store.RequestCStore(MCNetFieldArray(), files, contexts, nullptr))
            << store.GetLogMessage();
    }
    EXPECT_FALSE(ReceivedFile(received.Path(), SopOf(sources.paths[0])).empty());
    EXPECT_FALSE(ReceivedFile(received.Path(), "1.2.3.8").empty());
    // An unreadable file fails the list.
    files.push_back(missing);
    MCStoreSCU store("STORE", false);
    ASSERT_TRUE(store.Connect("127.0.0.1", (unsigned)scp.port));
    EXPECT_FALSE(store.RequestCStore(MCNetFieldArray(), files, contexts, nullptr));
}

TEST(StoreJobs, CompressedSourcesGoOutDecodedToAnUncompressedOnlyPeer)
{
    QueueScope scope;
    const std::string corpus = testsupport::PydicomTestFiles();
    const std::vector<std::string> sources = {corpus + "/MR_small_RLE.dcm",
                                              corpus + "/MR_small_jp2klossless.dcm"};
    testsupport::TempDir received;
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORE", "-od", received.Path()}));
    const MCServiceData record = RunJob(usertest::StoreJob("STORE", scp.port, sources));
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
    for (const std::string& source : sources)
    {
        const std::string file = ReceivedFile(received.Path(), SopOf(source));
        ASSERT_FALSE(file.empty()) << source;
        EXPECT_EQ(ComparePixels(source, file), std::string("equal\n") + kExplicitLittle + "\n-\n") << source;
    }
}

// Run-length frames decode to their stored samples: a YBR_FULL object sent to a peer that takes only
// uncompressed syntaxes arrives with those samples and YBR_FULL, under its own UID, not declared lossy.
TEST(StoreJobs, YbrFullRunLengthGoesOutDecodedWithItsSamplesAndColourModel)
{
    QueueScope scope;
    testsupport::TempDir made, received;
    const auto fixture =
        testsupport::Run({testsupport::kPython, QM_SOURCE_DIR "/tests/core/fixtures/colour_as_stored.py",
                          testsupport::PydicomTestFiles(), made.Path()});
    ASSERT_EQ(fixture.exitCode, 0) << fixture.err;
    const std::string source = made.File("ybr_full_rle.dcm");
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORE", "-od", received.Path()}));
    const MCServiceData record = RunJob(usertest::StoreJob("STORE", scp.port, {source}));
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
    const std::string file = ReceivedFile(received.Path(), SopOf(source));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(ComparePixels(source, file), std::string("equal\n") + kExplicitLittle + "\n-\n");
    EXPECT_EQ(
        dbtest::Python("import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).PhotometricInterpretation)\n",
                       {file}),
        "YBR_FULL\n");
}

// A job of more classes than one association offers goes on two, one after the other, and every object
// arrives once, as it was stored.
TEST(StoreJobs, AJobOfMoreClassesThanOneAssociationCarriesGoesOnSeveral)
{
    QueueScope scope;
    testsupport::TempDir made, received;
    const std::string count = dbtest::Python(R"(
import os, sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
for i in range(150):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = "1.2.826.0.1.3680043.10.963.901.%d" % (i + 1)
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.10.963.902.%d" % (i + 1)
    ds.PatientName, ds.PatientID, ds.Modality = "MANY^CLASSES", "MANY", "OT"
    ds.save_as(os.path.join(sys.argv[1], "o%03d.dcm" % i), write_like_original=False)
print(150)
)",
                                             {made.Path()});
    ASSERT_EQ(count, "150\n");
    std::vector<std::string> paths = testsupport::ListFiles(made.Path(), false);
    std::sort(paths.begin(), paths.end());
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORE", "-pm", "+B", "-od", received.Path()}));
    const MCServiceData record = RunJob(usertest::StoreJob("STORE", scp.port, paths));
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
    EXPECT_NE(std::string(record.GetLogMessage()).find("# The files went on 2 associations"),
              std::string::npos);
    std::vector<std::string> argv = {
        testsupport::kPython, "-c",
        "import pydicom,sys,glob,os\n"
        "got=[pydicom.dcmread(f) for f in glob.glob(os.path.join(sys.argv[1],'*'))]\n"
        "byuid={d.SOPInstanceUID:d for d in got}\n"
        "same=0\n"
        "for f in sys.argv[2:]:\n"
        "  s=pydicom.dcmread(f)\n"
        "  same+=s.SOPInstanceUID in byuid and byuid[s.SOPInstanceUID]==s\n"
        "print(len(got), same)",
        received.Path()};
    argv.insert(argv.end(), paths.begin(), paths.end());
    const auto same = testsupport::Run(argv);
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "150 150\n");
}
