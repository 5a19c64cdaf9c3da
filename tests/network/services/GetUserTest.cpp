// The C-GET user against dcmqrscp: a study retrieved on the association, filed here with the
// source's pixels and reported for opening; objects that cannot be filed are refused with 0xA700.
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCGetSCU.h"
#include "ServiceTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace
{
using usertest::Text;

// State one retrieve needs on this side. Tests declare it first, so it is destroyed after their
// temporary folder and peer. The destructor body runs before the members go, in reverse order of
// declaration, so the transferred files are dropped while the archive and the log folder still
// exist.
struct GetScope
{
    ~GetScope() { MCServicePool::DeleteTransferredFiles(); }
    const ScopedTimeOut timeOut{15};
    ScopedLogFolder logs;
    dbtest::Archive archive;
};

// Builds a job whose query holds just the Study Instance UID (0020,000D). The port is normally
// dcmqrscp's own, but a test can pass a proxy's port instead. The raw pointer goes straight to
// RunGet and the tests do not delete it.
MCNetJob* GetJob(int port, const char* study)
{
    MCNetJob* job = usertest::NewJob(MCNetJob::kGet, "ARCHIVE", port);
    job->m_Query.Insert(Text(0x0020, 0x000D, study));
    return job;
}

// Returns a single C-GET record. That is not enough for a retrieve spread over several
// associations, so the test of many classes ignores the result and walks the service pool itself.
MCServiceData RunGet(MCNetJob* job) { return usertest::RunQueuedJob(job, "C-GET"); }
} // namespace

TEST(GetUser, AStudyRetrievedFromDcmqrscpIsFiledWithItsPixels)
{
    GetScope scope;
    testsupport::TempDir dir;
    // a1 gets a fixed SOP Instance UID so that its filed copy can be looked up by it below. b1
    // belongs to another study and must stay behind.
    const std::string a1 = dir.File("a1.dcm"), a2 = dir.File("a2.dcm"), b1 = dir.File("b1.dcm");
    dbtest::MakeDatasets({{a1, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.903.1", "sop=1.2.826.0.1.3680043.10.903.1.1"},
                          {a2, "name=ALPHA^ONE", "id=P1", "study=1.2.826.0.1.3680043.10.903.1", "bits=8"},
                          {b1, "name=BETA^TWO", "id=P2", "study=1.2.826.0.1.3680043.10.903.2"}});
    // The move tests pass their listener's port here. This test starts no listener, since a C-GET
    // brings the objects back on the association it opened.
    usertest::QRArchive qr(104);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({a1, a2, b1}));

    const MCServiceData record = RunGet(GetJob(qr.peer.port, "1.2.826.0.1.3680043.10.903.1"));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << log;
    // The peer holds three objects, two of them in the requested study. A count of 3 would mean
    // that the study key was ignored.
    EXPECT_EQ(dbtest::QueryOne(scope.archive.Database(), "SELECT COUNT(*) FROM IMAGE"), "2");
    const std::string stored = dbtest::QueryOne(
        scope.archive.Database(),
        "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID = '1.2.826.0.1.3680043.10.903.1.1'");
    // Stops here, because an empty path would go to pydicom as a file name and hide the real
    // failure.
    ASSERT_FALSE(stored.empty());
    // Compares decoded pixels element by element. Other attributes are left to the tests further
    // down, which compare data sets.
    EXPECT_EQ(dbtest::Python("import sys, pydicom\n"
                             "a = pydicom.dcmread(sys.argv[1]); b = pydicom.dcmread(sys.argv[2])\n"
                             "print((a.pixel_array == b.pixel_array).all())\n",
                             {a1, stored}),
              "True\n");
    // The retrieved series are reported for opening.
    MCTransferredBatch batch;
    // The assertions on the batch must stop the test, since batch[0][0] is undefined on an empty
    // outer or inner list.
    ASSERT_TRUE(DNL_GetNextTransferredSeries(batch));
    ASSERT_FALSE(batch.empty());
    ASSERT_FALSE(batch[0].empty());
    // Despite its name, the flag is expected to be 1 for series that came by C-GET too.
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
    // Redirects filing once the scope is set up and the peer is filled. The peer keeps its own
    // storage, so the association and the transfer still work and just the filing on this side has
    // nowhere to go.
    DNL_SetDBFile("/nonexistent-folder/study.db");
    DNL_SetImageFolder("/nonexistent-folder/images/");
    const MCServiceData record = RunGet(GetJob(qr.peer.port, "1.2.826.0.1.3680043.10.904.1"));
    const std::string log(record.GetLogMessage());
    EXPECT_EQ(std::string(record.GetServiceResult()), "Failed") << log;
    // "Failed" alone could also come from a broken connection. The status in the log shows that an
    // object did arrive and was refused.
    EXPECT_NE(log.find("A700H"), std::string::npos) << log;
}

