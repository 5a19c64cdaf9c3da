// The provider against real peers: DCMTK's echoscu, storescu and findscu, and scripted byte
// streams for what no well-behaved peer sends.
#include "DatabaseTestSupport.h"
#include "DcmtkDump.h"
#include "DicomNetLib.h"
#include "DicomNetUtilities.h"
#include "MCNetAAssociate.h"
#include "MCNetCStoreSCU.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "ProviderTestSupport.h"
#include "ServiceTestSupport.h"
#include "TlsTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <thread>

#include <sys/wait.h>

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(Provider, EchoWithASmallPeerPDU)
{
    Node node;
    const auto echo = Tool({"echoscu", "-aec", kAETitle, "-pdu", "4096", "127.0.0.1", node.Port()});
    EXPECT_EQ(echo.exitCode, 0) << echo.err;
    const auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetServiceResult(), "Succeeded");
    EXPECT_EQ(records[0].GetService(), "C-ECHO");
    EXPECT_EQ(records[0].GetAETitle(), "ECHOSCU");
    // The service log gets its row when the record is retired.
    EXPECT_EQ(dbtest::QueryOne(node.Logs() + "/Service.log",
                               "SELECT SERVICE || '|' || SERVICE_ROLE || '|' || "
                               "SERVICE_RESULT FROM SERVICE"),
              "C-ECHO|SCP|Succeeded");
}

namespace
{
// The sample disc (without its DICOMDIR) and a few files of pydicom's corpus in several encodings,
// copied into one folder for storescu.
std::vector<std::string> MakeSources(const std::string& folder)
{
    TempDir disc;
    EXPECT_EQ(testsupport::Run({QM_SAMPLE_DISC_TOOL, disc.Path()}).exitCode, 0);
    fs::copy(disc.Path() + "/DICOM", folder + "/disc", fs::copy_options::recursive);
    const std::string corpus = testsupport::PydicomTestFiles();
    if (!corpus.empty())
        for (const char* name : {"CT_small.dcm", "MR_small_bigendian.dcm", "SC_rgb_jpeg_dcmtk.dcm",
                                 "rtplan.dcm", "waveform_ecg.dcm"})
            fs::copy_file(corpus + "/" + name, folder + "/" + name);
    // Debian's storescu has no JPEG 2000 support, so it can propose no context for those files.
    const std::string j2k = dbtest::Python(
        "import os, sys, pydicom\n"
        "for root, _, names in os.walk(sys.argv[1]):\n"
        "    for n in names:\n"
        "        p = os.path.join(root, n)\n"
        "        if pydicom.dcmread(p, "
        "stop_before_pixels=True).file_meta.TransferSyntaxUID.startswith('1.2.840.10008.1.2.4.9'):\n"
        "            print(p)\n",
        {folder});
    std::istringstream lines(j2k);
    for (std::string line; std::getline(lines, line);)
        fs::remove(line);
    return testsupport::ListFiles(folder, true);
}

// dcmdump's lines without what storescu itself changes on the wire: it sends sequences and items
// with defined lengths and leaves out trailing padding.
std::vector<std::string> AsSent(std::vector<std::string> lines)
{
    std::vector<std::string> out;
    for (std::string& line : lines)
    {
        if (line.find("(fffc,fffc)") != std::string::npos) continue;
        for (const char* marker : {" for re-encoding)", " for re-encod.)"})
            if (size_t at = line.find(marker); at != std::string::npos)
                line.replace(at, std::strlen(marker), ")");
        if (size_t at = line.find("# u/l,"); at != std::string::npos) line.replace(at, 6, "# n,");
        // Column padding differs between the two forms.
        std::string squeezed;
        for (char c : line)
            if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
        out.push_back(squeezed);
    }
    return out;
}

// Every stored file's dcmdump lines, by SOP Instance UID.
std::map<std::string, std::vector<std::string>> StoredDumps(const std::string& db)
{
    std::map<std::string, std::vector<std::string>> out;
    const auto rows = dbtest::Query(db, "SELECT SOP_INSTANCE_UID || '|' || IMAGE_PATH_NAME FROM IMAGE");
    std::vector<std::string> uids, paths;
    for (const std::string& row : rows)
    {
        const size_t bar = row.find('|');
        uids.push_back(row.substr(0, bar));
        paths.push_back(row.substr(bar + 1));
    }
    const auto dumps = dbtest::DumpAll(paths);
    for (size_t i = 0; i < uids.size(); ++i)
        out[uids[i]] = AsSent(dumps[i]);
    return out;
}

// The SOP Instance UID of each file, in one pydicom run.
std::vector<std::string> SopsOf(const std::vector<std::string>& paths)
{
    const std::string out =
        dbtest::Python("import sys, pydicom\nfor p in sys.argv[1:]:\n    print(pydicom.dcmread(p, "
                       "stop_before_pixels=True).SOPInstanceUID)\n",
                       paths);
    std::vector<std::string> uids;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        uids.push_back(line);
    return uids;
}

bool AnyFileHolds(const std::string& folder, const std::string& text)
{
    for (const std::string& f : testsupport::ListFiles(folder, true))
        if (testsupport::ReadWholeFile(f).find(text) != std::string::npos) return true;
    return false;
}
} // namespace

