// C-FIND answers and C-MOVE/C-GET file lists from the study database, against DCMTK's dcmqrscp
// serving the same files (indexed by dcmqridx) to findscu and movescu, and the answers' encoding
// read back by dcmdump.
#include "CCStoreData.h"
#include "DatabaseNetLink.h"
#include "DatabaseTestSupport.h"
#include "MCNetFieldArray.h"
#include "NSSQLServer.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace dbtest;
namespace fs = std::filesystem;

namespace
{
// Every UID of the NetworkAnswers files is this root plus a suffix that grows with the level:
// study ".1", series ".1.1", instance ".1.1.1". The suffix alone therefore tells where an object
// sits in the hierarchy.
const std::string R = "1.2.826.0.1.3680043.9.7433.27";

// Ties a DICOM keyword, which findscu and movescu accept after -k, to the tag that MCNetField
// needs, so one list of strings can drive both sides of a comparison.
struct Key
{
    const char* keyword;
    unsigned short group, element;
};
// Identifier, UniqueKey and the answer parsers look keywords up here. A keyword that is not listed
// is dropped from our identifier without an error while findscu still receives it, so add a row
// before using a new key in a case.
constexpr Key kKeys[] = {
    {"QueryRetrieveLevel", 0x0008, 0x0052},
    {"SpecificCharacterSet", 0x0008, 0x0005},
    {"StudyInstanceUID", 0x0020, 0x000D},
    {"SeriesInstanceUID", 0x0020, 0x000E},
    {"SOPInstanceUID", 0x0008, 0x0018},
    {"StudyDate", 0x0008, 0x0020},
    {"PatientID", 0x0010, 0x0020},
    {"PatientName", 0x0010, 0x0010},
    {"Modality", 0x0008, 0x0060},
    {"AccessionNumber", 0x0008, 0x0050},
    {"ModalitiesInStudy", 0x0008, 0x0061},
    {"Rows", 0x0028, 0x0010},
    {"BitsAllocated", 0x0028, 0x0100},
    {"NumberOfStudyRelatedInstances", 0x0020, 0x1208},
    {"StudyDescription", 0x0008, 0x1030},
    {"SeriesNumber", 0x0020, 0x0011},
    {"InstanceNumber", 0x0020, 0x0013},
    {"NumberOfStudyRelatedSeries", 0x0020, 0x1206},
    {"NumberOfSeriesRelatedInstances", 0x0020, 0x1209},
    {"NumberOfPatientRelatedStudies", 0x0020, 0x1200},
    {"NumberOfPatientRelatedInstances", 0x0020, 0x1204},
    {"ReferringPhysicianName", 0x0008, 0x0090},
};

// "Keyword=value" (or a bare keyword for an empty key) as one identifier element.
MCNetFieldArray Identifier(const std::vector<std::string>& keys)
{
    // Works on the same strings the DCMTK tools get, so both sides are asked the same question.
    // Fields are added in the order of the keys, and values are added as text even for numeric
    // attributes such as Rows.
    MCNetFieldArray identifier;
    for (const std::string& k : keys)
    {
        // Only the first '=' splits, so the value may hold further ones. "StudyDate=20200101-"
        // gives the keyword StudyDate and the value "20200101-"; "StudyDate" alone finds no '=',
        // so the keyword is the whole string and the value is empty, which asks for the attribute
        // without restricting the match.
        const size_t eq = k.find('=');
        const std::string keyword = k.substr(0, eq), value = eq == std::string::npos ? "" : k.substr(eq + 1);
        for (const Key& known : kKeys)
        {
            if (keyword != known.keyword) continue;
            MCNetField field;
            field.AddText(known.group, known.element, value.c_str());
            identifier.Add(field);
        }
    }
    return identifier;
}

// The level's unique key.
const Key& UniqueKey(const std::string& level)
{
    // The three upper levels are compared exactly, in upper case; anything else, "IMAGE" included,
    // falls through to the SOP Instance UID. Pass the bare level here, not the
    // "QueryRetrieveLevel=" key.
    const char* name = level == "PATIENT"  ? "PatientID"
                       : level == "STUDY"  ? "StudyInstanceUID"
                       : level == "SERIES" ? "SeriesInstanceUID"
                                           : "SOPInstanceUID";
    for (const Key& k : kKeys)
        if (std::string(k.keyword) == name) return k;
    return kKeys[0];
}

// DICOM pads values to an even length, UIDs with a NUL and other text with a blank, so "XYZ" may
// come back as "XYZ ". Stripping the tail on both sides keeps padding from showing up as a
// difference; leading blanks are kept.
std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// dcmqrscp serving an area indexed from the sources by dcmqridx, and a storescp for its moves.
struct QueryPeer
{
    // The process ids have no owner that stops them on destruction: whoever holds the struct must
    // pass both to nettest::Stop. A port of -1 means that no attempt brought both servers up.
    pid_t qr = -1, store = -1;
    int port = -1;
};

// Indexes the sources first, then tries up to three times to start both servers on fresh ports.
// The caller must create the received directory beforehand and check the returned port, because
// failure to start is reported only by a port that is still -1.
QueryPeer StartQueryPeer(const std::string& dir, const std::vector<std::string>& sources,
                         const std::string& received)
{
    QueryPeer peer;
    const std::string area = dir + "/area";
    fs::create_directories(area);
    std::vector<std::string> index = {"dcmqridx", area};
    index.insert(index.end(), sources.begin(), sources.end());
    // The index has to be complete before dcmqrscp starts answering from the area. EXPECT is used
    // because the ASSERT macros return without a value and so cannot stand in a function that
    // returns one.
    EXPECT_EQ(testsupport::Run(index).exitCode, 0);
    for (int attempt = 0; attempt < 3 && peer.port < 0; ++attempt)
    {
        // A port that is free now can be taken by another process before the server binds it,
        // which is why a failed start is tried again with two new ports instead of the same ones.
        const int qrPort = nettest::FreePort(), storePort = nettest::FreePort();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before dcmqrscp reads it. The HostTable entry STORE is the destination
        // movescu names with -aem, and QRSCP is the title the tools call with -aec; these names
        // must stay in step with the argument lists below.
        std::ofstream(dir + "/qr.cfg") << "NetworkTCPPort = " << qrPort
                                       << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                                          "HostTable BEGIN\nSTORE = (STORE, localhost, "
                                       << storePort
                                       << ")\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                                          "AETable BEGIN\nQRSCP "
                                       << area << " RW (200, 1024mb) ANY\nAETable END\n";
        peer.qr = nettest::Spawn({"dcmqrscp", "-c", dir + "/qr.cfg", std::to_string(qrPort)});
        peer.store = nettest::Spawn({"storescp", "-od", received, std::to_string(storePort)});
        // These connections only probe whether both servers accept callers; they are closed again
        // at once. The port is recorded only when both answered, since a query server without its
        // storescp could not complete a C-MOVE.
        const int a = nettest::Connect(qrPort, 5000), b = nettest::Connect(storePort, 5000);
        if (a >= 0 && b >= 0) peer.port = qrPort;
        nettest::Close(a);
        nettest::Close(b);
        if (peer.port < 0)
        {
            // Both are stopped even if one of them came up, because the next attempt rewrites the
            // configuration and starts a new pair on other ports.
            nettest::Stop(peer.qr);
            nettest::Stop(peer.store);
        }
    }
    return peer;
}

// Writes the files the specs describe and files each one as a received object. Call it in
// ASSERT_NO_FATAL_FAILURE.
void MakeAndFile(const std::vector<std::vector<std::string>>& specs)
{
    // All data sets are written before the first is filed. The first string of each spec is the
    // path of the file, the rest are "name=value" settings for its contents.
    MakeDatasets(specs);
    for (const std::vector<std::string>& spec : specs)
    {
        CStringA report;
        // A failed assertion returns from this function only, leaving the remaining files unfiled;
        // the caller's wrapper is what stops the caller as well.
        ASSERT_TRUE(FileReceived(spec[0], report)) << report.GetString();
    }
}

// findscu's run against the peer on the port, at the query root with the keys (its exit code checked).
testsupport::CommandResult PeerFindscu(const std::string& root, int port, const std::vector<std::string>& keys)
{
    // The root is findscu's own option, "-P" for the patient root or "-S" for the study root.
    // QRSCP has to be the title in the AETable that StartQueryPeer writes.
    std::vector<std::string> argv = {"findscu", root, "-to", "10", "-aec", "QRSCP", "localhost", std::to_string(port)};
    for (const std::string& k : keys)
        argv.insert(argv.end(), {"-k", k});
    const auto run = testsupport::Run(argv);
    // A failure is recorded but the output is still returned, so the caller goes on to parse it
    // and reports its own mismatch too.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// The files and their peers, made once for the suite.
class NetworkAnswers : public ::testing::Test
{
  protected:
    // Runs once before the first test: writes and files the objects, recounts, then starts the
    // DCMTK servers on the same source files. The tests share the resulting database and files, so
    // a test that changes either must put it back.
    static void SetUpTestSuite()
    {
        s_archive = std::make_unique<Archive>();
        const std::string dir = s_archive->Dir().Path();
        struct File
        {
            const char *name, *id, *study, *series, *sop, *modality, *date, *accession;
        };
        // Nine objects of four patients, five studies and seven series. The expected counts in the
        // cases are worked out from these rows: study .1 has three objects in a CT and an MR
        // series, and PID100 owns four objects over two studies. Adding or changing a row means
        // going through those counts again.
        const File files[] = {
            {"DOE^JOHN", "PID100", ".1", ".1.1", ".1.1.1", "CT", "20200101", "ACC1"},
            {"DOE^JOHN", "PID100", ".1", ".1.1", ".1.1.2", "CT", "20200101", "ACC1"},
            {"DOE^JOHN", "PID100", ".1", ".1.2", ".1.2.1", "MR", "20200101", "ACC1"},
            {"DOE^JOHN", "PID100", ".2", ".2.1", ".2.1.1", "CT", "20200615", "ACC2"},
            {"ROE^JANE", "PID200", ".3", ".3.1", ".3.1.1", "US", "20210301", "XYZ"},
            {"ROE^JANE", "PID200", ".3", ".3.1", ".3.1.2", "US", "20210301", "XYZ"},
            {"POE^MAX", "PID300", ".4", ".4.1", ".4.1.1", "MR", "20191231", "Q4"},
            {"POE^MAX", "PID300", ".4", ".4.2", ".4.2.1", "OT", "20191231", "Q4"},
            {"MÜLLER^ANNA", "PID400", ".5", ".5.1", ".5.1.1", "CT", "20220202", "Q5"},
        };
        std::vector<std::vector<std::string>> specs;
        fs::create_directories(dir + "/source");
        for (size_t i = 0; i < std::size(files); ++i)
        {
            const File& f = files[i];
            const std::string path = dir + "/source/f" + std::to_string(i) + ".dcm";
            // The same paths go to our database through the specs and later to dcmqridx, which is
            // what makes the two sides comparable.
            s_sources.push_back(path);
            // For the first row this yields the study R.1, the series R.1.1 and the instance
            // R.1.1.1. The character set is UTF-8, which the name with the umlaut in the last row
            // needs; this source file must stay UTF-8 encoded for the same reason.
            specs.push_back({path, std::string("name=") + f.name, std::string("id=") + f.id,
                             "study=" + R + f.study, "series=" + R + f.series, "sop=" + R + f.sop,
                             std::string("modality=") + f.modality, std::string("date=") + f.date,
                             std::string("accession=") + f.accession, "number=" + std::to_string(i + 1),
                             "charset=ISO_IR 192"});
        }
        ASSERT_NO_FATAL_FAILURE(MakeAndFile(specs));
        // A static function cannot reach the fixture's member, so the setup opens a connection of
        // its own for the recount.
        NSSQLServer server;
        ASSERT_TRUE(server.Open(s_archive->Database().c_str(), ""));
        // The recount a finished association makes.
        for (int key = 1; key <= 7; ++key)
            ASSERT_TRUE(server.UpdateImagesInSeries(key));
        // The bounds 7 and 5 are the numbers of distinct series and studies in the table above,
        // taken as row keys counted from 1 in a new database. A further series or study needs a
        // higher bound, or its counts are left out of the recount.
        for (int key = 1; key <= 5; ++key)
            ASSERT_TRUE(server.UpdateSeriesInStudy(key));

        // The same files in a dcmqrscp storage area, and a storescp to receive its C-MOVEs.
        s_received = dir + "/received";
        fs::create_directories(s_received);
        const QueryPeer peer = StartQueryPeer(dir, s_sources, s_received);
        // The ids are copied before the assertion below can return, so that TearDownTestSuite has
        // them even when the port was not obtained.
        s_qr = peer.qr;
        s_store = peer.store;
        s_qrPort = peer.port;
        ASSERT_GT(s_qrPort, 0) << "dcmqrscp and storescp did not start";
    }

    // The servers go first because their storage area lies under the archive's directory. The
    // source list is emptied because setup appends to it, and a repeated run in the same process
    // would otherwise index the old paths as well.
    static void TearDownTestSuite()
    {
        nettest::Stop(s_qr);
        nettest::Stop(s_store);
        s_archive.reset();
        s_sources.clear();
    }

    // Each test gets its own connection, but to the one database the suite shares.
    void SetUp() override { ASSERT_TRUE(server.Open(s_archive->Database().c_str(), "")); }

    // What dcmqrscp answers findscu: the values of the level's unique key.
    static std::set<std::string> PeerFind(const std::string& root, const std::vector<std::string>& keys,
                                          const std::string& level)
    {
        const auto run = PeerFindscu(root, s_qrPort, keys);
        const Key& unique = UniqueKey(level);
        char tag[16];
        // DCMTK prints tags with lower-case hexadecimal digits, so the Study Instance UID must be
        // sought as "(0020,000d)". The text takes 11 characters and its terminator, which fits the
        // buffer.
        std::snprintf(tag, sizeof tag, "(%04x,%04x)", unique.group, unique.element);
        std::set<std::string> values;
        // Both output streams are searched, so it does not matter on which of them findscu logs
        // its responses.
        std::istringstream lines(run.out + run.err);
        std::string line;
        while (std::getline(lines, line))
        {
            // A failed search gives npos, and searching onward from npos fails too, so the three
            // lookups can be chained and checked together afterwards. A line with the tag but no
            // bracketed value is passed over.
            const size_t at = line.find(tag), open = line.find('[', at), close = line.find(']', open);
            if (at != std::string::npos && open != std::string::npos && close != std::string::npos)
                values.insert(Trim(line.substr(open + 1, close - open - 1)));
        }
        // Being a set, the result tells which entities were found and not how often; OurFind
        // collapses duplicates in the same way.
        return values;
    }

    // The null socket pointer means there is no association whose closing could end the search.
    // Answers come back in the order the database gave them, which the encoding test relies on.
    std::vector<MCNetFieldArray> Find(const std::vector<std::string>& keys)
    {
        MCNetFieldArray identifier = Identifier(keys);
        std::vector<MCNetFieldArray> answers;
        server.SearchDatabase(identifier, answers, nullptr);
        return answers;
    }

    // The counterpart of PeerFind: it takes the same keys and reduces the answers to the same set
    // of trimmed unique-key values, so the two results can be compared directly.
    std::set<std::string> OurFind(const std::vector<std::string>& keys, const std::string& level)
    {
        std::set<std::string> values;
        const Key& unique = UniqueKey(level);
        for (const MCNetFieldArray& answer : Find(keys))
            values.insert(Trim(answer.GetText(unique.group, unique.element).GetString()));
        return values;
    }

    // The SOP Instance UIDs of what dcmqrscp sends to storescp for a C-MOVE.
    static std::set<std::string> PeerMove(const std::string& root, const std::vector<std::string>& keys)
    {
        // The result is read from whatever lies in this directory, so files left by the previous
        // move would be counted as part of this one.
        for (const auto& entry : fs::directory_iterator(s_received))
            fs::remove(entry.path());
        // The move destination STORE is resolved by dcmqrscp through its HostTable to the storescp
        // started with it, and the objects arrive there instead of at movescu.
        std::vector<std::string> argv = {"movescu", root,   "-to",   "10",        "-aec",
                                         "QRSCP",   "-aem", "STORE", "localhost", std::to_string(s_qrPort)};
        for (const std::string& k : keys)
            argv.insert(argv.end(), {"-k", k});
        const auto run = testsupport::Run(argv);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::set<std::string> uids;
        // storescp names each file "<class prefix>.<SOP Instance UID>".
        for (const auto& entry : fs::directory_iterator(s_received))
        {
            const std::string name = entry.path().filename().string();
            // The cut is at the first dot, because the UID has dots of its own: "CT.1.2.826"
            // becomes "1.2.826".
            uids.insert(name.substr(name.find('.') + 1));
        }
        return uids;
    }

    // Lists the files a retrieve would send, without sending them. The optional socket lets a test
    // play an association that has been closed.
    std::vector<CCStoreData> Files(const std::vector<std::string>& keys,
                                   const std::atomic<int>* socket = nullptr)
    {
        MCNetFieldArray identifier = Identifier(keys);
        std::vector<CCStoreData> files;
        server.SearchDatabaseForFiles(identifier, files, socket);
        return files;
    }

    std::set<std::string> OurMove(const std::vector<std::string>& keys)
    {
        std::set<std::string> uids;
        for (const CCStoreData& file : Files(keys))
        {
            // A C-STORE request has to name the SOP class of its object, so an entry without one
            // could not be sent.
            EXPECT_FALSE(file.m_strSOPClassUID.IsEmpty());
            // The list names files by path while storescp's names hold UIDs, so each path is taken
            // back through the IMAGE table to its SOP Instance UID before the comparison.
            uids.insert(QueryOne(s_archive->Database(),
                                 "SELECT SOP_INSTANCE_UID FROM IMAGE WHERE IMAGE_PATH_NAME = '" +
                                     std::string(file.m_strFilePath) + "'"));
        }
        return uids;
    }

    // State of the whole suite, set in SetUpTestSuite and released in TearDownTestSuite. Declared
    // inline, the static members need no definition outside the class.
    static inline std::unique_ptr<Archive> s_archive;
    static inline std::vector<std::string> s_sources;
    static inline std::string s_received;
    static inline pid_t s_qr = -1, s_store = -1;
    static inline int s_qrPort = -1;
    NSSQLServer server;
};

// One question for both sides. The root is the DCMTK option, the keys leave out the level, which
// the tests put in front, and the expected count is fixed by hand so that two equally wrong or
// equally empty results do not pass.
struct Case
{
    std::string root, level;
    std::vector<std::string> keys;
    size_t expected;
};

// Identifiers both sides must answer alike; the wildcard and name cases are in the matching suite.
std::vector<Case> Cases()
{
    // The doubled backslash is a single one in the string, DICOM's separator for a list of values.
    // Date ranges include their ends: "20200101-" finds the studies .1, .2, .3 and .5, which makes
    // 4, while "-20200101" finds .4 from 2019 and .1 from the day itself, which makes 2.
    return {
        {"-S", "STUDY", {"StudyInstanceUID=" + R + ".1"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID=" + R + ".1\\" + R + ".3"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDate=20200615"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDate=20200101-"}, 4},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDate=-20200101"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDate=20200101-20201231"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID", "PatientID=PID200"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "AccessionNumber=ACC1"}, 1},
        {"-P", "PATIENT", {"PatientID"}, 4},
        {"-P", "PATIENT", {"PatientID=PID300", "PatientName"}, 1},
        {"-S", "SERIES", {"StudyInstanceUID=" + R + ".1", "SeriesInstanceUID"}, 2},
        {"-S", "SERIES", {"StudyInstanceUID=" + R + ".1", "SeriesInstanceUID", "Modality=MR"}, 1},
        {"-S",
         "SERIES",
         {"StudyInstanceUID=" + R + ".4", "SeriesInstanceUID=" + R + ".4.1\\" + R + ".4.2"},
         2},
        {"-S", "SERIES", {"StudyInstanceUID=" + R + ".4", "SeriesInstanceUID=" + R + ".4.2"}, 1},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + R + ".1", "SeriesInstanceUID=" + R + ".1.1", "SOPInstanceUID"},
         2},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + R + ".1", "SeriesInstanceUID=" + R + ".1.1",
          "SOPInstanceUID=" + R + ".1.1.2"},
         1},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + R + ".3", "SeriesInstanceUID=" + R + ".3.1",
          "SOPInstanceUID=" + R + ".3.1.1\\" + R + ".3.1.2"},
         2},
    };
}
} // namespace

