// The query provider through findscu: related counts after a peer that died mid-association, and
// names and wildcard keys as a peer sends and reads them.
#include "MCNetCStoreSCU.h"
#include "ProviderTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <map>
#include <set>
#include <sstream>

using testsupport::TempDir;

namespace
{
constexpr const char* kCTStorage = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kStudy = "1.2.826.0.1.3680043.2.1125.91";

std::vector<uint8_t> StoreRequest(const std::vector<unsigned char>& dataSet, const std::string& sop,
                                  unsigned short messageID)
{
    MCNetCStoreSCU builder(16384);
    CStringA sopClass = kCTStorage, sopInstance = sop.c_str();
    MCNetFieldArray command;
    std::unique_ptr<MCNetData> message(
        builder.CreateCStoreRQ(1, sopClass, sopInstance, const_cast<unsigned char*>(dataSet.data()),
                               (unsigned long)dataSet.size(), true, true, messageID, 0, command));
    return std::vector<uint8_t>(message->GetData(), message->GetData() + message->GetDataSize());
}

// findscu's answers to the provider at port: per answer, the values of the tags asked for,
// "(gggg,eeee)=value".
std::multiset<std::string> FindAnswersAt(const std::string& port, const char* calledAETitle,
                                         const char* model, const std::vector<std::string>& keys,
                                         const std::vector<std::string>& tags)
{
    std::vector<std::string> argv = {"findscu", model, "-aet", "FINDER", "-aec", calledAETitle};
    for (const std::string& k : keys)
        argv.insert(argv.end(), {"-k", k});
    argv.insert(argv.end(), {"127.0.0.1", port});
    const auto run = Tool(argv);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    std::multiset<std::string> answers;
    std::map<std::string, std::string> current;
    bool open = false;
    auto flush = [&]
    {
        if (!open) return;
        std::string line;
        for (const std::string& tag : tags)
            line += tag + "=" + (current.count(tag) ? current[tag] : "<absent>") + " ";
        answers.insert(line);
        current.clear();
    };
    std::istringstream lines(run.out + run.err);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("Find Response:") != std::string::npos)
        {
            flush();
            open = line.find("Pending") != std::string::npos;
            continue;
        }
        for (const std::string& tag : tags)
        {
            const size_t at = line.find(tag);
            if (!open || at == std::string::npos) continue;
            const size_t from = line.find('[', at), to = line.rfind(']');
            std::string value = from == std::string::npos || to == std::string::npos
                                    ? ""
                                    : line.substr(from + 1, to - from - 1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
                value.pop_back();
            current[tag] = value;
        }
    }
    flush();
    return answers;
}

std::multiset<std::string> FindAnswers(const Node& node, const char* model,
                                       const std::vector<std::string>& keys,
                                       const std::vector<std::string>& tags)
{
    return FindAnswersAt(node.Port(), kAETitle, model, keys, tags);
}

// The files sent to the node with storescu, with `nodeOnly` after them, and the files alone to the
// archive; the node's finished services retired. Call it in ASSERT_NO_FATAL_FAILURE.
void StoreInNodeAndArchive(Node& node, usertest::QRArchive& archive, const std::vector<std::string>& files,
                           const std::vector<std::string>& nodeOnly = {})
{
    std::vector<std::string> store = {"storescu", "-aec", kAETitle, "127.0.0.1", node.Port()};
    store.insert(store.end(), files.begin(), files.end());
    store.insert(store.end(), nodeOnly.begin(), nodeOnly.end());
    const auto stored = Tool(store);
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    ASSERT_TRUE(archive.Fill(files));
    node.Retire();
}

// A find of the keys in the model (-P, -S), with the number of matches dcmqrscp answers on the same files.
struct FindCase
{
    const char* model;
    std::vector<std::string> keys;
    size_t expected;
};

// Each find made of the archive and of the node: the archive answers the matches the case expects,
// and the node answers exactly what the archive does, for the tags given.
void ExpectTheNodeAnswersAsTheArchive(const Node& node, const usertest::QRArchive& archive,
                                      const std::vector<FindCase>& cases,
                                      const std::vector<std::string>& tags)
{
    for (const FindCase& c : cases)
    {
        std::string label;
        for (const std::string& k : c.keys)
            label += k + " ";
        const auto expected =
            FindAnswersAt(std::to_string(archive.peer.port), "ARCHIVE", c.model, c.keys, tags);
        EXPECT_EQ(expected.size(), c.expected) << label;
        EXPECT_EQ(FindAnswers(node, c.model, c.keys, tags), expected) << label;
    }
}
} // namespace