TEST(Provider, StorescuFilesEveryObjectUnchangedAndTheDumpReplays)
{
    Node node;
    g_bEnableDebugMode = true;
    TempDir sourceDir;
    const std::vector<std::string> sources = MakeSources(sourceDir.Path());
    ASSERT_GT(sources.size(), 100u);
    const auto store =
        // Generous association and socket timeouts: under the sanitizers on a busy machine the
        // provider can take longer than storescu's default 30 s to answer the next association.
        Tool({"storescu", "-ta", "120", "-ts", "180", "-aec", kAETitle, "+sd", "+r", "-xf",
              "/etc/dcmtk/storescu.cfg", "Default", "-usr", "u", "-pwd", "SecretPw9", "127.0.0.1", node.Port(),
              sourceDir.Path()});
    EXPECT_EQ(store.exitCode, 0) << store.err;
    const auto records = node.Retire();
    ASSERT_FALSE(records.empty());
    for (const MCServiceData& r : records)
        EXPECT_EQ(r.GetServiceResult(), "Succeeded") << r.GetLogMessage().GetString();
    g_bEnableDebugMode = false;

    // Every object, with its data set as sent.
    const std::string db = node.Archive().Database();
    const auto stored = StoredDumps(db);
    EXPECT_EQ(stored.size(), sources.size());
    auto sourceDumps = dbtest::DumpAll(sources);
    for (auto& lines : sourceDumps)
        lines = AsSent(lines);
    const auto sops = SopsOf(sources);
    ASSERT_EQ(sops.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto it = stored.find(sops[i]);
        ASSERT_NE(it, stored.end()) << sources[i];
        EXPECT_TRUE(it->second == sourceDumps[i]) << sources[i] << "\n"
                                                  << dcmtkdump::DiffLines(sourceDumps[i], it->second);
    }
    EXPECT_EQ(dbtest::QueryOne(node.Logs() + "/Service.log",
                               "SELECT COUNT(*) FROM SERVICE WHERE SERVICE_ROLE='SCP'"),
              std::to_string(records.size()));
    // The password reaches no transcript, log, dump or the service log.
    EXPECT_FALSE(AnyFileHolds(node.Logs(), "SecretPw9"));
    for (const MCServiceData& r : records)
        EXPECT_EQ(r.GetLogMessage().Find("SecretPw9"), -1);

    // The association's dump replays into a new database with the same objects.
    std::vector<std::string> dumps;
    for (const std::string& f : testsupport::ListFiles(node.Logs(), true))
    {
        // The association dumps are named after the service's log file, which starts with the time.
        const std::string name = fs::path(f).filename().string();
        if (name.size() > 7 && std::isdigit((unsigned char)name[0]) &&
            name.compare(name.size() - 7, 7, "-1.dump") == 0)
            dumps.push_back(f);
    }
    ASSERT_EQ(dumps.size(), records.size());
    dbtest::Archive replay;
    TempDir tmp;
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    for (const std::string& d : dumps)
    {
        CStringA path = d.c_str();
        DNL_DumpFileAnalyzer(path);
    }
    unsetenv("TMPDIR");
    EXPECT_EQ(StoredDumps(replay.Database()), stored);
    EXPECT_EQ(testsupport::ListFiles(tmp.Path(), false).size(), sources.size());
}