TEST_F(NetworkAnswers, FindMatchesWhatDcmqrscpAnswers)
{
    for (const Case& c : Cases())
    {
        // The level goes first, so keys[1] in the failure messages is the first key of the case.
        std::vector<std::string> keys = {"QueryRetrieveLevel=" + c.level};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        const Key& unique = UniqueKey(c.level);
        // Both PeerFind and OurFind read the unique key out of the answers, and a server returns
        // only attributes it was asked for. It is therefore added as an empty key when a case does
        // not name it, with or without a value.
        if (std::find_if(keys.begin(), keys.end(),
                         [&](const std::string& k) { return k.rfind(unique.keyword, 0) == 0; }) == keys.end())
            keys.push_back(unique.keyword);
        const auto peer = PeerFind(c.root, keys, c.level);
        // The peer is held to the hand-made count before our answers are held to the peer, so a
        // failure shows which side departed from the expectation.
        EXPECT_EQ(peer.size(), c.expected) << keys[1];
        EXPECT_EQ(OurFind(keys, c.level), peer) << keys[1];
    }
}

TEST_F(NetworkAnswers, RetrieveListsWhatDcmqrscpSends)
{
    // The counts are files, not entities: the studies .1 and .3 hold 3 and 2 objects, giving 5.
    // The date range names no study UID and still lists files at study level: 3 from .1 and 1 from
    // .2, giving 4. PID100 owns the same two studies, hence 4 again.
    const std::vector<Case> cases = {
        {"-S", "STUDY", {"StudyInstanceUID=" + R + ".1"}, 3},
        {"-S", "STUDY", {"StudyInstanceUID=" + R + ".1\\" + R + ".3"}, 5},
        {"-S", "STUDY", {"StudyDate=20200101-20201231"}, 4},
        {"-S", "SERIES", {"StudyInstanceUID=" + R + ".1", "SeriesInstanceUID=" + R + ".1.2"}, 1},
        {"-S",
         "SERIES",
         {"StudyInstanceUID=" + R + ".4", "SeriesInstanceUID=" + R + ".4.1\\" + R + ".4.2"},
         2},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + R + ".3", "SeriesInstanceUID=" + R + ".3.1",
          "SOPInstanceUID=" + R + ".3.1.2"},
         1},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + R + ".1", "SeriesInstanceUID=" + R + ".1.1",
          "SOPInstanceUID=" + R + ".1.1.1\\" + R + ".1.1.2"},
         2},
        {"-P", "PATIENT", {"PatientID=PID100"}, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> keys = {"QueryRetrieveLevel=" + c.level};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        // The move empties and refills the shared directory, so its result has to be taken
        // completely before the next case starts.
        const auto peer = PeerMove(c.root, keys);
        EXPECT_EQ(peer.size(), c.expected) << keys[1];
        EXPECT_EQ(OurMove(keys), peer) << keys[1];
    }
}

