// Lists of UIDs of every length a peer may send, matched by the node's C-FIND, C-MOVE and C-GET at
// each level as dcmqrscp matches them on the same files; identifiers the node cannot use are
// answered with a failure, never with an empty success.
#include "ProviderTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using testsupport::TempDir;

namespace
{
constexpr const char* kRoot = "1.2.826.0.1.3680043.2.1125.61";

std::string StudyUID(int s)
{
    return std::string(kRoot) + "." + std::to_string(s);
}
std::string SeriesUID(int s, int r)
{
    return StudyUID(s) + "." + std::to_string(r);
}
// The numbers nest, so a UID tells where its object belongs: SopUID(1, 2, 3) is the root followed
// by .1.2.3, image 3 of series 2 of study 1.
std::string SopUID(int s, int r, int i)
{
    return SeriesUID(s, r) + "." + std::to_string(i);
}

// Three studies of one patient, two series each, three images each.
std::vector<std::string> MakeStudies(const TempDir& dir)
{
    // The files are named by SOP Instance UID inside `dir`, so the returned paths hold only as
    // long as that folder does. All 18 specs (3 x 2 x 3) are gathered first and made in one call.
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> files;
    for (int s = 1; s <= 3; ++s)
        for (int r = 1; r <= 2; ++r)
            for (int i = 1; i <= 3; ++i)
            {
                const std::string path = dir.File(SopUID(s, r, i) + ".dcm");
                files.push_back(path);
                specs.push_back({path, "name=Uid^Lists", "id=UL1", "study=" + StudyUID(s),
                                 "series=" + SeriesUID(s, r), "sop=" + SopUID(s, r, i),
                                 "number=" + std::to_string(i), "rows=4", "columns=4"});
            }
    dbtest::MakeDatasets(specs);
    return files;
}

// A list of `count` UIDs holding the real ones spread among UIDs nothing has, 61 bytes each: ten
// make a list of more than 512 bytes.
std::string UIDList(const std::vector<std::string>& real, size_t count)
{
    // The fillers sit under .999, which no study uses, and their counter keeps six digits, so each
    // has the same length. When `count` is no larger than the number of real UIDs, no filler is
    // added and the list is just the real ones.
    std::vector<std::string> uids;
    for (size_t k = 0; uids.size() + real.size() < count; ++k)
        uids.push_back(std::string(kRoot) + ".999." + std::to_string(100000 + k) + ".1.2.3.4.5.6.7.8.9.10");
    // Each real UID goes in at an even fraction of the list as it has grown so far. With 3 real
    // ones and count 10 there are 7 fillers, and the places are 7*1/4 = 1, 8*2/4 = 4 and 9*3/4 =
    // 6. None is first or last, so a matcher that reads only the ends of the list, or stops early,
    // loses answers.
    for (size_t k = 0; k < real.size(); ++k)
        uids.insert(uids.begin() + (long)(uids.size() * (k + 1) / (real.size() + 1)), real[k]);
    std::string list;
    for (const std::string& uid : uids)
        list += (list.empty() ? "" : "\\") + uid;
    return list;
}

// One query level with its expected result. `answers` counts the entities matched at that level
// and `objects` the images beneath them, so the two differ above IMAGE level. Neither has to equal
// the size of `real`, because the upper keys may exclude some of those UIDs.
struct Level
{
    const char* name;
    std::vector<std::string> upperKeys; // the unique keys of the levels above
    const char* keyword;                // the list's key
    std::vector<std::string> real;      // the UIDs of the list that name stored objects
    const char* answerTag;              // the tag of the key in findscu's output
    size_t answers, objects;            // what a find answers and a retrieve sends
};

// The counts follow from 3 studies of 2 series of 3 images. STUDY names all three: 3 answers, 3 x
// 2 x 3 = 18 objects. SERIES is held to study 1, so SeriesUID(2, 1) drops out: 2 answers, 2 x 3 =
// 6 objects. IMAGE is held to series 2 of study 1, so SopUID(1, 1, 2) drops out and 2 remain. A
// change to MakeStudies must be carried over here.
std::vector<Level> Levels()
{
    // At SERIES and IMAGE level a UID of another study's series or another series' image is named
    // too: the upper keys narrow it away.
    return {{"STUDY", {}, "StudyInstanceUID", {StudyUID(1), StudyUID(2), StudyUID(3)}, "(0020,000d)", 3, 18},
            {"SERIES",
             {"StudyInstanceUID=" + StudyUID(1)},
             "SeriesInstanceUID",
             {SeriesUID(1, 1), SeriesUID(1, 2), SeriesUID(2, 1)},
             "(0020,000e)",
             2,
             6},
            {"IMAGE",
             {"StudyInstanceUID=" + StudyUID(1), "SeriesInstanceUID=" + SeriesUID(1, 2)},
             "SOPInstanceUID",
             {SopUID(1, 2, 1), SopUID(1, 2, 3), SopUID(1, 1, 2)},
             "(0008,0018)",
             2,
             2}};
}

std::vector<std::string> Keys(const Level& level, const std::string& list)
{
    std::vector<std::string> keys = {std::string("QueryRetrieveLevel=") + level.name};
    keys.insert(keys.end(), level.upperKeys.begin(), level.upperKeys.end());
    keys.push_back(std::string(level.keyword) + "=" + list);
    return keys;
}

// Takes argv by value and appends, so the caller passes the program and its options first and adds
// host and port after the call.
std::vector<std::string> WithKeys(std::vector<std::string> argv, const std::vector<std::string>& keys)
{
    for (const std::string& k : keys)
        argv.insert(argv.end(), {"-k", k});
    return argv;
}

// The values of `tag` in findscu's pending answers.
std::multiset<std::string> Found(const std::string& calledTitle, int port, const std::vector<std::string>& keys,
                                 const char* tag, testsupport::CommandResult* run = nullptr)
{
    // Verbose output is needed, since the answers are read from the text findscu prints. The
    // result is a multiset so that an entity answered twice shows up as a difference instead of
    // collapsing into one.
    auto argv = WithKeys({"findscu", "-v", "-S", "-aet", "FINDER", "-aec", calledTitle}, keys);
    argv.insert(argv.end(), {"127.0.0.1", std::to_string(port)});
    const auto result = Tool(argv);
    if (run) *run = result;
    std::multiset<std::string> values;
    std::istringstream lines(result.out + result.err);
    // The answers only, not the request findscu prints first.
    bool answers = false;
    for (std::string line; std::getline(lines, line);)
    {
        // The flag stays set once the first response is seen. The request printed before it
        // carries the same tag with the whole UID list in brackets, and would otherwise count as
        // an answer.
        answers = answers || line.find("Find Response") != std::string::npos;
        if (!answers || line.find(tag) == std::string::npos) continue;
        // A line of the tag without a bracketed value is skipped, so an empty key in an answer
        // adds nothing to the set.
        const size_t from = line.find('['), to = line.rfind(']');
        if (from == std::string::npos || to == std::string::npos || to < from) continue;
        std::string value = line.substr(from + 1, to - from - 1);
        // DICOM pads values to even length, a UID with a null and text with a space. The study
        // UIDs here have 31 characters, so the padding has to go before values are compared.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
            value.pop_back();
        values.insert(value);
    }
    return values;
}

size_t FilesIn(const std::string& dir)
{
    return testsupport::ListFiles(dir, true).size();
}
} // namespace