namespace
{
constexpr const char* kCT = "1.2.840.10008.5.1.4.1.1.2";

// A C-STORE request of the data set bytes on context 1, in PDUs of at most 16 KiB (or `pdu` bytes).
std::vector<uint8_t> StoreRequest(const std::vector<unsigned char>& dataSet, const char* sop = "1.2.3.4.99",
                                  unsigned long pdu = 16384)
{
    MCNetCStoreSCU builder(pdu);
    CStringA sopClass = kCT, sopInstance = sop;
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> message(
        builder.CreateCStoreRQ(1, sopClass, sopInstance, const_cast<unsigned char*>(dataSet.data()),
                               (unsigned long)dataSet.size(), true, true, 1, 0, command));
    return std::vector<uint8_t>(message->GetData(), message->GetData() + message->GetDataSize());
}

dbtest::Received SmallCT(const TempDir& dir)
{
    dbtest::MakeDatasets({{dir.File("ct.dcm"), "name=Raw^Peer", "id=RP1", "sop=1.2.3.4.99"}});
    dbtest::Received received;
    EXPECT_TRUE(dbtest::ReadReceived(dir.File("ct.dcm"), received));
    return received;
}
} // namespace

TEST(Provider, StoreStatusesAndProtocolFaults)
{
    Node node;
    TempDir dir;
    const dbtest::Received ct = SmallCT(dir);
    const std::string db = node.Archive().Database();
    {
        // A data set that cannot be read is refused as such.
        RawPeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate({Context(1, kCT)}), 0x02);
        ASSERT_TRUE(peer.Send(StoreRequest({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(peer.Status(), 0xC000);
        // A good one is stored.
        ASSERT_TRUE(peer.Send(StoreRequest(ct.bytes)));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(peer.Status(), 0x0000);
        // A P-DATA-TF longer than the node announced ends the association with an A-ABORT.
        ASSERT_TRUE(peer.Send(std::vector<uint8_t>{0x04, 0, 0x00, 0x01, 0x00, 0x00}));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(peer.PDU()[0], 0x07);
    }
    EXPECT_EQ(dbtest::Counts(db), "1|1|1|1");
    {
        // A PDV that runs past its PDU, and a PDU of an unknown type: A-ABORT.
        RawPeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate({Context(1, kCT)}), 0x02);
        ASSERT_TRUE(peer.Send(std::vector<uint8_t>{0x04, 0, 0, 0, 0, 6, 0, 0, 0, 50, 1, 3}));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(peer.PDU()[0], 0x07);
    }
    {
        RawPeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate({Context(1, kCT)}), 0x02);
        ASSERT_TRUE(peer.Send(std::vector<uint8_t>{0x09, 0, 0, 0, 0, 0}));
        ASSERT_TRUE(peer.Receive());
        EXPECT_EQ(peer.PDU()[0], 0x07);
    }
    {
        // Nothing acceptable proposed: A-ASSOCIATE-RJ.
        RawPeer peer(node.PortNumber());
        EXPECT_EQ(peer.Associate({Context(1, "1.2.3.4.5.6")}), 0x03);
    }
    {
        // A peer dropping in the middle of an object leaves neither file nor row of it.
        RawPeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate({Context(1, kCT)}), 0x02);
        std::vector<unsigned char> other = ct.bytes;
        const auto request = StoreRequest(other, "1.2.3.4.100");
        ASSERT_TRUE(peer.Send(request.data(), request.size() / 2));
    }
    node.Retire();
    EXPECT_EQ(dbtest::Counts(db), "1|1|1|1");
    EXPECT_EQ(testsupport::ListFiles(node.Archive().Images(), true).size(), 1u);
}