// A final warning with failed sub-operations: the summary line says what the counts say, and the
// failure block follows it.
TEST(GetUser, APartialRetrieveIsSummedUpByItsCounts)
{
    // This test drives MCGetSCU directly instead of through the job queue, so it needs no study
    // database, just the log folder and a time-out.
    ScopedLogFolder logs;
    const ScopedTimeOut timeOut(10);
    usertest::Peer peer;
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/network/services/scripted_peer.py";
    // The script listens on the port that peer already holds, the same one Connect uses below.
    // B000 and 2 come back in the expected summary as the final status and the number of failed
    // operations.
    ASSERT_TRUE(peer.Start({"/usr/bin/python3", script, std::to_string(peer.port), "0000", "B000", "2"}, false));
    MCGetSCU get("SCRIPTED", false);
    ASSERT_TRUE(get.Connect("127.0.0.1", (unsigned)peer.port));
    MCNetFieldArray keys;
    keys.Insert(Text(0x0020, 0x000D, "1.2.3"));
    // One object completed and the final status is a warning, yet the request must return false:
    // two failed sub-operations outweigh both.
    EXPECT_FALSE(get.RequestCGet(MCGetSCU::GetContexts(), keys));
    const std::string log(get.GetLogMessage());
    EXPECT_EQ(std::string(get.GetServiceResult()), "Failed");
    EXPECT_EQ(log.find("All files were received"), std::string::npos) << log;
    // The whole line is matched, so each count has to stand in its own place: 1 completed, 2
    // failed, 0 with warnings, 0 not filed.
    const size_t summary = log.find("#  Not all files were received: 1 completed, 2 failed, 0 with warnings, 0 not "
                                    "filed (final status B000H)\r\n");
    EXPECT_NE(summary, std::string::npos) << log;
    EXPECT_GT(log.find("### Files were NOT received\r\n    - Failed operations: 2\r\n"), summary) << log;
}