namespace
{
// dcmdump's lines of an answer identifier encoded in explicit VR little endian.
std::string Dump(MCNetFieldArray& answer, const std::string& path)
{
    // Going through an independent reader checks the encoded bytes, not just what our own classes
    // say about them. With explicit VR the type printed by dcmdump is the one our encoder wrote,
    // so a wrong type shows in the text.
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(answer.Encode(1, bytes));
    // The string is built from the range of bytes, so NULs inside the encoding do not cut it
    // short.
    testsupport::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    // The identifier is a bare data set without a file header, so dcmdump has to be told so (-f)
    // and given the transfer syntax (-te) instead of reading it from the file.
    const auto run = testsupport::Run({"dcmdump", "-f", "-te", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}
} // namespace

TEST_F(NetworkAnswers, AnswersCarryTheHierarchyTheirTypesAndTheirEncoding)
{
    const std::string dir = s_archive->Dir().Path();
    auto images = Find({"QueryRetrieveLevel=IMAGE", "SpecificCharacterSet", "StudyInstanceUID=" + R + ".1",
                        "SeriesInstanceUID=" + R + ".1.1", "SOPInstanceUID", "Rows", "BitsAllocated"});
    ASSERT_EQ(images.size(), 2u);
    // The second answer is expected to be instance .1.1.2, so this also fixes the order of the
    // answers. The size is asserted first because the index would otherwise run past the end.
    const std::string image = Dump(images[1], dir + "/image.bin");
    // Lines are sought as substrings because dcmdump adds length and attribute name after the
    // value. Rows and BitsAllocated were asked as empty text and must still come back as the
    // binary type US, with the number 16.
    for (const std::string& line :
         std::vector<std::string>{"(0008,0005) CS [ISO_IR 192]", "(0008,0018) UI [" + R + ".1.1.2]",
                                  "(0008,0052) CS [IMAGE]", "(0020,000d) UI [" + R + ".1]",
                                  "(0020,000e) UI [" + R + ".1.1]", "(0028,0010) US 16", "(0028,0100) US 16"})
        EXPECT_NE(image.find(line), std::string::npos) << line << "\n" << image;

    auto studies = Find({"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + R + ".1", "ModalitiesInStudy",
                         "NumberOfStudyRelatedInstances"});
    ASSERT_EQ(studies.size(), 1u);
    const std::string study = Dump(studies[0], dir + "/study.bin");
    // Study .1 holds two CT objects and one MR object; each modality is listed once, while the
    // count below takes in all three objects.
    EXPECT_NE(study.find("(0008,0061) CS [CT\\MR]"), std::string::npos) << study;
    EXPECT_NE(study.find("(0020,1208) IS [3]"), std::string::npos) << study;

    // A name beyond ASCII comes back in UTF-8, as the data set had it, and the answer says so,
    // asked or not; a query in another character set is decoded before it is matched.
    auto utf8 = Find({"QueryRetrieveLevel=PATIENT", "PatientID=PID400", "PatientName"});
    ASSERT_EQ(utf8.size(), 1u);
    const std::string patient = Dump(utf8[0], dir + "/patient.bin");
    EXPECT_NE(patient.find("(0008,0005) CS [ISO_IR 192]"), std::string::npos) << patient;
    EXPECT_NE(patient.find("[MÜLLER^ANNA]"), std::string::npos) << patient;
    // In ISO_IR 100 the Ü is the single byte DC, while the stored name has it as two bytes in
    // UTF-8, so comparing the raw bytes would find nothing. The escape ends after DC because the
    // following L is no hexadecimal digit; a letter from A to F there would be taken into it.
    EXPECT_EQ(OurFind({"QueryRetrieveLevel=PATIENT", "SpecificCharacterSet=ISO_IR 100",
                       "PatientName=M\xDCLLER^*", "PatientID"},
                      "PATIENT"),
              (std::set<std::string>{"PID400"}));
}

TEST_F(NetworkAnswers, OverlongKeysClosedAssociationsAndLevels)
{
    // A UID list matches whatever its length, its UIDs bound one by one or as one array: a few
    // hundred bytes, and a thousand UIDs with the one that matches last.
    for (const size_t count : {10, 1000})
    {
        // Each round puts a UID that matches nothing in front of the list: after two rounds it
        // reads R.99.2, R.99.1, R.1. The one real study therefore stays last, and a list cut off
        // at the end would lose it.
        std::string list = R + ".1";
        for (size_t i = 1; i < count; ++i)
            list = R + ".99." + std::to_string(i) + "\\" + list;
        EXPECT_EQ(Find({"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + list}).size(), 1u) << count;
        // The single-UID retrieve gives the number to compare with, and must not be zero, or an
        // empty list for the long key would pass as equal.
        const size_t alone = Files({"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + R + ".1"}).size();
        EXPECT_GT(alone, 0u);
        EXPECT_EQ(Files({"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + list}).size(), alone) << count;
    }
    // A text key longer than any element holds matches nothing (and the provider answers it with a
    // failure) rather than matching its first bytes.
    const std::string longName(600, 'A');
    EXPECT_EQ(Find({"QueryRetrieveLevel=STUDY", "PatientName=" + longName + "*"}).size(), 0u);

    // A level is read without its blanks and its case, and echoed as received.
    auto echoed = Find({"QueryRetrieveLevel=study ", "StudyInstanceUID=" + R + ".3"});
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0].GetText(0x0008, 0x0052), CStringA("study"));
    // A level that is not one of the four, and an identifier with no level at all, are answered
    // with nothing instead of falling back to a default level.
    EXPECT_EQ(Find({"QueryRetrieveLevel=FRAME"}).size(), 0u);
    EXPECT_EQ(Find({"StudyInstanceUID"}).size(), 0u);

    // Once the association is closed nothing is answered or sent.
    std::atomic<int> socket{-1};
    MCNetFieldArray identifier = Identifier({"QueryRetrieveLevel=PATIENT"});
    std::vector<MCNetFieldArray> answers;
    server.SearchDatabase(identifier, answers, &socket);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(Files({"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + R + ".1"}, &socket).empty());
    // A number that is not negative counts as an open association, and the same identifier now
    // finds all four patients. With only the level and no keys there is nothing to restrict the
    // match.
    socket = 7;
    server.SearchDatabase(identifier, answers, &socket);
    EXPECT_EQ(answers.size(), 4u);

    // The free function works on the database of the network settings.
    DNL_InitDBase(s_archive->Database().c_str(), s_archive->Images().c_str());
    // The vector still holds the four answers from above; emptied here, the count below comes from
    // the free function alone.
    answers.clear();
    ::SearchDatabase(identifier, answers, nullptr);
    EXPECT_EQ(answers.size(), 4u);
}

TEST_F(NetworkAnswers, RetrieveNeedsUniqueKeysAndExistingFiles)
{
    // A retrieve sends what its unique keys name and nothing on a guess.
    EXPECT_EQ(Files({"QueryRetrieveLevel=IMAGE", "StudyInstanceUID=" + R + ".1"}).size(), 0u);
    // The study UID is given, but the unique key of the level itself is not, so neither request
    // lists anything. At study level, by contrast, a date range alone is enough, as the retrieve
    // cases show.
    EXPECT_EQ(Files({"QueryRetrieveLevel=SERIES", "StudyInstanceUID=" + R + ".1"}).size(), 0u);
    // The Patient ID is taken whole: a prefix of another patient's ID sends nothing of theirs, and
    // finds nothing either.
    EXPECT_EQ(Files({"QueryRetrieveLevel=PATIENT", "PatientID=PID10"}).size(), 0u);
    EXPECT_TRUE(OurFind({"QueryRetrieveLevel=PATIENT", "PatientID=PID10"}, "PATIENT").empty());
    // The same characters with a wildcard do find PID100, which shows that the two empty results
    // above come from whole-value matching and not from an ID that cannot be found.
    EXPECT_EQ(OurFind({"QueryRetrieveLevel=PATIENT", "PatientID=PID10*"}, "PATIENT"),
              (std::set<std::string>{"PID100"}));

    // A file gone from disk is left out.
    const auto files = Files({"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + R + ".4"});
    // Asserted, not expected, because files[1] is read next. Study .4 has two series with one
    // object each.
    ASSERT_EQ(files.size(), 2u);
    const std::string gone = files[1].m_strFilePath.GetString();
    // The file is renamed, not deleted, because the suite's tests share it. The check in between
    // is an EXPECT, which does not return, so the name is restored even when the count is wrong.
    fs::rename(gone, gone + ".away");
    EXPECT_EQ(Files({"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + R + ".4"}).size(), 1u);
    fs::rename(gone + ".away", gone);
}

namespace
{
// A root of its own keeps the UIDs of this suite apart from those of NetworkAnswers.
const std::string M = "1.2.826.0.1.3680043.9.7433.28";

// Names, IDs, accession numbers, descriptions and numbers that prefixes, letter case, name
// components and wildcards tell apart, in a database and a dcmqrscp area of the same files.
class NetworkMatching : public ::testing::Test
{
  protected:
    // Follows the same steps as NetworkAnswers but makes no recount, since the matching cases ask
    // for none of the related-object counts.
    static void SetUpTestSuite()
    {
        s_archive = std::make_unique<Archive>();
        const std::string dir = s_archive->Dir().Path();
        struct File
        {
            const char *name, *id, *study, *series, *seriesNumber, *number, *modality, *date, *accession,
                *description, *physician;
        };
        // The rows are near misses of each other: the accession numbers A200, A2001, a200 and
        // XA200 differ by a suffix, by case and by a prefix, and the IDs 123, 1234 and 1123 do
        // likewise. Eight objects make six patients with one study each, so the cases without
        // restriction expect 6.
        const File files[] = {
            {"DOE^JOHN", "123", ".11", ".11.1", "1", "1", "CT", "20200101", "A200", "CHEST CT",
             "WELBY^MARCUS^^DR"},
            {"DOE^JOHN", "123", ".11", ".11.1", "1", "2", "CT", "20200101", "A200", "CHEST CT",
             "WELBY^MARCUS^^DR"},
            {"DOE^JOHN", "123", ".11", ".11.2", "2", "3", "MR", "20200101", "A200", "CHEST CT",
             "WELBY^MARCUS^^DR"},
            {"DOE^JANE^M", "1234", ".12", ".12.1", "10", "10", "CT", "20200615", "A2001", "HEAD",
             "welby^marcus"},
            {"SMITH^ANNA", "X9", ".13", ".13.1", "1", "1", "CT", "20210301", "a200", "chest ct",
             "WELBY MARCUS"},
            {"doe^john", "55", ".14", ".14.1", "3", "4", "MR", "20191231", "B1", "CHEST", "HOUSE^GREGORY"},
            {"DOE JOHN", "56", ".15", ".15.1", "1", "1", "CT", "20220202", "B12", "ABDOMEN", ""},
            {"JOHANNA^DOE", "1123", ".16", ".16.1", "11", "11", "CT", "20230101", "XA200",
             "CHEST CT WITH CONTRAST", "KILDARE^JAMES"},
        };
        std::vector<std::vector<std::string>> specs;
        fs::create_directories(dir + "/source");
        for (size_t i = 0; i < std::size(files); ++i)
        {
            const File& f = files[i];
            const std::string path = dir + "/source/m" + std::to_string(i) + ".dcm";
            s_sources.push_back(path);
            // The instance UID is the series suffix plus the instance number, so the first row
            // gets M.11.1.1. Two objects of one series therefore need different numbers, or they
            // would share a UID.
            specs.push_back(
                {path, std::string("name=") + f.name, std::string("id=") + f.id, "study=" + M + f.study,
                 "series=" + M + f.series, "sop=" + M + f.series + "." + f.number,
                 std::string("seriesnumber=") + f.seriesNumber, std::string("number=") + f.number,
                 std::string("modality=") + f.modality, std::string("date=") + f.date,
                 std::string("accession=") + f.accession, std::string("description=") + f.description,
                 std::string("physician=") + f.physician});
        }
        ASSERT_NO_FATAL_FAILURE(MakeAndFile(specs));
        fs::create_directories(dir + "/received");
        s_peer = StartQueryPeer(dir, s_sources, dir + "/received");
        ASSERT_GT(s_peer.port, 0) << "dcmqrscp did not start";
    }

    static void TearDownTestSuite()
    {
        nettest::Stop(s_peer.qr);
        nettest::Stop(s_peer.store);
        s_archive.reset();
        s_sources.clear();
    }

    void SetUp() override { ASSERT_TRUE(server.Open(s_archive->Database().c_str(), "")); }

    // One line per answer: the values of the asked keys (the level and character set aside), in
    // the order asked, as "Keyword=value".
    static std::string Line(const std::vector<std::string>& keys,
                            const std::map<std::string, std::string>& values)
    {
        // Both sides are brought into this one form, so comparing strings compares whole answers.
        // For the keys "PatientName=DOE*" and "PatientID" a line reads "PatientName=DOE^JOHN
        // PatientID=123 ": the requested pattern is cut off and the answered value put in.
        std::string line;
        for (const std::string& k : keys)
        {
            const std::string keyword = k.substr(0, k.find('='));
            if (keyword == "QueryRetrieveLevel") continue;
            const auto it = values.find(keyword);
            // An attribute that was not returned is marked, so it differs from one returned with
            // an empty value.
            line += keyword + "=" + (it == values.end() ? "<absent>" : it->second) + " ";
        }
        return line;
    }

    // Rebuilds whole answers from findscu's log. A pending response header starts an answer, the
    // tag lines after it fill it, and the next header ends it. A multiset keeps repeated answers,
    // so a row returned twice counts as a difference.
    static std::multiset<std::string> PeerAnswers(const std::string& root,
                                                  const std::vector<std::string>& keys)
    {
        const auto run = PeerFindscu(root, s_peer.port, keys);
        std::multiset<std::string> answers;
        std::map<std::string, std::string> current;
        bool open = false;
        std::istringstream lines(run.out + run.err);
        // Stores the answer collected so far, but only if a header has opened one; the values are
        // cleared either way so that none leaks into the next answer.
        auto flush = [&]
        {
            if (open) answers.insert(Line(keys, current));
            current.clear();
        };
        for (std::string line; std::getline(lines, line);)
        {
            if (line.find("Find Response:") != std::string::npos && line.find("Pending") != std::string::npos)
            {
                flush();
                open = true;
                continue;
            }
            // The final response is not pending and carries no match: it closes the last answer,
            // and lines after it are ignored. The flush has to come before the flag is lowered,
            // because it stores nothing once the flag is false.
            if (line.find("Find Response:") != std::string::npos) flush(), open = false;
            const size_t at = line.find("(");
            // A printed tag such as "(0010,0020)" is 11 characters long, so a shorter remainder
            // cannot hold one.
            if (!open || at == std::string::npos || line.size() < at + 11) continue;
            unsigned group = 0, element = 0;
            // Both numbers must be read; this drops other log lines that happen to contain a
            // parenthesis.
            if (std::sscanf(line.c_str() + at, "(%4x,%4x)", &group, &element) != 2) continue;
            for (const Key& k : kKeys)
            {
                if (k.group != group || k.element != element) continue;
                // The last closing bracket is taken, so a value that contains one stays whole. A
                // tag line without brackets is an attribute with no value and is kept as an empty
                // string, not as absent.
                const size_t open_ = line.find('[', at), close = line.rfind(']');
                current[k.keyword] = open_ == std::string::npos || close == std::string::npos || close < open_
                                         ? ""
                                         : Trim(line.substr(open_ + 1, close - open_ - 1));
            }
        }
        // Covers output that ends without a final response; after a final one the flag is down and
        // nothing is added.
        flush();
        return answers;
    }

    std::multiset<std::string> OurAnswers(const std::vector<std::string>& keys)
    {
        MCNetFieldArray identifier = Identifier(keys);
        std::vector<MCNetFieldArray> answers;
        server.SearchDatabase(identifier, answers, nullptr);
        std::multiset<std::string> out;
        for (const MCNetFieldArray& answer : answers)
        {
            std::map<std::string, std::string> values;
            // GetField decides whether the attribute is in the answer at all. Without that check
            // an attribute left out would look like an empty one, and Line could not tell them
            // apart.
            for (const std::string& k : keys)
                for (const Key& known : kKeys)
                    if (k.substr(0, k.find('=')) == known.keyword &&
                        answer.GetField(known.group, known.element))
                        values[known.keyword] = Trim(answer.GetText(known.group, known.element).GetString());
            out.insert(Line(keys, values));
        }
        return out;
    }

    static inline std::unique_ptr<Archive> s_archive;
    static inline std::vector<std::string> s_sources;
    // Holds both process ids until TearDownTestSuite stops them.
    static inline QueryPeer s_peer;
    NSSQLServer server;
};
} // namespace

TEST_F(NetworkMatching, WildcardsWholeValuesNamesAndNumbersMatchAsDcmqrscpMatches)
{
    const std::string s11 = "StudyInstanceUID=" + M + ".11";
    const std::vector<Case> cases = {
        // Names: wildcards anywhere, letter case, components and their separators.
        {"-P", "PATIENT", {"PatientName=DOE*", "PatientID"}, 3},
        {"-P", "PATIENT", {"PatientName=*OE*", "PatientID"}, 4},
        {"-P", "PATIENT", {"PatientName=D?E^J*", "PatientID"}, 2},
        {"-P", "PATIENT", {"PatientName=*ANNA", "PatientID"}, 1},
        {"-P", "PATIENT", {"PatientName=DOE^JOHN", "PatientID"}, 1},
        {"-P", "PATIENT", {"PatientName=doe*", "PatientID"}, 1},
        {"-P", "PATIENT", {"PatientName=DOE", "PatientID"}, 0},
        {"-P", "PATIENT", {"PatientName=DOE JOHN", "PatientID"}, 1},
        {"-P", "PATIENT", {"PatientName=*^DOE", "PatientID"}, 1},
        {"-P", "PATIENT", {"PatientName=JOHANNA^DOE", "PatientID"}, 1},
        {"-P", "PATIENT", {"PatientName", "PatientID"}, 6},
        {"-P", "PATIENT", {"PatientName=*", "PatientID"}, 6},
        // IDs: the whole value, not a prefix.
        {"-P", "PATIENT", {"PatientID=123", "PatientName"}, 1},
        {"-P", "PATIENT", {"PatientID=12*", "PatientName"}, 2},
        {"-P", "PATIENT", {"PatientID=*23", "PatientName"}, 2},
        {"-P", "PATIENT", {"PatientID=1?3", "PatientName"}, 1},
        {"-P", "PATIENT", {"PatientID=1?23", "PatientName"}, 1},
        // Study keys.
        {"-S", "STUDY", {"StudyInstanceUID", "AccessionNumber=A200", "PatientName"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "AccessionNumber=A200*"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID", "AccessionNumber=*200"}, 3},
        {"-S", "STUDY", {"StudyInstanceUID", "AccessionNumber=a200"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "AccessionNumber=??200"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "AccessionNumber=B1"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDescription=CHEST*"}, 3},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDescription=*CT*"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDescription=CHEST CT"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDescription=chest ct", "PatientName"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDescription", "PatientName=*^JOHN", "PatientID"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "StudyDate=20200101-20211231", "PatientName=*J*"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID=" + M + ".11\\" + M + ".13", "PatientName", "AccessionNumber"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID", "PatientID=123", "AccessionNumber", "StudyDescription"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "PatientID=12", "AccessionNumber"}, 0},
        // The referring physician is a name too.
        {"-S", "STUDY", {"StudyInstanceUID", "ReferringPhysicianName=WELBY*"}, 2},
        {"-S", "STUDY", {"StudyInstanceUID", "ReferringPhysicianName=*^M*"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "ReferringPhysicianName=welby^marcus"}, 1},
        {"-S", "STUDY", {"StudyInstanceUID", "ReferringPhysicianName=WELBY^MARCUS"}, 0},
        {"-S", "STUDY", {"StudyInstanceUID", "PatientName=DOE^J*", "ReferringPhysicianName"}, 2},
        // Series and instance numbers are integer strings: a single value, never a pattern.
        {"-S", "SERIES", {s11, "SeriesInstanceUID", "SeriesNumber=1"}, 1},
        {"-S", "SERIES", {s11, "SeriesInstanceUID", "SeriesNumber=2", "Modality"}, 1},
        {"-S", "SERIES", {s11, "SeriesInstanceUID", "SeriesNumber"}, 2},
        {"-S", "SERIES", {"StudyInstanceUID=" + M + ".12", "SeriesInstanceUID", "SeriesNumber=1"}, 0},
        {"-S", "SERIES", {"StudyInstanceUID=" + M + ".16", "SeriesInstanceUID", "SeriesNumber=1*"}, 0},
        {"-S", "SERIES", {"StudyInstanceUID=" + M + ".16", "SeriesInstanceUID", "SeriesNumber=11"}, 1},
        {"-S", "SERIES", {s11, "SeriesInstanceUID", "Modality=MR", "SeriesNumber"}, 1},
        {"-S", "IMAGE", {s11, "SeriesInstanceUID=" + M + ".11.1", "SOPInstanceUID", "InstanceNumber=1"}, 1},
        {"-S", "IMAGE", {s11, "SeriesInstanceUID=" + M + ".11.1", "SOPInstanceUID", "InstanceNumber=2"}, 1},
        {"-S", "IMAGE", {s11, "SeriesInstanceUID=" + M + ".11.1", "SOPInstanceUID", "InstanceNumber"}, 2},
        {"-S", "IMAGE", {s11, "SeriesInstanceUID=" + M + ".11.1", "SOPInstanceUID", "InstanceNumber=*"}, 0},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + M + ".12", "SeriesInstanceUID=" + M + ".12.1", "SOPInstanceUID",
          "InstanceNumber=1"},
         0},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + M + ".16", "SeriesInstanceUID=" + M + ".16.1", "SOPInstanceUID",
          "InstanceNumber=1*", "PatientName"},
         0},
        {"-S",
         "IMAGE",
         {"StudyInstanceUID=" + M + ".16", "SeriesInstanceUID=" + M + ".16.1", "SOPInstanceUID",
          "InstanceNumber=11", "PatientName"},
         1},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> keys = {"QueryRetrieveLevel=" + c.level};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        const auto peer = PeerAnswers(c.root, keys);
        // The label joins all keys because many cases begin with the same one, so the first key
        // would not tell which case failed.
        std::string label;
        for (const std::string& k : keys)
            label += k + " ";
        EXPECT_EQ(peer.size(), c.expected) << label;
        // Values are compared here and not just the unique keys, so a name or description answered
        // in a changed spelling fails even if the right row was found.
        EXPECT_EQ(OurAnswers(keys), peer) << label;
    }
}

// A database filed before IDs, accession numbers and descriptions were kept as sent: it gets the
// table of IDs when opened, and its rows are answered with the cleaned values they hold and matched
// by them, as before.
TEST(NetworkAnswersOfOlderRows, CleanedValuesAreAnsweredAndMatchedAsBefore)
{
    // Uses an archive of its own because it alters the database by hand, and no DCMTK peer,
    // because the expected answers are written out below.
    Archive archive;
    const std::string path = archive.Dir().File("old.dcm");
    MakeDatasets(
        {{path, "name=DOE^JOHN", "id=AB/12:3^X", "accession=ACC/1:2^3", "description=CHEST/ABD:CT^1"}});
    CStringA report;
    ASSERT_TRUE(FileReceived(path, report)) << report.GetString();
    const std::string db = archive.Database();
    // Turns a freshly filed row into an older one. In the cleaned form the characters '/', ':' and
    // '^' are blanks, so ACC/1:2^3 becomes "ACC 1 2 3". The PATIENT row is left alone, and the
    // cases below expect it to answer with the cleaned ID.
    Query(db, "DROP TABLE PATIENT_ID_AS_SENT; UPDATE STUDY SET ACCESSION_NUMBER = 'ACC 1 2 3', "
              "STUDY_DESCRIPTION = 'CHEST ABD CT 1';");
    // Confirms that the table is really gone before the database is opened; otherwise the check
    // after opening would prove nothing.
    ASSERT_EQ(QueryOne(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'PATIENT_ID_AS_SENT'"), "0");
    NSSQLServer server;
    // Opening is the step under test here and has to come after the DROP, since it is what creates
    // the table again.
    ASSERT_TRUE(server.Open(db.c_str(), ""));
    EXPECT_EQ(QueryOne(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'PATIENT_ID_AS_SENT'"), "1");

    // Local to this test and hides the Case of the other suites: it has no root and no count, but
    // the full text of the answers. Its keys do include the level, as their first entry.
    struct Case
    {
        std::vector<std::string> keys;
        std::vector<std::string> answers; // per answer, the values of the keys after the level
    };
    const std::vector<Case> cases = {
        {{"QueryRetrieveLevel=PATIENT", "PatientID"}, {"AB 12 3 X"}},
        {{"QueryRetrieveLevel=PATIENT", "PatientID=AB 12 3 X"}, {"AB 12 3 X"}},
        {{"QueryRetrieveLevel=PATIENT", "PatientID=AB*"}, {"AB 12 3 X"}},
        {{"QueryRetrieveLevel=STUDY", "AccessionNumber", "StudyDescription"}, {"ACC 1 2 3|CHEST ABD CT 1"}},
        {{"QueryRetrieveLevel=STUDY", "AccessionNumber=ACC 1 2 3", "StudyDescription=CHEST*"},
         {"ACC 1 2 3|CHEST ABD CT 1"}},
    };
    for (const Case& c : cases)
    {
        MCNetFieldArray identifier = Identifier(c.keys);
        std::vector<MCNetFieldArray> answers;
        server.SearchDatabase(identifier, answers, nullptr);
        std::vector<std::string> got;
        for (const MCNetFieldArray& answer : answers)
        {
            std::string line;
            // Starts at 1 to pass over the level. The values are joined with '|' from the second
            // on, giving "ACC 1 2 3|CHEST ABD CT 1" for the study cases.
            for (size_t i = 1; i < c.keys.size(); ++i)
            {
                const std::string keyword = c.keys[i].substr(0, c.keys[i].find('='));
                for (const Key& k : kKeys)
                    if (keyword == k.keyword)
                        line += (i > 1 ? "|" : "") + Trim(answer.GetText(k.group, k.element).GetString());
            }
            got.push_back(line);
        }
        // Compares whole vectors, so an extra or repeated answer fails as well as a wrong value.
        EXPECT_EQ(got, c.answers) << c.keys[1];
    }
}