// A peer whose requests pause midway (inside a PDU header, the command and the data set) for
// longer than one receive of the provider waits, but well within the time-out, has each stored
// whole, and the association goes on: the file of each is the data set sent.
TEST(Provider, RequestsThatPauseMidwayAreStoredWhole)
{
    Node node;
    TempDir dir;
    dbtest::MakeDatasets(
        {{dir.File("a.dcm"), "name=Slow^Peer", "id=SP1", "study=1.2.3.4.200", "series=1.2.3.4.200.1",
          "sop=1.2.3.4.201", "rows=128", "columns=128", "bits=16"},
         {dir.File("b.dcm"), "name=Slow^Peer", "id=SP1", "study=1.2.3.4.200", "series=1.2.3.4.200.1",
          "sop=1.2.3.4.202", "rows=128", "columns=128", "bits=16", "number=2"}});
    dbtest::Received a, b;
    ASSERT_TRUE(dbtest::ReadReceived(dir.File("a.dcm"), a));
    ASSERT_TRUE(dbtest::ReadReceived(dir.File("b.dcm"), b));
    {
        RawPeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate({Context(1, kCT)}), 0x02);
        for (const auto& [received, sop] : {std::pair{&a, "1.2.3.4.201"}, std::pair{&b, "1.2.3.4.202"}})
        {
            const auto request = StoreRequest(received->bytes, sop);
            // The data set spans several PDUs of 16 KiB: the last cut lies in a later one than the first.
            ASSERT_GT(request.size(), 2u * 16384);
            size_t at = 0;
            for (const size_t cut : {size_t(3), size_t(40), request.size() / 2, request.size()})
            {
                ASSERT_TRUE(peer.Send(request.data() + at, cut - at));
                at = cut;
                if (cut < request.size()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            ASSERT_TRUE(peer.Receive());
            EXPECT_EQ(peer.Status(), 0x0000) << sop;
        }
    }
    node.Retire();
    EXPECT_EQ(dbtest::Counts(node.Archive().Database()), "1|1|1|2");
    const auto stored = StoredDumps(node.Archive().Database());
    const auto sent = dbtest::DumpAll({dir.File("a.dcm"), dir.File("b.dcm")});
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_FALSE(sent[0].empty());
    EXPECT_EQ(stored.at("1.2.3.4.201"), AsSent(sent[0]));
    EXPECT_EQ(stored.at("1.2.3.4.202"), AsSent(sent[1]));
}

// Objects of one association are written into their files while their data sets still arrive. Each
// stored file is the data set that came, behind a meta group naming it: for an object whose request
// names another SOP Instance UID than its data set (so the room left for the meta group is wrong),
// for one of another series (its folder is another one), for the one after it, and around an object
// without a SOP Instance UID, which the filing writes anew with the UID it gives it: the one after it,
// which arrives in one PDU, is written whole and none of the other's bytes.
TEST(Provider, ObjectsWrittenWhileTheyArriveAreStoredAsSent)
{
    Node node;
    TempDir dir;
    struct Object
    {
        const char* file;
        const char* series;
        const char* sop;     // in the data set ("none": left out)
        const char* request; // Affected SOP Instance UID of the request
        const char* size = "256";
        unsigned long pdu = 16384;
    };
    const Object objects[] = {
        {"a.dcm", "1.2.3.4.300.1", "1.2.3.4.301", "1.2.3.4.301"},
        {"b.dcm", "1.2.3.4.300.1", "1.2.3.4.302", "1.2.3.4.302"},
        {"c.dcm", "1.2.3.4.300.1", "1.2.3.4.303", "1.2.3.4.303.99999999999"},
        {"d.dcm", "1.2.3.4.300.2", "1.2.3.4.304", "1.2.3.4.304"},
        {"e.dcm", "1.2.3.4.300.1", "1.2.3.4.305", "1.2.3.4.305"},
        {"f.dcm", "1.2.3.4.300.1", "none", "1.2.3.4.306", "160"},
        {"g.dcm", "1.2.3.4.300.1", "1.2.3.4.307", "1.2.3.4.307", "170", 65534},
        {"h.dcm", "1.2.3.4.300.1", "1.2.3.4.308", "1.2.3.4.308"},
    };
    std::vector<std::vector<std::string>> specs;
    int number = 0;
    for (const Object& o : objects)
        specs.push_back({dir.File(o.file), "name=Ahead^Peer", "id=AP1", "study=1.2.3.4.300",
                         std::string("series=") + o.series, std::string("sop=") + o.sop,
                         std::string("rows=") + o.size, std::string("columns=") + o.size, "bits=16",
                         "number=" + std::to_string(++number)});
    dbtest::MakeDatasets(specs);
    std::vector<dbtest::Received> sent(std::size(objects));
    {
        RawPeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate({Context(1, kCT)}), 0x02);
        for (size_t i = 0; i < std::size(objects); ++i)
        {
            ASSERT_TRUE(dbtest::ReadReceived(dir.File(objects[i].file), sent[i]));
            // Eight PDUs of 16 KiB and more: several writes while the data set arrives.
            if (std::string(objects[i].size) == "256")
            {
                ASSERT_GT(sent[i].bytes.size(), 128u * 1024);
            }
            ASSERT_TRUE(peer.Send(StoreRequest(sent[i].bytes, objects[i].request, objects[i].pdu)));
            ASSERT_TRUE(peer.Receive());
            EXPECT_EQ(peer.Status(), 0x0000) << objects[i].file;
        }
    }
    node.Retire();
    EXPECT_EQ(dbtest::Counts(node.Archive().Database()), "1|1|2|8");
    const auto rows = dbtest::Query(node.Archive().Database(),
                                    "SELECT SOP_INSTANCE_UID || '|' || IMAGE_PATH_NAME FROM IMAGE");
    std::map<std::string, std::string> stored;
    for (const std::string& row : rows)
        stored[row.substr(0, row.find('|'))] = row.substr(row.find('|') + 1);
    std::vector<std::string> paths, sources;
    for (size_t i = 0; i < std::size(objects); ++i)
    {
        if (std::string(objects[i].sop) == "none") continue;
        SCOPED_TRACE(objects[i].file);
        ASSERT_EQ(stored.count(objects[i].sop), 1u);
        const std::string path = stored[objects[i].sop];
        const std::string file = testsupport::ReadWholeFile(path);
        ASSERT_GT(file.size(), 144u);
        ASSERT_EQ(file.compare(128, 4, "DICM"), 0);
        const size_t metaEnd = 144 + ((unsigned char)file[140] | (unsigned char)file[141] << 8 |
                                      (unsigned char)file[142] << 16 | (size_t)(unsigned char)file[143] << 24);
        // The meta group names the data set's own instance, whatever the request said.
        EXPECT_NE(file.substr(0, metaEnd).find(objects[i].sop), std::string::npos);
        EXPECT_EQ(file.substr(0, metaEnd).find(".99999999999"), std::string::npos);
        EXPECT_TRUE(file.compare(metaEnd, std::string::npos,
                                 std::string(sent[i].bytes.begin(), sent[i].bytes.end())) == 0)
            << file.size() - metaEnd << " bytes stored, " << sent[i].bytes.size() << " sent";
        paths.push_back(path);
        sources.push_back(dir.File(objects[i].file));
    }
    // dcmdump reads each stored file as the one sent.
    const auto storedDumps = dbtest::DumpAll(paths), sentDumps = dbtest::DumpAll(sources);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        ASSERT_FALSE(sentDumps[i].empty());
        EXPECT_EQ(AsSent(storedDumps[i]), AsSent(sentDumps[i])) << sources[i];
    }
    // The object without a UID is filed with the one it was given, which its file holds too.
    std::string givenUID, given;
    for (const auto& [uid, path] : stored)
        if (uid.rfind("1.2.3.4.30", 0) != 0) givenUID = uid, given = path;
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(SopsOf({given}), std::vector<std::string>{givenUID});
}