TEST(QueryProvider, RelatedCountsFollowTheRowsAfterAPeerDiedMidAssociation)
{
    Node node;
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1")});
    TempDir dir;
    std::vector<std::vector<std::string>> specs;
    for (int i = 0; i < 6; ++i)
        specs.push_back({dir.File("f" + std::to_string(i) + ".dcm"), "name=Count^Rows", "id=CR1",
                         std::string("study=") + kStudy, "series=1.2.826.0.1.3.9" + std::to_string(i % 2),
                         "sop=1.2.826.0.1.3.9.1." + std::to_string(i), "number=" + std::to_string(i + 1)});
    dbtest::MakeDatasets(specs);
    {
        // Five objects are stored and answered; the sixth is cut off as the peer goes away without
        // releasing the association.
        RawPeer peer(node.PortNumber());
        ASSERT_EQ(peer.Associate({Context(1, kCTStorage)}), 0x02);
        for (int i = 0; i < 6; ++i)
        {
            dbtest::Received received;
            ASSERT_TRUE(dbtest::ReadReceived(dir.File("f" + std::to_string(i) + ".dcm"), received));
            const auto request = StoreRequest(received.bytes, "1.2.826.0.1.3.9.1." + std::to_string(i),
                                              (unsigned short)(i + 1));
            if (i == 5)
            {
                ASSERT_TRUE(peer.Send(request.data(), request.size() / 2));
                break;
            }
            ASSERT_TRUE(peer.Send(request));
            ASSERT_TRUE(peer.Receive());
            ASSERT_EQ(peer.Status(), 0x0000);
        }
    }
    node.Retire();
    const std::string db = node.Archive().Database();
    ASSERT_EQ(dbtest::QueryOne(db, "SELECT COUNT(*) FROM IMAGE"), "5");

    // The modalities, too, are those of the series filed, and a study is found by them.
    EXPECT_EQ(FindAnswers(node, "-S",
                          {"QueryRetrieveLevel=STUDY", "StudyInstanceUID", "ModalitiesInStudy=CT",
                           "NumberOfStudyRelatedInstances", "NumberOfStudyRelatedSeries"},
                          {"(0020,000d)", "(0008,0061)", "(0020,1208)", "(0020,1206)"}),
              (std::multiset<std::string>{std::string("(0020,000d)=") + kStudy +
                                          " (0008,0061)=CT (0020,1208)=5 (0020,1206)=2 "}));
    EXPECT_EQ(FindAnswers(node, "-S",
                          {"QueryRetrieveLevel=SERIES", std::string("StudyInstanceUID=") + kStudy,
                           "SeriesInstanceUID", "NumberOfSeriesRelatedInstances"},
                          {"(0020,000e)", "(0020,1209)"}),
              (std::multiset<std::string>{"(0020,000e)=1.2.826.0.1.3.90 (0020,1209)=3 ",
                                          "(0020,000e)=1.2.826.0.1.3.91 (0020,1209)=2 "}));
    EXPECT_EQ(FindAnswers(node, "-P",
                          {"QueryRetrieveLevel=PATIENT", "PatientID=CR1", "NumberOfPatientRelatedStudies",
                           "NumberOfPatientRelatedSeries", "NumberOfPatientRelatedInstances"},
                          {"(0020,1200)", "(0020,1202)", "(0020,1204)"}),
              (std::multiset<std::string>{"(0020,1200)=1 (0020,1202)=2 (0020,1204)=5 "}));
}