namespace
{
// One small object of each storage class of the current standard that belongs to a patient, in one
// study, in three folders of at most 64 classes each (storescu offers one association at most 128 contexts); prints the count.
constexpr const char* kMakeEveryClass = R"(
import os, sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
from pydicom._uid_dict import UID_dictionary
classes = sorted(u for u, v in UID_dictionary.items()
                 if v[1] == "SOP Class" and "Storage" in v[0] and v[3] != "Retired"
                 and "Commitment" not in v[0] and "Directory" not in v[0] and "Trial" not in v[0]
                 # objects of no patient, which the archive does not take
                 and not any(w in v[0] for w in ("Defined Procedure", "Approval", "Hanging", "Palette", "Implant")))
for i, uid in enumerate(classes):
    folder = os.path.join(sys.argv[1], "part%d" % (i // 64))
    os.makedirs(folder, exist_ok=True)
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = uid
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.10.906.1.1.%d" % (i + 1)
    ds.PatientName, ds.PatientID, ds.Modality = "EVERY^CLASS", "GETALL", "OT"
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.10.906.1"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.10.906.1.1"
    ds.StudyDate, ds.StudyTime, ds.InstanceNumber, ds.SeriesNumber = "20240107", "101010", i + 1, 1
    ds.save_as(os.path.join(folder, "o%03d.dcm" % i), write_like_original=False)
print(len(classes))
)";
} // namespace

// A study holding objects of more storage classes than one association can offer: the C-GET takes
// what the first association could not on a further one, and the study arrives whole, each object
// as it was stored.
TEST(GetUser, AStudyOfMoreClassesThanOneAssociationOffersArrivesWhole)
{
    // The sets of objects are made by Python, sent to dcmqrscp folder by folder, retrieved with
    // one job, and then checked three ways: by the service records, by the number of database rows
    // and by content.
    GetScope scope;
    testsupport::TempDir dir;
    const std::string made = dbtest::Python(kMakeEveryClass, {dir.Path()});
    const int count = std::atoi(made.c_str());
    // An association has at most 128 presentation contexts, and the C-GET itself takes one, which
    // leaves 127 for storage classes. With 127 classes a single association could do, so the test
    // needs at least 128. Output that does not start with a number makes atoi return 0 and fails
    // here too, with the text shown.
    ASSERT_GT(count, 127) << made;
    usertest::QRArchive qr(104);
    ASSERT_TRUE(qr.ok);
    std::vector<std::string> originals;
    // Walks part0, part1 and so on until a folder is missing. With 130 classes, for example, the
    // script's i // 64 gives folders of 64, 64 and 2 files.
    for (int part = 0; std::filesystem::exists(dir.File("part" + std::to_string(part))); ++part)
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.File("part" + std::to_string(part))))
            files.push_back(entry.path().string());
        // With -R storescu proposes just the classes found in the files given, instead of its
        // default list, which need not contain all of these.
        std::vector<std::string> argv = {"storescu", "-R", "-aec", "ARCHIVE", "127.0.0.1", std::to_string(qr.peer.port)};
        argv.insert(argv.end(), files.begin(), files.end());
        ASSERT_EQ(nettest::Run(argv, nullptr, 120), 0) << "part " << part;
        originals.insert(originals.end(), files.begin(), files.end());
    }
    // Confirms that everything was sent before the retrieve starts, so that a shortfall later on
    // belongs to the C-GET and not to the set-up.
    ASSERT_EQ((int)originals.size(), count);

    // The returned record covers one association, so it is dropped and both are collected from the
    // pool.
    RunGet(GetJob(qr.peer.port, "1.2.826.0.1.3680043.10.906.1"));
    // Two associations, both telling the whole retrieve.
    int gets = 0;
    // Finished and current services are kept in separate lists, and a record may be in either, so
    // both are read. n is overwritten by the second size call, and an index that yields no record
    // is skipped.
    std::vector<MCServiceData> records;
    unsigned long n = 0;
    MCServicePool::GetFinishedServiceDataSize(n);
    for (unsigned long i = 0; i < n; ++i)
        if (MCServiceData r; MCServicePool::GetFinishedServiceData(i, r)) records.push_back(r);
    MCServicePool::GetServiceDataSize(n);
    for (unsigned long i = 0; i < n; ++i)
        if (MCServiceData r; MCServicePool::GetServiceData(i, r)) records.push_back(r);
    for (const MCServiceData& r : records)
    {
        // The pool is reached through static calls and is not tied to this test's scope, so
        // records are picked by service name and by the study UID in their log.
        if (r.GetService() != "C-GET" ||
            std::string(r.GetLogMessage()).find("1.2.826.0.1.3680043.10.906.1") == std::string::npos)
            continue;
        ++gets;
        EXPECT_EQ(std::string(r.GetServiceResult()), "Succeeded") << r.GetLogMessage();
        // Both records must carry the total of the whole retrieve, not their own share: with 130
        // classes each one says "130 of 130".
        const std::string whole = "#  The retrieve took 2 associations: " + std::to_string(count) + " of " +
                                  std::to_string(count) + " objects received and filed";
        EXPECT_NE(std::string(r.GetLogMessage()).find(whole), std::string::npos) << r.GetLogMessage();
    }
    // Two associations have room for at most 2 x 127 = 254 storage classes. If pydicom's list ever
    // grew past that, this number would have to change.
    EXPECT_EQ(gets, 2);
    EXPECT_EQ(dbtest::QueryOne(scope.archive.Database(), "SELECT COUNT(*) FROM IMAGE"), std::to_string(count));
    // Each object as it was stored.
    const std::vector<std::string> stored =
        dbtest::Query(scope.archive.Database(), "SELECT IMAGE_PATH_NAME FROM IMAGE ORDER BY SOP_INSTANCE_UID");
    // The script splits its arguments at "--" into sources and filed copies and pairs them by SOP
    // Instance UID, so the unspecified order of the directory listing does not matter.
    std::vector<std::string> args = originals;
    args.push_back("--");
    args.insert(args.end(), stored.begin(), stored.end());
    // Prints the number of distinct filed UIDs and up to three source UIDs that are missing or
    // have an element lost or changed. Elements present just in the filed copy are not reported.
    EXPECT_EQ(dbtest::Python("import sys, pydicom\n"
                             "cut = sys.argv.index('--')\n"
                             "key = lambda d: d.SOPInstanceUID\n"
                             "a = {key(d): d for d in map(pydicom.dcmread, sys.argv[1:cut])}\n"
                             "b = {key(d): d for d in map(pydicom.dcmread, sys.argv[cut + 1:])}\n"
                             "bad = [u for u in a if u not in b or any(e.tag not in b[u] or b[u][e.tag].value != e.value "
                             "for e in a[u])]\n"
                             "print(len(b), bad[:3])\n",
                             args),
              std::to_string(count) + " []\n");
}