TEST(Provider, ADatabaseThatCannotBeOpenedRefusesTheObject)
{
    Node node;
    TempDir dir;
    dbtest::MakeDatasets({{dir.File("ct.dcm"), "name=Lost^File"}});
    DNL_SetDBFile((dir.Path() + "/missing/study.db").c_str());
    const auto store =
        Tool({"storescu", "-v", "-aec", kAETitle, "127.0.0.1", node.Port(), dir.File("ct.dcm")});
    // storescu names the 0xA7xx range so.
    EXPECT_NE((store.out + store.err).find("Refused: OutOfResources"), std::string::npos)
        << store.out << store.err;
    node.Retire();
    EXPECT_FALSE(fs::exists(dir.Path() + "/missing"));
    EXPECT_TRUE(testsupport::ListFiles(node.Archive().Images(), true).empty());
}

TEST(Provider, QueriesOnlyFromKnownNodesStorageFromAnyone)
{
    Node node;
    TempDir dir;
    dbtest::MakeDatasets(
        {{dir.File("a.dcm"), "name=Known^Query", "id=KQ1", "study=1.2.826.0.1.3680043.2.1"},
         {dir.File("b.dcm"), "name=Known^Query", "id=KQ1", "study=1.2.826.0.1.3680043.2.2"}});
    // An unknown peer's store is filed: storage stays open.
    auto store = Tool({"storescu", "-aet", "STRANGER", "-aec", kAETitle, "127.0.0.1", node.Port(),
                       dir.File("a.dcm"), dir.File("b.dcm")});
    EXPECT_EQ(store.exitCode, 0) << store.err;
    node.Retire();
    EXPECT_EQ(dbtest::Counts(node.Archive().Database()), "1|2|2|2");

    const std::vector<std::string> find = {"findscu", "-S",
                                           "-aec",    kAETitle,
                                           "-k",      "QueryRetrieveLevel=STUDY",
                                           "-k",      "PatientID=KQ1",
                                           "-k",      "StudyInstanceUID"};
    auto Run = [&](const char* title)
    {
        std::vector<std::string> argv = find;
        argv.insert(argv.end(), {"-aet", title, "127.0.0.1", node.Port()});
        return Tool(argv);
    };
    // Unknown title, and a known title from another address: refused as not recognised.
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1"), NodeEntry("ELSEWHERE", "10.1.2.3"),
                       NodeEntry("SECURE", "127.0.0.1", true)});
    for (const char* title : {"STRANGER", "ELSEWHERE", "SECURE"})
    {
        const auto refused = Run(title);
        EXPECT_NE(refused.exitCode, 0) << title;
        EXPECT_NE((refused.out + refused.err).find("Calling AE Title Not Recognized"), std::string::npos)
            << title << refused.out << refused.err;
    }
    // A known node gets its answers.
    const auto answered = Run("FINDER");
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    const std::string text = answered.out + answered.err;
    EXPECT_NE(text.find("1.2.826.0.1.3680043.2.1"), std::string::npos) << text;
    EXPECT_NE(text.find("1.2.826.0.1.3680043.2.2"), std::string::npos) << text;
    // The worklist is not served to anyone.
    const auto worklist = Tool(
        {"findscu", "-W", "-aet", "FINDER", "-aec", kAETitle, "-k", "PatientID", "127.0.0.1", node.Port()});
    EXPECT_NE(worklist.exitCode, 0);
    // The setting opens queries to everyone.
    DNL_SetOpenQueryRetrieve(true);
    EXPECT_EQ(Run("STRANGER").exitCode, 0);
    const auto records = node.Retire();
    int find_ok = 0;
    for (const MCServiceData& r : records)
        find_ok += r.GetService() == "C-FIND" && r.GetServiceResult() == "Succeeded";
    EXPECT_EQ(find_ok, 2);
}