TEST(QueryProvider, NamesComeBackAsSentAndKeysMatchWholeValues)
{
    Node node;
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1")});
    TempDir dir;
    dbtest::MakeDatasets({{dir.File("a.dcm"), "name=DOE^JOHN", "id=123", "accession=A200"},
                          {dir.File("b.dcm"), "name=DOE^JANE^M", "id=1234", "accession=A2001"},
                          {dir.File("c.dcm"), "name=SMITH^ANNA", "id=X9", "accession=a200"}});
    const auto stored = Tool({"storescu", "-aec", kAETitle, "127.0.0.1", node.Port(), dir.File("a.dcm"),
                              dir.File("b.dcm"), dir.File("c.dcm")});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    node.Retire();

    const std::vector<std::string> tags = {"(0010,0010)", "(0010,0020)"};
    // The key asked with a value, and the other one empty.
    auto patients = [&](const std::string& key)
    {
        const std::string other = key.rfind("PatientID", 0) == 0 ? "PatientName" : "PatientID";
        return FindAnswers(node, "-P", {"QueryRetrieveLevel=PATIENT", key, other}, tags);
    };
    EXPECT_EQ(patients("PatientID=123"),
              (std::multiset<std::string>{"(0010,0010)=DOE^JOHN (0010,0020)=123 "}));
    EXPECT_EQ(patients("PatientName=D?E^J*"),
              (std::multiset<std::string>{"(0010,0010)=DOE^JOHN (0010,0020)=123 ",
                                          "(0010,0010)=DOE^JANE^M (0010,0020)=1234 "}));
    EXPECT_EQ(patients("PatientName=*ANNA"),
              (std::multiset<std::string>{"(0010,0010)=SMITH^ANNA (0010,0020)=X9 "}));
    EXPECT_TRUE(patients("PatientName=DOE").empty());
    EXPECT_EQ(FindAnswers(node, "-S", {"QueryRetrieveLevel=STUDY", "AccessionNumber=A200", "PatientID"},
                          {"(0008,0050)", "(0010,0020)"}),
              (std::multiset<std::string>{"(0008,0050)=A200 (0010,0020)=123 "}));
}