namespace
{
// Writes the fixtures of the parity test from pydicom's corpus: two CR images of one study (the
// corpus's CT slice made a CR object), and a study with a Basic Text SR and a three-frame US.
constexpr const char* kMakeRetrieveFixtures = R"(
import sys, pydicom, numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
from pydicom.data import get_testdata_file
out = sys.argv[1]
for i in (1, 2):
    ds = pydicom.dcmread(get_testdata_file("CT_small.dcm"))
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.1"
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
    ds.Modality = "CR"
    ds.PatientID = "GETP1"
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.10.905.1"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.10.905.1.1"
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.10.905.1.1.%d" % i
    ds.InstanceNumber = i
    # DCMTK's storescu leaves trailing padding out of what it sends, so the archive never has it.
    del ds[0xFFFCFFFC]
    ds.save_as("%s/cr%d.dcm" % (out, i), write_like_original=False)
sr = pydicom.dcmread(get_testdata_file("reportsi.dcm"))
sr.PatientID = "GETP1"
sr.StudyInstanceUID = "1.2.826.0.1.3680043.10.905.2"
sr.save_as(out + "/sr.dcm", write_like_original=False)
us = Dataset()
us.file_meta = FileMetaDataset()
us.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
us.SOPClassUID = us.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.3.1"
us.SOPInstanceUID = us.file_meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.10.905.2.2.1"
us.PatientName, us.PatientID, us.Modality = "GET^US", "GETP1", "US"
us.StudyInstanceUID = "1.2.826.0.1.3680043.10.905.2"
us.SeriesInstanceUID = "1.2.826.0.1.3680043.10.905.2.2"
us.StudyDate, us.InstanceNumber = "20240105", 1
us.Rows, us.Columns, us.NumberOfFrames, us.FrameIncrementPointer = 24, 32, 3, 0x00181063
us.FrameTime = "33.3"
us.SamplesPerPixel, us.PhotometricInterpretation, us.PlanarConfiguration = 3, "RGB", 0
us.BitsAllocated = us.BitsStored = 8
us.HighBit, us.PixelRepresentation = 7, 0
us.PixelData = (np.arange(3 * 24 * 32 * 3) % 251).astype(np.uint8).tobytes()
us.save_as(out + "/us.dcm", write_like_original=False)
)";