// One rule for every service, each tried with a title of the node list and one that is not: echo and
// storage for anyone; query and retrieve for the listed node only, the others told why in the
// rejection and in the node's transcript.
TEST(Provider, EchoAndStorageForAnyoneQueryAndRetrieveForListedNodes)
{
    Node node;
    TempDir dir, moved;
    dbtest::MakeDatasets({{dir.File("a.dcm"), "name=Rule^One", "id=RO1", "study=1.2.826.0.1.3680043.2.31",
                           "sop=1.2.826.0.1.3680043.2.31.1.1"}});
    usertest::Peer destination;
    ASSERT_TRUE(destination.Start({"storescp", "-aet", "DEST", "-od", moved.Path()}));
    DNL_SetServerList({NodeEntry("LISTED", "127.0.0.1"),
                       usertest::NodeEntry("DEST", "127.0.0.1", destination.port)});
    const std::vector<std::string> keys = {"-k", "QueryRetrieveLevel=STUDY", "-k",
                                           "StudyInstanceUID=1.2.826.0.1.3680043.2.31"};
    auto run = [&](std::vector<std::string> argv, bool withKeys)
    {
        if (withKeys) argv.insert(argv.end(), keys.begin(), keys.end());
        argv.insert(argv.end(), {"127.0.0.1", node.Port()});
        return Tool(argv);
    };
    for (const char* title : {"LISTED", "UNLISTED"})
    {
        const bool listed = std::string(title) == "LISTED";
        const auto echo = run({"echoscu", "-aet", title, "-aec", kAETitle}, false);
        EXPECT_EQ(echo.exitCode, 0) << title << echo.out << echo.err;
        auto store = std::vector<std::string>{"storescu", "-aet", title, "-aec", kAETitle, "127.0.0.1", node.Port(),
                                              dir.File("a.dcm")};
        EXPECT_EQ(Tool(store).exitCode, 0) << title;

        const auto find = run({"findscu", "-S", "-aet", title, "-aec", kAETitle}, true);
        const auto move = run({"movescu", "-S", "-aet", title, "-aec", kAETitle, "-aem", "DEST"}, true);
        TempDir got;
        const auto get = run({"getscu", "-S", "-aet", title, "-aec", kAETitle, "-od", got.Path()}, true);
        const size_t gotFiles = testsupport::ListFiles(got.Path(), true).size();
        if (listed)
        {
            EXPECT_EQ(find.exitCode, 0) << find.out << find.err;
            EXPECT_NE((find.out + find.err).find("1.2.826.0.1.3680043.2.31"), std::string::npos) << find.out << find.err;
            EXPECT_EQ(move.exitCode, 0) << move.out << move.err;
            EXPECT_EQ(testsupport::ListFiles(moved.Path(), true).size(), 1u) << move.out << move.err;
            EXPECT_EQ(get.exitCode, 0) << get.out << get.err;
            EXPECT_EQ(gotFiles, 1u) << get.out << get.err;
            continue;
        }
        // findscu and movescu propose nothing else: the association is rejected, with its reason.
        for (const auto* refused : {&find, &move})
        {
            EXPECT_NE(refused->exitCode, 0);
            EXPECT_NE((refused->out + refused->err).find("Calling AE Title Not Recognized"), std::string::npos)
                << refused->out << refused->err;
        }
        // getscu also proposes storage, which is accepted; its GET context is not.
        EXPECT_NE(get.exitCode, 0) << get.out << get.err;
        EXPECT_EQ(gotFiles, 0u);
    }
    EXPECT_EQ(testsupport::ListFiles(moved.Path(), true).size(), 1u);
    int told = 0;
    for (const MCServiceData& r : node.Retire())
        told += r.GetLogMessage().Find("Query and retrieve were refused: AE Title \"UNLISTED\" at 127.0.0.1 is "
                                       "not a node of the node list") != -1;
    EXPECT_EQ(told, 3);
}