TEST(UIDLists, AnyNumberOfUIDsMatchesAsTheArchiveMatchesThemInFindMoveAndGet)
{
    Node node;
    TempDir sources;
    const auto files = MakeStudies(sources);
    // Chosen before storescp runs, because the server list and the peer must agree on the same
    // port.
    const int destinationPort = nettest::FreePort();
    usertest::QRArchive archive(nettest::FreePort());
    ASSERT_TRUE(archive.ok);
    {
        std::vector<std::string> store = {"storescu", "-aec", kAETitle, "127.0.0.1", node.Port()};
        store.insert(store.end(), files.begin(), files.end());
        const auto stored = Tool(store);
        // Node and archive must hold the same 18 files, or comparing their answers further down
        // means nothing.
        ASSERT_EQ(stored.exitCode, 0) << stored.err;
        ASSERT_TRUE(archive.Fill(files));
    }
    node.Retire();
    // These are the calling titles the tools below use, plus DEST. A C-MOVE request names its
    // destination by title alone, so the node needs this entry to learn the host and port.
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1"), NodeEntry("GETSCU", "127.0.0.1"),
                       usertest::NodeEntry("MOVESCU", "127.0.0.1", nettest::FreePort()),
                       usertest::NodeEntry("DEST", "127.0.0.1", destinationPort)});
    TempDir moved;
    usertest::Peer destination;
    destination.port = destinationPort;
    ASSERT_TRUE(destination.Start({"storescp", "-aet", "DEST", "-od", moved.Path()}));

    // 9 and 10 lie on either side of 512 bytes: at STUDY level 6 x 61 + 3 x 31 + 8 separators =
    // 467, and 7 x 61 + 3 x 31 + 9 = 529. At 1000 the longest list, the IMAGE one, has 61921
    // bytes, still within the 16-bit length that explicit VR gives a UID element.
    for (const size_t count : {9, 10, 100, 1000})
        for (const Level& level : Levels())
        {
            const std::string list = UIDList(level.real, count);
            const auto keys = Keys(level, list);
            const std::string label =
                std::string(level.name) + ", " + std::to_string(count) + " UIDs, " + std::to_string(list.size()) + " bytes";

            // C-FIND: the node answers what the archive answers.
            const auto expected = Found("ARCHIVE", archive.peer.port, keys, level.answerTag);
            // The archive's answer is held to the table first; otherwise two empty results would
            // agree and pass.
            EXPECT_EQ(expected.size(), level.answers) << label;
            testsupport::CommandResult run;
            EXPECT_EQ(Found(kAETitle, node.PortNumber(), keys, level.answerTag, &run), expected)
                << label << "\n" << run.out << run.err;

            // C-MOVE sends every object the list names.
            std::filesystem::remove_all(moved.Path());
            // The same storescp serves all the rounds and keeps writing to this path, so the
            // folder has to be back before the move. Emptying it keeps the objects of an earlier
            // round out of this round's count.
            std::filesystem::create_directories(moved.Path());
            auto move = WithKeys({"movescu", "-S", "-aet", "MOVESCU", "-aec", kAETitle, "-aem", "DEST"}, keys);
            move.insert(move.end(), {"127.0.0.1", node.Port()});
            const auto movedRun = Tool(move);
            EXPECT_EQ(movedRun.exitCode, 0) << label << "\n" << movedRun.out << movedRun.err;
            EXPECT_EQ(FilesIn(moved.Path()), level.objects) << label << "\n" << movedRun.out << movedRun.err;

            // C-GET fetches them, as it does from the archive.
            for (const bool fromArchive : {false, true})
            {
                // Each fetch gets a folder of its own, so the node's files and the archive's are
                // counted apart.
                TempDir got;
                auto get = WithKeys({"getscu", "-S", "-aet", "GETSCU", "-aec", fromArchive ? "ARCHIVE" : kAETitle,
                                     "-od", got.Path()},
                                    keys);
                get.insert(get.end(), {"127.0.0.1", fromArchive ? std::to_string(archive.peer.port) : node.Port()});
                const auto gotRun = Tool(get);
                EXPECT_EQ(FilesIn(got.Path()), level.objects)
                    << label << (fromArchive ? " from the archive\n" : "\n") << gotRun.out << gotRun.err;
            }
        }
    node.Retire();
}