// Prints "same" when the two files hold the same data set (the file meta aside), else the first
// element that differs.
constexpr const char* kSameDataSet = R"(
import sys, pydicom
a, b = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])
diff = [str(e.tag) for e in a if e.tag not in b or b[e.tag].value != e.value]
diff += [str(e.tag) for e in b if e.tag not in a]
print("same" if not diff else "differs at " + diff[0])
)";

// A file that cannot be opened gives an empty vector, not an error. The parity test relies on
// this: without a capture, its check for contexts fails with a clear message.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Takes each regular file at any depth without looking inside, so the folder must hold nothing but
// received objects. The iterator throws if the folder does not exist, so the caller creates it
// first.
std::vector<std::string> DicomFilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    return files;
}
} // namespace

// The C-GET against dcmqrscp, beside getscu on the same archive: every object of a CR study, and an
// SR with a multi-frame US, is filed here as it was stored; the request goes on the GET context.
TEST(GetUser, RetrievesEveryObjectAsGetscuDoesOnItsGetContext)
{
    if (!testsupport::HaveProgram("getscu")) GTEST_SKIP() << "getscu missing";
    GetScope scope;
    testsupport::TempDir dir;
    // The script has no print, so a good run gives empty output.
    ASSERT_EQ(dbtest::Python(kMakeRetrieveFixtures, {dir.Path()}), "");
    // The two CR images form study 905.1; the SR and the US form study 905.2. The expected counts
    // below follow from this split.
    const std::vector<std::string> originals = {dir.File("cr1.dcm"), dir.File("cr2.dcm"), dir.File("sr.dcm"),
                                                dir.File("us.dcm")};
    usertest::QRArchive qr(104);
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill(originals));

    // The CR study through a proxy that writes down the association request and the commands sent.
    const int proxyPort = nettest::FreePort();
    const std::string ready = dir.File("ready"), capture = dir.File("capture.txt");
    const pid_t proxy = nettest::Spawn(
        {"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/network/services/capture_proxy.py",
         std::to_string(proxyPort), std::to_string(qr.peer.port), ready, capture});
    // Waits up to 1000 x 10 ms, about ten seconds, for the proxy's ready file. Connecting before
    // the proxy listens would fail the retrieve for no fault of its own.
    for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(ready));
    MCNetJob* crJob = GetJob(proxyPort, "1.2.826.0.1.3680043.10.905.1");
    crJob->m_vContexts = MCGetSCU::GetContexts();
    MCServiceData record = RunGet(crJob);
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();
    // The capture has to exist before the proxy is stopped, since the proxy is what writes it. If
    // it does not appear in time, the test goes on and the check on contexts reports it.
    for (int i = 0; i < 1000 && !std::filesystem::exists(capture); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    nettest::Stop(proxy);

    // Goes straight to the archive, past the proxy, so neither this request nor its two objects
    // appear in the capture.
    record = RunGet(GetJob(qr.peer.port, "1.2.826.0.1.3680043.10.905.2"));
    EXPECT_EQ(std::string(record.GetServiceResult()), "Succeeded") << record.GetLogMessage();

    // getscu takes the same objects from the same archive.
    const std::string theirs = dir.Path() + "/getscu";
    std::filesystem::create_directories(theirs);
    for (const char* study : {"1.2.826.0.1.3680043.10.905.1", "1.2.826.0.1.3680043.10.905.2"})
        ASSERT_EQ(nettest::Run({"getscu", "-aec", "ARCHIVE", "-S", "-od", theirs, "-k",
                                "QueryRetrieveLevel=STUDY", "-k", std::string("StudyInstanceUID=") + study,
                                "127.0.0.1", std::to_string(qr.peer.port)},
                               nullptr, 60),
                  0);
    // Two runs of two objects each give 4 files, which shows that the archive really had the whole
    // of both studies to offer.
    EXPECT_EQ(DicomFilesUnder(theirs).size(), originals.size());
    EXPECT_EQ(dbtest::QueryOne(scope.archive.Database(), "SELECT COUNT(*) FROM IMAGE"),
              std::to_string(originals.size()));
    for (const std::string& original : originals)
    {
        // Printed without a newline, because the UID is put into the SQL text as it stands.
        const std::string uid = dbtest::Python(
            "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).SOPInstanceUID, end='')\n", {original});
        const std::string stored =
            dbtest::QueryOne(scope.archive.Database(),
                             "SELECT IMAGE_PATH_NAME FROM IMAGE WHERE SOP_INSTANCE_UID = '" + uid + "'");
        ASSERT_FALSE(stored.empty()) << original;
        // This script compares in both directions, so an element added while filing fails the test
        // just as a lost or changed one does.
        EXPECT_EQ(dbtest::Python(kSameDataSet, {original, stored}), "same\n") << original;
    }

    // The request named a GET context and a storage context with the SCP role for each class
    // retrieved; the C-GET-RQ went on the GET context, each C-STORE-RSP on a CR storage context.
    std::map<int, std::string> contexts;
    std::set<std::string> scpRoles;
    std::vector<std::pair<int, std::string>> commands;
    for (const std::string& line : Lines(capture))
    {
        // A line is a kind and up to three fields: "context" with ID and abstract syntax, "role"
        // with class and two flags, "command" with context ID and command field. Absent fields
        // stay empty, and stoi, which throws on text that is no number, is reached just for the
        // kinds that start with an ID.
        std::istringstream in(line);
        std::string kind, a, b, c;
        in >> kind >> a >> b >> c;
        if (kind == "context") contexts[std::stoi(a)] = b;
        // In a C-GET the peer sends the C-STORE requests back over the same association, so the
        // requester must propose itself as SCP (1) and not as SCU (0) for the storage classes.
        if (kind == "role" && b == "0" && c == "1") scpRoles.insert(a);
        if (kind == "command") commands.emplace_back(std::stoi(a), b);
    }
    ASSERT_FALSE(contexts.empty()) << "no association request was captured";
    // Context IDs are odd numbers from 1 to 255, which allows 128 of them.
    EXPECT_LE(contexts.size(), 128u);
    int getContexts = 0;
    for (const auto& [id, syntax] : contexts)
        getContexts += syntax == "1.2.840.10008.5.1.4.1.2.2.3";
    EXPECT_EQ(getContexts, 1);
    // The classes of the CR, SR and US fixtures. All three must be in this one request, although
    // just CR objects travel on it.
    for (const char* storage :
         {"1.2.840.10008.5.1.4.1.1.1", "1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.3.1"})
        EXPECT_EQ(scpRoles.count(storage), 1u) << storage;
    // Command fields are compared as four hex digits: 0010 is C-GET-RQ and 8001 is C-STORE-RSP.
    // Looking up an ID that was not offered inserts an empty syntax, which then fails the
    // comparison; the size and the GET count are checked before this loop, so such an entry cannot
    // distort them.
    int requests = 0, responses = 0;
    for (const auto& [id, field] : commands)
    {
        if (field == "0010")
        {
            ++requests;
            EXPECT_EQ(contexts[id], "1.2.840.10008.5.1.4.1.2.2.3");
        }
        if (field == "8001")
        {
            ++responses;
            EXPECT_EQ(contexts[id], "1.2.840.10008.5.1.4.1.1.1");
        }
    }
    EXPECT_EQ(requests, 1);
    // One response for each of the two CR images.
    EXPECT_EQ(responses, 2);
}