TEST(Provider, TwentyConcurrentAssociationsFileEverything)
{
    Node node;
    TempDir dir;
    std::vector<std::vector<std::string>> specs;
    for (int peer = 0; peer < 20; ++peer)
    {
        fs::create_directories(dir.Path() + "/p" + std::to_string(peer));
        for (int i = 0; i < 3; ++i)
            specs.push_back({dir.Path() + "/p" + std::to_string(peer) + "/" + std::to_string(i) + ".dcm",
                             "name=Peer^" + std::to_string(peer), "id=C" + std::to_string(peer),
                             "number=" + std::to_string(i + 1)});
    }
    dbtest::MakeDatasets(specs);
    std::vector<testsupport::CommandResult> results(20);
    std::vector<std::thread> peers;
    for (int peer = 0; peer < 20; ++peer)
        peers.emplace_back(
            [&, peer]
            {
                results[peer] = Tool({"storescu", "-aec", kAETitle, "+sd", "127.0.0.1", node.Port(),
                                      dir.Path() + "/p" + std::to_string(peer)});
            });
    for (std::thread& t : peers)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto records = node.Retire();
    EXPECT_EQ(records.size(), 20u);
    for (const MCServiceData& r : records)
        EXPECT_EQ(r.GetServiceResult(), "Succeeded") << r.GetLogMessage().GetString();
    EXPECT_EQ(dbtest::Counts(node.Archive().Database()), "20|60|60|60");
    const auto stored = StoredDumps(node.Archive().Database());
    std::vector<std::string> paths;
    for (const auto& spec : specs)
        paths.push_back(spec[0]);
    const auto sops = SopsOf(paths);
    const auto sourceDumps = dbtest::DumpAll(paths);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const auto it = stored.find(sops[i]);
        ASSERT_NE(it, stored.end()) << paths[i];
        EXPECT_TRUE(it->second == AsSent(sourceDumps[i])) << paths[i];
    }
}