// IDs, accession numbers and descriptions holding "/", ":" and "^" are answered as they were sent and
// matched whole, as dcmqrscp answers and matches them on the same files: a value with blanks where
// another has those characters is another value.
TEST(QueryProvider, IDsAccessionNumbersAndDescriptionsComeBackAsSentAndMatchAsDcmqrscpMatches)
{
    Node node;
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1")});
    usertest::QRArchive archive(104);
    ASSERT_TRUE(archive.ok);
    TempDir dir;
    const std::string study = std::string(kStudy) + ".7";
    dbtest::MakeDatasets({{dir.File("a.dcm"), "name=DOE^JOHN", "id=AB/12:3^X", "accession=ACC/1:2^3",
                           "description=CHEST/ABD:CT^1", "seriesdescription=AX/T1:POST^C", "study=" + study},
                          {dir.File("b.dcm"), "name=ROE^JANE", "id=AB/12", "accession=ACC/1",
                           "description=CHEST", "seriesdescription=COR"},
                          {dir.File("c.dcm"), "name=POE^EDGAR", "id=AB 12", "accession=ACC 1",
                           "description=CHEST ABD", "seriesdescription=SAG"}});
    const std::vector<std::string> files = {dir.File("a.dcm"), dir.File("b.dcm"), dir.File("c.dcm")};
    ASSERT_NO_FATAL_FAILURE(StoreInNodeAndArchive(node, archive, files));

    const std::vector<FindCase> cases = {
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=AB/12:3^X", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=AB/12", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=AB 12", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=AB 12 3 X", "PatientName"}, 0},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=AB/*", "PatientName"}, 2},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=*:3^X", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID", "PatientName"}, 3},
        {"-S", {"QueryRetrieveLevel=STUDY", "AccessionNumber=ACC/1:2^3", "PatientID"}, 1},
        {"-S", {"QueryRetrieveLevel=STUDY", "AccessionNumber=ACC/1", "PatientID"}, 1},
        {"-S", {"QueryRetrieveLevel=STUDY", "AccessionNumber=ACC?1", "PatientID"}, 2},
        {"-S", {"QueryRetrieveLevel=STUDY", "StudyDescription=CHEST/ABD:CT^1", "AccessionNumber"}, 1},
        {"-S", {"QueryRetrieveLevel=STUDY", "StudyDescription=*ABD*", "AccessionNumber"}, 2},
        {"-S", {"QueryRetrieveLevel=STUDY", "StudyDescription=CHEST ABD CT 1", "AccessionNumber"}, 0},
        {"-S", {"QueryRetrieveLevel=STUDY", "StudyDescription", "AccessionNumber", "PatientID"}, 3},
    };
    const std::vector<std::string> tags = {"(0010,0010)", "(0010,0020)", "(0008,0050)", "(0008,1030)"};
    ExpectTheNodeAnswersAsTheArchive(node, archive, cases, tags);

    // The series description as the file has it, read by pydicom.
    const std::string description = dbtest::Python(
        "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).SeriesDescription)\n", {files[0]});
    EXPECT_EQ(
        FindAnswers(node, "-S",
                    {"QueryRetrieveLevel=SERIES", "StudyInstanceUID=" + study, "SeriesInstanceUID",
                     "SeriesDescription"},
                    {"(0008,103e)"}),
        (std::multiset<std::string>{"(0008,103e)=" + description.substr(0, description.find('\n')) + " "}));
}

namespace
{
// dcmdump's lines of a file's data set, every element in full, the meta group left out.
std::vector<std::string> FullDataSetDump(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream text(Tool({"dcmdump", "-q", "--print-all", path}).out);
    for (std::string line; std::getline(text, line);)
        if (line.find('(') != std::string::npos && line.find("(0002,") == std::string::npos)
            lines.push_back(line);
    return lines;
}
} // namespace

// Two patients of one name whose IDs differ only in "/", ":" or "^" against a blank are two patients:
// each gets its row, its folder and its studies, a patient sent again finds its own row, and findscu
// gets them apart at patient and study level as dcmqrscp answers on the same files. Two such patients
// whose objects even share their UIDs keep a file each, as it was sent.
TEST(QueryProvider, PatientsWhoseIDsDifferOnlyInBlankedCharactersStayApart)
{
    Node node;
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1")});
    usertest::QRArchive archive(104);
    ASSERT_TRUE(archive.ok);
    TempDir dir;
    const std::string root = std::string(kStudy) + ".84";
    struct Sent
    {
        const char *file, *name, *id, *study;
    };
    const std::vector<Sent> sent = {
        {"a.dcm", "DOE^JOHN", "12/34", ".1"}, {"b.dcm", "DOE^JOHN", "12 34", ".2"},
        {"c.dcm", "ROE^JANE", "A^B", ".3"},   {"d.dcm", "ROE^JANE", "A B", ".4"},
        {"e.dcm", "DOE^JOHN", "12/34", ".5"}, {"f.dcm", "DOE^JOHN", "12:34", ".6"},
    };
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> files;
    for (const Sent& s : sent)
    {
        files.push_back(dir.File(s.file));
        specs.push_back({files.back(), std::string("name=") + s.name, std::string("id=") + s.id,
                         "study=" + root + s.study, "series=" + root + s.study + ".1",
                         "sop=" + root + s.study + ".1.1"});
    }
    // The same UIDs under two patients of one cleaned name and ID: only our node gets these.
    for (const char* id : {"X:1", "X 1"})
        specs.push_back({dir.File(std::string("twin ") + id + ".dcm"), "name=POE^EDGAR",
                         std::string("id=") + id, "study=" + root + ".9", "series=" + root + ".9.1",
                         "sop=" + root + ".9.1.1"});
    dbtest::MakeDatasets(specs);
    ASSERT_NO_FATAL_FAILURE(
        StoreInNodeAndArchive(node, archive, files, {dir.File("twin X:1.dcm"), dir.File("twin X 1.dcm")}));

    const std::string db = node.Archive().Database();
    EXPECT_EQ(dbtest::Query(db,
                            "SELECT N.PATIENT_ID, P.PATIENT_NAME, group_concat(substr(S.STUDY_INSTANCE_UID, "
                            "-2), ' ') FROM PATIENT P JOIN PATIENT_ID_AS_SENT N USING (PATIENT_PRKEY) "
                            "JOIN STUDY S USING (PATIENT_PRKEY) GROUP BY P.PATIENT_PRKEY ORDER BY 1"),
              (std::vector<std::string>{"12 34|DOE JOHN|.2", "12/34|DOE JOHN|.1 .5", "12:34|DOE JOHN|.6",
                                        "A B|ROE JANE|.4", "A^B|ROE JANE|.3", "X 1|POE EDGAR|.9",
                                        "X:1|POE EDGAR|.9"}));
    // Each patient has a folder of its own, and each object is the file it was sent as.
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT COUNT(DISTINCT PATIENT_PATH) FROM PATIENT"), "7");
    auto storedFile = [&](const std::string& id, const std::string& sop)
    {
        return dbtest::QueryOne(db, "SELECT I.IMAGE_PATH_NAME FROM IMAGE I JOIN SERIES USING (SERIES_PRKEY) "
                                    "JOIN STUDY USING (STUDY_PRKEY) JOIN PATIENT_ID_AS_SENT N USING "
                                    "(PATIENT_PRKEY) WHERE N.PATIENT_ID = '" +
                                        id + "' AND I.SOP_INSTANCE_UID = '" + sop + "'");
    };
    for (const Sent& s : sent)
        EXPECT_EQ(FullDataSetDump(storedFile(s.id, root + s.study + ".1.1")),
                  FullDataSetDump(dir.File(s.file)))
            << s.file;
    for (const char* id : {"X:1", "X 1"})
        EXPECT_EQ(FullDataSetDump(storedFile(id, root + ".9.1.1")),
                  FullDataSetDump(dir.File(std::string("twin ") + id + ".dcm")))
            << id;

    const std::vector<FindCase> cases = {
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientName=DOE^JOHN", "PatientID"}, 3},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=12/34", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=12 34", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=A^B", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=A B", "PatientName"}, 1},
        {"-P", {"QueryRetrieveLevel=PATIENT", "PatientID=12?34", "PatientName"}, 3},
        {"-S", {"QueryRetrieveLevel=STUDY", "PatientID=12/34", "StudyInstanceUID"}, 2},
        {"-S", {"QueryRetrieveLevel=STUDY", "PatientID=12 34", "StudyInstanceUID"}, 1},
        {"-S", {"QueryRetrieveLevel=STUDY", "PatientName=ROE^JANE", "PatientID", "StudyInstanceUID"}, 2},
    };
    const std::vector<std::string> tags = {"(0010,0010)", "(0010,0020)", "(0020,000d)"};
    ExpectTheNodeAnswersAsTheArchive(node, archive, cases, tags);
    // A retrieve of one of them brings that patient's objects only.
    for (const auto& [id, sops] : std::vector<std::pair<std::string, std::set<std::string>>>{
             {"12/34", {root + ".1.1.1", root + ".5.1.1"}},
             {"12 34", {root + ".2.1.1"}},
             {"X:1", {root + ".9.1.1"}}})
    {
        TempDir out;
        const auto got =
            Tool({"getscu", "-P", "-aet", "FINDER", "-aec", kAETitle, "-od", out.Path(), "-k",
                  "QueryRetrieveLevel=PATIENT", "-k", "PatientID=" + id, "127.0.0.1", node.Port()});
        EXPECT_EQ(got.exitCode, 0) << got.out << got.err;
        std::set<std::string> received;
        for (const std::string& file : testsupport::ListFiles(out.Path(), true))
            received.insert(dbtest::Python(
                "import sys, pydicom\nds = pydicom.dcmread(sys.argv[1])\nprint(ds.SOPInstanceUID, "
                "ds.PatientID, sep='|')\n",
                {file}));
        std::set<std::string> expected;
        for (const std::string& sop : sops)
            expected.insert(sop + "|" + id + "\n");
        EXPECT_EQ(received, expected) << id;
    }
    node.Retire();

    // The related counts, which dcmqrscp does not answer, are each patient's own.
    EXPECT_EQ(
        FindAnswers(node, "-P",
                    {"QueryRetrieveLevel=PATIENT", "PatientName=DOE^JOHN", "PatientID",
                     "NumberOfPatientRelatedStudies"},
                    {"(0010,0020)", "(0020,1200)"}),
        (std::multiset<std::string>{"(0010,0020)=12 34 (0020,1200)=1 ", "(0010,0020)=12/34 (0020,1200)=2 ",
                                    "(0010,0020)=12:34 (0020,1200)=1 "}));
}

// Study Time keys, single values and ranges open at either end, alone and with a Study Date range, match
// by the time's value as dcmqrscp matches them on the same files (partial and older colon-separated
// times among them, a study without time found only by a universal key); an image-level query gets
// the Accession Number and other upper-level values the study holds.
TEST(QueryProvider, TimeKeysAndUpperLevelValuesAnswerAsDcmqrscpAnswers)
{
    Node node;
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1")});
    // Upper-level keys below study level are answered by dcmqrscp only without its key checks.
    usertest::QRArchive archive(104, {"--no-check-find"});
    ASSERT_TRUE(archive.ok);
    TempDir dir;
    const std::string root = std::string(kStudy) + ".31";
    const std::vector<std::string> times = {"",     "23",     "2300",   "230000.5", "225959.999",
                                            "0915", "120000", "235959", "10:15:30", "101530.25"};
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> files;
    int n = 0;
    for (const char* date : {"20240101", "20240102", "20240103"})
        for (const std::string& time : times)
        {
            ++n;
            files.push_back(dir.File("t" + std::to_string(n) + ".dcm"));
            const std::string study = root + "." + std::to_string(n);
            specs.push_back({files.back(), "name=TIME^" + std::to_string(n), "id=TM" + std::to_string(n),
                             "study=" + study, "series=" + study + ".1", "sop=" + study + ".1.1",
                             std::string("date=") + date, "accession=ACC" + std::to_string(n), "time=" + time,
                             "seriestime=" + time});
        }
    dbtest::MakeDatasets(specs);
    ASSERT_NO_FATAL_FAILURE(StoreInNodeAndArchive(node, archive, files));

    struct Case
    {
        std::vector<std::string> keys;
        size_t expected;
    };
    const std::string level = "QueryRetrieveLevel=STUDY";
    const std::vector<Case> cases = {
        {{level, "StudyTime=230000-"}, 12},
        {{level, "StudyTime=2300-"}, 12},
        {{level, "StudyTime=-2300"}, 21},
        {{level, "StudyTime=-230000"}, 21},
        {{level, "StudyTime=23"}, 6},
        {{level, "StudyTime=230000.5"}, 3},
        {{level, "StudyTime=101530"}, 3},
        {{level, "StudyTime=0915-2300"}, 21},
        {{level, "StudyTime=225959.999-230000.5"}, 12},
        {{level, "StudyTime"}, 30},
        {{level, "StudyDate=20240102-", "StudyTime=230000-"}, 8},
        {{level, "StudyDate=-20240102", "StudyTime=-1200"}, 8},
        {{level, "StudyDate=20240101-20240102", "StudyTime=0915-230000"}, 14},
        {{level, "StudyDate=20240103", "StudyTime=23"}, 2},
    };
    const std::vector<std::string> tags = {"(0020,000d)", "(0008,0020)", "(0008,0030)"};
    for (const Case& c : cases)
    {
        std::vector<std::string> keys = c.keys;
        // The values come back for every answer; a key already given is not asked again empty.
        for (const char* returned : {"StudyInstanceUID", "StudyDate", "StudyTime"})
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const std::string& k) { return k.rfind(returned, 0) == 0; }))
                keys.push_back(returned);
        std::string label;
        for (const std::string& k : c.keys)
            label += k + " ";
        const auto expected = FindAnswersAt(std::to_string(archive.peer.port), "ARCHIVE", "-S", keys, tags);
        EXPECT_EQ(expected.size(), c.expected) << label;
        EXPECT_EQ(FindAnswers(node, "-S", keys, tags), expected) << label;
    }

    // "*", which a time cannot hold, asks for no condition here as it does of a date key (dcmqrscp
    // matches it against nothing).
    EXPECT_EQ(FindAnswers(node, "-S", {level, "StudyTime=*", "StudyInstanceUID"}, {"(0020,000d)"}).size(),
              30u);

    // Below study level: the study's values come back filled, as dcmqrscp fills them.
    const std::string study = root + ".4";
    const std::vector<std::string> upper = {"(0008,0050)", "(0010,0010)", "(0010,0020)",
                                            "(0008,0020)", "(0020,000d)", "(0008,0018)"};
    const std::vector<std::string> imageKeys = {"QueryRetrieveLevel=IMAGE",
                                                "StudyInstanceUID=" + study,
                                                "SeriesInstanceUID=" + study + ".1",
                                                "SOPInstanceUID",
                                                "AccessionNumber",
                                                "PatientName",
                                                "PatientID",
                                                "StudyDate"};
    const auto images = FindAnswersAt(std::to_string(archive.peer.port), "ARCHIVE", "-S", imageKeys, upper);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(images.begin()->find("(0008,0050)=ACC4 "), std::string::npos) << *images.begin();
    EXPECT_EQ(FindAnswers(node, "-S", imageKeys, upper), images);
    const std::vector<std::string> seriesKeys = {"QueryRetrieveLevel=SERIES",
                                                 "StudyInstanceUID=" + study,
                                                 "SeriesInstanceUID",
                                                 "AccessionNumber",
                                                 "PatientName",
                                                 "PatientID",
                                                 "StudyDate"};
    const auto series = FindAnswersAt(std::to_string(archive.peer.port), "ARCHIVE", "-S", seriesKeys, upper);
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(FindAnswers(node, "-S", seriesKeys, upper), series);

    // Series Time matches by value too at series level (dcmqrscp does not take it as a key).
    auto seriesAt = [&](const std::string& time)
    {
        return FindAnswers(node, "-S",
                           {"QueryRetrieveLevel=SERIES", "StudyInstanceUID=" + root + ".5",
                            "SeriesInstanceUID", "SeriesTime=" + time},
                           {"(0020,000e)"})
            .size();
    };
    EXPECT_EQ(seriesAt("225959.999"), 1u);
    EXPECT_EQ(seriesAt("2300-"), 0u);
    EXPECT_EQ(seriesAt("-230000"), 1u);
    EXPECT_EQ(seriesAt("not a time"), 0u);
}

// A storescu killed in the middle of its store leaves the stored counts of every series and study it
// filed into equal to the rows, read from the database without restarting the node; and a later C-FIND
// answers the same counts.
TEST(QueryProvider, StoredCountsEqualTheRowsAfterTheSenderIsKilledMidStore)
{
    Node node;
    DNL_SetServerList({NodeEntry("FINDER", "127.0.0.1")});
    TempDir dir;
    const std::string study = std::string(kStudy) + ".52";
    std::vector<std::vector<std::string>> specs;
    std::vector<std::string> argv = {"storescu", "-aet",      "KILLED",   "-aec",
                                     kAETitle,   "127.0.0.1", node.Port()};
    for (int i = 0; i < 400; ++i)
    {
        argv.push_back(dir.File("k" + std::to_string(i) + ".dcm"));
        specs.push_back({argv.back(), "name=KILLED^PEER", "id=KP1", "study=" + study,
                         "series=" + study + "." + std::to_string(i % 2), "number=" + std::to_string(i + 1),
                         "rows=64", "columns=64"});
    }
    dbtest::MakeDatasets(specs);
    const std::string db = node.Archive().Database();
    const pid_t sender = nettest::Spawn(argv);
    // Killed once part of the study is filed, whatever the speed of the machine (before the node's first
    // filing there may be no table to count yet).
    for (int i = 0; i < 6000; ++i)
    {
        const std::string rows = dbtest::QueryOne(db, "SELECT COUNT(*) FROM IMAGE");
        if (!rows.empty() && std::isdigit((unsigned char)rows[0]) && std::stoi(rows) >= 20) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(sender, SIGKILL);
    nettest::Stop(sender);
    node.Retire();

    const std::string rows = dbtest::QueryOne(db, "SELECT COUNT(*) FROM IMAGE");
    ASSERT_GE(std::stoi(rows), 20);
    ASSERT_LT(std::stoi(rows), 400) << "the sender finished before it was killed";
    EXPECT_EQ(dbtest::Query(db,
                            "SELECT S.FILES_IN_SERIES = (SELECT COUNT(*) FROM IMAGE I WHERE I.SERIES_PRKEY = "
                            "S.SERIES_PRKEY) FROM SERIES S"),
              (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(dbtest::QueryOne(db, "SELECT FILES_IN_STUDY || ' ' || SERIES_IN_STUDY FROM STUDY"),
              rows + " 2");
    EXPECT_EQ(FindAnswers(
                  node, "-S",
                  {"QueryRetrieveLevel=STUDY", "StudyInstanceUID=" + study, "NumberOfStudyRelatedInstances"},
                  {"(0020,1208)"}),
              (std::multiset<std::string>{"(0020,1208)=" + rows + " "}));
}