TEST(UIDLists, IdentifiersTheNodeCannotUseAreAnsweredWithAFailure)
{
    Node node;
    TempDir sources;
    const auto files = MakeStudies(sources);
    {
        std::vector<std::string> store = {"storescu", "-aec", kAETitle, "127.0.0.1", node.Port()};
        store.insert(store.end(), files.begin(), files.end());
        ASSERT_EQ(Tool(store).exitCode, 0);
    }
    // Takes out the record of the store, so that the Retire at the end returns the finds and
    // retrieves alone.
    node.Retire();
    const int destinationPort = nettest::FreePort();
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1"), NodeEntry("GETSCU", "127.0.0.1"),
                       usertest::NodeEntry("MOVESCU", "127.0.0.1", nettest::FreePort()),
                       usertest::NodeEntry("DEST", "127.0.0.1", destinationPort)});
    TempDir moved;
    usertest::Peer destination;
    destination.port = destinationPort;
    ASSERT_TRUE(destination.Start({"storescp", "-aet", "DEST", "-od", moved.Path()}));

    // DCMTK names 0xA900 so.
    const std::string failure = "DataSetDoesNotMatchSOPClass";
    const std::string longName(600, 'A');
    struct Case
    {
        const char* what;
        std::vector<std::string> keys;
    };
    // StudyInstanceUID is sent without a value, which asks for it in every answer, so a find that
    // wrongly matched would show the tag that Found looks for.
    const std::vector<Case> finds = {
        {"a name longer than any stored one", {"QueryRetrieveLevel=STUDY", "PatientName=" + longName, "StudyInstanceUID"}},
        {"an unknown level", {"QueryRetrieveLevel=FRAME", "StudyInstanceUID"}},
    };
    for (const Case& c : finds)
    {
        testsupport::CommandResult run;
        EXPECT_TRUE(Found(kAETitle, node.PortNumber(), c.keys, "(0020,000d)", &run).empty()) << c.what;
        // No answers alone would also fit a successful find that matched nothing; the status name
        // tells the two apart.
        EXPECT_NE((run.out + run.err).find(failure), std::string::npos) << c.what << "\n" << run.out << run.err;
    }
    // The first two leave out the unique key of their own level. Read as a wildcard, the SERIES
    // one would send the 6 images of study 1 and the IMAGE one the 3 of its series, so the empty
    // folders checked below count as much as the status.
    const std::vector<Case> retrieves = {
        {"a SERIES retrieve without series", {"QueryRetrieveLevel=SERIES", "StudyInstanceUID=" + StudyUID(1)}},
        {"an IMAGE retrieve without images",
         {"QueryRetrieveLevel=IMAGE", "StudyInstanceUID=" + StudyUID(1), "SeriesInstanceUID=" + SeriesUID(1, 1)}},
        {"a name longer than any stored one", {"QueryRetrieveLevel=PATIENT", "PatientID=" + longName}},
    };
    for (const Case& c : retrieves)
    {
        auto move = WithKeys({"movescu", "-S", "-aet", "MOVESCU", "-aec", kAETitle, "-aem", "DEST"}, c.keys);
        move.insert(move.end(), {"127.0.0.1", node.Port()});
        const auto moveRun = Tool(move);
        EXPECT_NE((moveRun.out + moveRun.err).find(failure), std::string::npos)
            << "C-MOVE, " << c.what << "\n" << moveRun.out << moveRun.err;
        TempDir got;
        auto get = WithKeys({"getscu", "-S", "-aet", "GETSCU", "-aec", kAETitle, "-od", got.Path()}, c.keys);
        get.insert(get.end(), {"127.0.0.1", node.Port()});
        const auto getRun = Tool(get);
        EXPECT_NE((getRun.out + getRun.err).find(failure), std::string::npos)
            << "C-GET, " << c.what << "\n" << getRun.out << getRun.err;
        EXPECT_EQ(FilesIn(got.Path()), 0u) << c.what;
    }
    // Checked once after all the moves, since none of them may have sent anything.
    EXPECT_EQ(FilesIn(moved.Path()), 0u);
    // Each failure is in the transcript with its reason.
    int refused = 0;
    // 2 finds, 3 moves and 3 gets make the 8 refusals; a case added to either table changes the
    // sum, by one for a find and by two for a retrieve.
    for (const MCServiceData& r : node.Retire())
        if (r.GetLogMessage().Find("identifier cannot be used") != -1) ++refused;
    EXPECT_EQ(refused, 8);
}