TEST(Provider, TlsConnectionsAreVerifiedAndServed)
{
    Node node;
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    TlsSettings settings(keys, "us", "ca");
    TempDir dir;
    dbtest::MakeDatasets({{dir.File("a.dcm"), "name=Tls^Sent", "id=T1", "study=1.2.826.0.1.3680043.2.77"}});
    auto tls = [&](const char* cert, const char* trusted, std::vector<std::string> tail)
    {
        std::vector<std::string> argv = {"+tls",
                                         keys.Path(std::string(cert) + ".key"),
                                         keys.Path(std::string(cert) + ".pem"),
                                         "-pw",
                                         "+cf",
                                         keys.Path(std::string(trusted) + ".pem"),
                                         "-aec",
                                         kAETitle};
        argv.insert(argv.end(), tail.begin(), tail.end());
        return argv;
    };
    auto store = tls("peer", "ca", {"127.0.0.1", node.Port(), dir.File("a.dcm")});
    store.insert(store.begin(), "storescu");
    const auto sent = Tool(store);
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    auto records = node.Retire();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].GetServiceResult(), "Succeeded");
    EXPECT_NE(records[0].GetLogMessage().Find(") TLS - Message Contents"), -1);
    EXPECT_NE(records[0].GetLogMessage().Find("TLS session with /CN=peer"), -1);
    EXPECT_EQ(dbtest::Counts(node.Archive().Database()), "1|1|1|1");

    // A certificate from a foreign CA, or a peer that does not trust ours: nothing gets through.
    for (auto [cert, trusted] : {std::pair{"stranger", "ca"}, std::pair{"peer", "foreign"}})
    {
        auto argv = tls(cert, trusted, {"127.0.0.1", node.Port(), dir.File("a.dcm")});
        argv.insert(argv.begin(), "storescu");
        EXPECT_NE(Tool(argv).exitCode, 0) << cert << " " << trusted;
    }
    records = node.Retire();
    ASSERT_EQ(records.size(), 2u);
    for (const MCServiceData& r : records)
        EXPECT_EQ(r.GetServiceResult(), "Failed");

    // A node marked for TLS is known over TLS only.
    DNL_SetServerList({NodeEntry("SECURE", "127.0.0.1", true)});
    auto find = tls("peer", "ca",
                    {"-S", "-aet", "SECURE", "-k", "QueryRetrieveLevel=STUDY", "-k", "PatientID=T1", "-k",
                     "StudyInstanceUID", "127.0.0.1", node.Port()});
    find.insert(find.begin(), "findscu");
    const auto answered = Tool(find);
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
    EXPECT_NE((answered.out + answered.err).find("1.2.826.0.1.3680043.2.77"), std::string::npos);
    const auto plain = Tool({"findscu", "-S", "-aet", "SECURE", "-aec", kAETitle, "-k",
                             "QueryRetrieveLevel=STUDY", "-k", "PatientID=T1", "127.0.0.1", node.Port()});
    EXPECT_NE(plain.exitCode, 0);
}
