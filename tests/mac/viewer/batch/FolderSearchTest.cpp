// The folder searches without their windows: the wildcard and date tests, the element test, the
// criteria and the copy of found files, on fixture folders written with pydicom; the copies' DICOMDIR
// is read back with DCMTK.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "FolderSearch.h"
#include "MacTestSupport.h"
#include "SearchTestSupport.h"
#include "SearchResultCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// The listed files' paths relative to the folder, sorted (the walk keeps the file system's order).
QStringList Names(const SearchResults& results, const QString& folder)
{
    // Relative paths keep the subfolder in the name, so a file in sub/ cannot be mistaken for one
    // beside it.
    QStringList names;
    for (const auto& r : *results)
        names << QDir(folder).relativeFilePath(r->pathFile);
    names.sort();
    return names;
}

// A tool that fails is recorded as a failed check, but its output is still returned and the test
// goes on.
QString RunTool(const QString& program, const QStringList& args)
{
    const ProcessResult r = RunProcess(program, args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

} // namespace

TEST(FolderSearch, WildcardTable)
{
    struct Case
    {
        const char* pattern;
        const char* value;
        bool match;
    };
    // A star stands for any run of characters, an empty one included, and ? for exactly one. An
    // empty pattern asks for nothing and matches everything, whereas "?" and "*a" need at least
    // one character. For "*ab" on "aab" the star has to end up holding the first a: a matcher that
    // settles on the first a it meets finds another a where b should be and must try again one
    // place further.
    const Case cases[] = {
        {"*ab", "aab", true},   // the star gives back what the literal needs
        {"*3", "12345", false}, // the whole value must match, not only up to the last literal
        {"*45", "12345", true},
        {"*23", "12345", false},
        {"*est", "Chest", true}, // letter case does not count, in any position
        {"Ch*", "CHEST", true},
        {"ch*", "Chest CT", true},
        {"10?1", "1001", true},
        {"10?1", "1011", true},
        {"10?1", "10011", false},
        {"12*", "12345", true},
        {"12*", "0123", false},
        {"12?4", "1234", true},
        {"12?4", "12345", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*a*", "banana", true},
        {"**x", "x", true},
        {"*", "", true},
        {"", "anything", true},
        {"?", "", false},
        {"*a", "", false},
        {"Doe ", "Doe", false},
        {"MÜLLER*", "müller^hans", true},
        {"Doe^Jane", "Doe^Jane", true},
    };
    // Both texts are decoded as UTF-8: read as Latin-1, Ü would become two characters and its
    // lower case form would no longer match.
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)), c.match)
            << c.pattern << " / " << c.value;
}

TEST(FolderSearch, DateRangeTable)
{
    struct Case
    {
        const char* first;
        const char* last;
        const char* date;
        bool inRange;
    };
    // Both ends belong to the range, and the separators - . / are dropped before comparing. A
    // bound with too few digits, such as "2023", matches nothing instead of meaning the whole
    // year, and a seven-digit date fails even without bounds. Dates are not checked against the
    // calendar: 20231301 simply comes after 20231299.
    const Case cases[] = {
        {"2023-01-01", "2023-12-31", "20230101", true},
        {"2023-01-01", "2023-12-31", "20231231", true},
        {"2023-01-01", "2023-12-31", "20221231", false},
        {"2023-01-01", "2023-12-31", "20240101", false},
        {"2023.01.31", "2023/01/31", "2023-01-31", true},
        {"2023", "", "20230101", false},
        {"", "2022-12-31", "19991231", true},
        {"", "2022-12-31", "20230101", false},
        {"20230601", "", "20230601", true},
        {"20230601", "", "20230531", false},
        {"", "", "20230101", true},
        {"", "", "2023011", false},
        {"20231301", "", "20231299", false},
        {"20231299", "", "20231301", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            DateInRange(QString::fromUtf8(c.first), QString::fromUtf8(c.last), QString::fromUtf8(c.date)),
            c.inRange)
            << c.first << " .. " << c.last << " / " << c.date;
}

TEST(FolderSearch, TagNumbers)
{
    // The text is read as hexadecimal, as tags are written: "1030" is 0x1030, not one thousand and
    // thirty. Leading blanks are passed over.
    unsigned short n = 0;
    EXPECT_TRUE(ParseTagNumber(QStringLiteral("8"), n));
    EXPECT_EQ(n, 0x0008);
    EXPECT_TRUE(ParseTagNumber(QStringLiteral(" 1030"), n));
    EXPECT_EQ(n, 0x1030);
    EXPECT_TRUE(ParseTagNumber(QStringLiteral("7fe0"), n));
    EXPECT_EQ(n, 0x7FE0);
    EXPECT_TRUE(ParseTagNumber(QStringLiteral("123456"), n)); // four digits at most
    EXPECT_EQ(n, 0x1234);
    EXPECT_FALSE(ParseTagNumber(QStringLiteral("zz"), n));
    EXPECT_FALSE(ParseTagNumber(QString(), n));
}

// A folder with a subfolder, the names the walk passes over and a file that is not DICOM.
class SearchFolder : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Each text is a path and then the elements to set, where a leading minus leaves the
        // element out. d2022 and d2024 lie one day outside the year 2023. image.PNG and DICOMDIR
        // have dates inside it, so nothing but their names can keep them off the lists.
        WriteSearchFiles(dir.path(), {
                                   "d2022.dcm|StudyDate=20221231|PatientID=1299|StudyID=1001",
                                   "d2023a.dcm|StudyDate=20230101|PatientID=12345|StudyID=1011",
                                   "d2023b|StudyDate=20231231|PatientID=0123|StudyID=10011",
                                   "sub/d2023c.dcm|StudyDate=2023-06-15|StudyID=",
                                   "sub/.hidden/d2023d.dcm|StudyDate=20230301",
                                   "d2024.dcm|StudyDate=20240101|-StudyID",
                                   "nodate.dcm|-StudyDate|PatientName=Müller^Hans",
                                   "shortdate.dcm|StudyDate=2023011",
                                   "image.PNG|StudyDate=20230505",
                                   "DICOMDIR|StudyDate=20230505",
                               });
        // Without an extension the name gives no reason to pass this file over; the search has to
        // open it and find that it is not DICOM.
        QFile text(dir.filePath(QStringLiteral("notes")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a DICOM file");
    }
    QTemporaryDir dir;
};

TEST_F(SearchFolder, FileSearchByDateRangeListsTheExpectedFiles)
{
    SearchCriteria criteria;
    criteria.studyDateFrom = QStringLiteral("2023-01-01");
    criteria.studyDateTo = QStringLiteral("2023-12-31");
    // The hidden folder is walked like any other, and the date stored as 2023-06-15 matches in
    // spite of its dashes. shortdate.dcm and nodate.dcm drop out, because a bound has been set and
    // they have no full date.
    EXPECT_EQ(Names(SearchForFiles(dir.path(), true, criteria), dir.path()),
              (QStringList{"d2023a.dcm", "d2023b", "sub/.hidden/d2023d.dcm", "sub/d2023c.dcm"}));
    // Without subfolders only the files directly in the folder count.
    EXPECT_EQ(Names(SearchForFiles(dir.path(), false, criteria), dir.path()),
              (QStringList{"d2023a.dcm", "d2023b"}));

    criteria = {};
    criteria.studyDateTo = QStringLiteral("2022-12-31");
    // An open start does not let in a file without a date: nodate.dcm stays off the list.
    EXPECT_EQ(Names(SearchForFiles(dir.path(), false, criteria), dir.path()), QStringList{"d2022.dcm"});
    criteria.studyDateTo.clear();
    criteria.studyDateFrom = QStringLiteral("2023"); // too few digits: nothing matches
    EXPECT_TRUE(SearchForFiles(dir.path(), true, criteria)->empty());
}

TEST_F(SearchFolder, FileSearchCriteria)
{
    // These are the readable files directly in the folder. nodate.dcm and shortdate.dcm are among
    // them although DateInRange refuses a short date even without bounds, so a search with both
    // bounds empty must leave the date test out altogether.
    const QStringList everyFile{"d2022.dcm", "d2023a.dcm", "d2023b",
                                "d2024.dcm", "nodate.dcm", "shortdate.dcm"};
    SearchCriteria criteria;
    EXPECT_EQ(Names(SearchForFiles(dir.path(), false, criteria), dir.path()), everyFile);
    // A lone wildcard asks for nothing: a file without the element is listed too.
    criteria.studyID = QStringLiteral("?");
    // d2024.dcm has no StudyID, and "?" alone would refuse an empty value, as the wildcard table
    // shows. It is listed because such a criterion is dropped before matching.
    criteria.patientName = QStringLiteral("*");
    EXPECT_EQ(Names(SearchForFiles(dir.path(), false, criteria), dir.path()), everyFile);

    criteria = {};
    // 1299 and 12345 begin with 12. 0123 contains it further on, which is not enough.
    criteria.patientID = QStringLiteral("12*");
    EXPECT_EQ(Names(SearchForFiles(dir.path(), false, criteria), dir.path()),
              (QStringList{"d2022.dcm", "d2023a.dcm"}));
    // Four characters are needed: 1299 ends in the wrong digit and 12345 is one too long.
    criteria.patientID = QStringLiteral("12?4");
    EXPECT_TRUE(SearchForFiles(dir.path(), false, criteria)->empty());
    criteria = {};
    // 1001 and 1011 match, while 10011 has one character too many for a single ?.
    criteria.studyID = QStringLiteral("10?1");
    EXPECT_EQ(Names(SearchForFiles(dir.path(), false, criteria), dir.path()),
              (QStringList{"d2022.dcm", "d2023a.dcm"}));
    criteria = {};
    // Lower case against the stored capital M, with an umlaut, so the value must be decoded before
    // letter case is ignored.
    criteria.patientName = QStringLiteral("müller*");
    const SearchResults found = SearchForFiles(dir.path(), false, criteria);
    ASSERT_EQ(found->size(), 1u);
    // The record's texts are decoded with the file's character set.
    EXPECT_EQ(found->front()->patientName, QStringLiteral("Müller^Hans"));
    // An element that the file lacks gives an empty text in the record, not an error.
    EXPECT_EQ(found->front()->studyDate, QString());
    EXPECT_EQ(found->front()->modality, QStringLiteral("CT"));
    EXPECT_EQ(found->front()->frames, 1);
    // A search by criteria asks for no particular element, so the column for its value stays
    // empty.
    EXPECT_EQ(found->front()->tagValue, QString());
}

TEST(FolderSearchFiles, PhysicianIsThePerformingOneAndBlanksOfTheCriterionCount)
{
    QTemporaryDir dir;
    // The same name stands in two different elements, so a search that looked at the referring
    // physician would list the wrong file or both.
    WriteSearchFiles(dir.path(), {"performing.dcm|PerformingPhysicianName=Smith^Ann|NumberOfFrames=3",
                            "referring.dcm|ReferringPhysicianName=Smith^Ann"});
    SearchCriteria criteria;
    criteria.physicianName = QStringLiteral("smith*");
    const SearchResults found = SearchForFiles(dir.path(), false, criteria);
    EXPECT_EQ(Names(found, dir.path()), QStringList{"performing.dcm"});
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front()->frames, 3);

    criteria = {};
    // Neither file sets a patient name, so both have the one the fixture writes by default.
    criteria.patientName = QStringLiteral("Doe^Jane");
    EXPECT_EQ(SearchForFiles(dir.path(), false, criteria)->size(), 2u);
    criteria.patientName = QStringLiteral("Doe^Jane "); // the value is trimmed, the criterion is not
    EXPECT_TRUE(SearchForFiles(dir.path(), false, criteria)->empty());
}

TEST_F(SearchFolder, CancelStopsTheWalkWithWhatWasFound)
{
    int asked = 0, read = 0;
    SearchHooks hooks;
    // The hooks hold references to the counters above, which must outlive the search.
    hooks.fileRead = [&](const QString&) { ++read; };
    // Cancel is pressed while the second file is read.
    hooks.canceled = [&] { return ++asked > 0 && read >= 2; };
    const SearchResults found = SearchForFiles(dir.path(), true, SearchCriteria{}, hooks);
    // The file being read when cancel is pressed is finished and kept; the walk stops before a
    // third and returns what it has instead of an empty list.
    EXPECT_EQ(read, 2);
    EXPECT_EQ(found->size(), 2u);
}

TEST(FolderSearchTags, TextElementsMatchTheirStoredValue)
{
    QTemporaryDir dir;
    // d.dcm has the element with an empty value and e.dcm does not have it at all. The two must be
    // told apart below.
    WriteSearchFiles(dir.path(), {"a.dcm|StudyDescription=CHEST", "b.dcm|StudyDescription=Chest CT",
                            "c.dcm|StudyDescription=Head", "d.dcm|StudyDescription=", "e.dcm"});
    TagQuery query;
    query.hasElement = true;
    query.group = 0x0008;
    query.element = 0x1030;
    query.pattern = QStringLiteral("Ch*");
    const SearchResults found = SearchForTags(dir.path(), false, query);
    // The second file shows that letter case is ignored here as well, and Head that the pattern is
    // really applied.
    ASSERT_EQ(Names(found, dir.path()), (QStringList{"a.dcm", "b.dcm"}));
    QStringList values;
    for (const auto& r : *found)
        values << r->tagValue;
    values.sort();
    EXPECT_EQ(values, (QStringList{"CHEST", "Chest CT"})); // as stored, not case-changed
    // The blank that pads "CHEST" to even length is not part of the value.
    query.pattern = QStringLiteral("chest");
    EXPECT_EQ(Names(SearchForTags(dir.path(), false, query), dir.path()), QStringList{"a.dcm"});

    // A star, or no pattern, lists every file that has the element, an empty one too.
    for (const char* pattern : {"*", ""})
    {
        query.pattern = QString::fromLatin1(pattern);
        // Four of five files: d.dcm counts with its empty value, while e.dcm without the element
        // stays out.
        EXPECT_EQ(Names(SearchForTags(dir.path(), false, query), dir.path()),
                  (QStringList{"a.dcm", "b.dcm", "c.dcm", "d.dcm"}))
            << pattern;
    }
    // No element: every readable file, with no value.
    query.hasElement = false;
    // Group and element still hold the earlier numbers; hasElement alone switches the element test
    // off, so e.dcm is listed now too.
    const SearchResults all = SearchForTags(dir.path(), false, query);
    EXPECT_EQ(all->size(), 5u);
    for (const auto& r : *all)
        EXPECT_TRUE(r->tagValue.isEmpty());
}

TEST(FolderSearchTags, OtherElementsMatchTheValueMadeForThem)
{
    QTemporaryDir dir;
    WriteSearchFiles(dir.path(), {"r512.dcm|Rows=512|Columns=1", "r256.dcm|Rows=256|Columns=1"});
    TagQuery query;
    query.hasElement = true;
    query.group = 0x0028;
    query.element = 0x0010;
    // Rows is a binary number, and text patterns do not apply to such elements. Without a value to
    // compare, having the element is enough, and both files are listed.
    query.pattern = QStringLiteral("no part for numbers");
    EXPECT_EQ(SearchForTags(dir.path(), false, query)->size(), 2u);

    // The low byte comes first: 0x00 + 0x02 * 256 = 512.
    unsigned char bytes[2] = {0x00, 0x02}; // 512, little endian
    CDicomTag rows(0x0028, 0x0010, 2, bytes);
    // The type is set by hand because the tag is built from bare bytes; US is the two-byte
    // unsigned number that Rows uses.
    rows.SetVR(CStringA("US"));
    // The query holds a pointer to the local tag, so rows must live until the search is done. The
    // text pattern is still set and has no effect on the match.
    query.value = &rows;
    const SearchResults found = SearchForTags(dir.path(), false, query);
    ASSERT_EQ(Names(found, dir.path()), QStringList{"r512.dcm"});
    // Matched by its bytes, but shown as a readable number.
    EXPECT_EQ(found->front()->tagValue, QStringLiteral("512"));
}

// Files found in two folders, copied into a third.
class SearchCopy : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Two files share the name a.dcm but hold different patients, so after a copy the bytes
        // tell which of them is there.
        WriteSearchFiles(dir.path(),
                   {"one/a.dcm|PatientName=Alpha^A|PatientID=A1", "one/b.dcm|PatientName=Beta^B|PatientID=B1",
                    "two/a.dcm|PatientName=Gamma^G|PatientID=G1"});
        // The destination exists and is empty at the start of each test, so any file in it was put
        // there by the test.
        ASSERT_TRUE(QDir().mkpath(destination()));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString destination() const { return dir.filePath(QStringLiteral("out")); }
    MacHomeScope home;
    QTemporaryDir dir;
};

TEST_F(SearchCopy, CopiesGetADICOMDIRThatDcmdumpReads)
{
    const SearchCopyReport report = CopySearchResults({path("one/a.dcm"), path("one/b.dcm")}, destination());
    EXPECT_EQ(report.outcome, SearchCopyOutcome::Copied);
    EXPECT_EQ(report.copied, 2);
    // The copy is the same byte for byte; making the DICOMDIR must not rewrite the files it lists.
    EXPECT_EQ(FileBytes(destination() + QStringLiteral("/b.dcm")), FileBytes(path("one/b.dcm")));
    const QString dump = RunTool(QStringLiteral("dcmdump"), {destination() + QStringLiteral("/DICOMDIR")});
    EXPECT_TRUE(dump.contains(QStringLiteral("[Alpha^A]"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("[Beta^B]")));
    // Either spelling of the file ID is accepted, because DICOM file IDs use capitals while the
    // copy keeps its own name.
    EXPECT_TRUE(dump.contains(QStringLiteral("[A.DCM]")) || dump.contains(QStringLiteral("[a.dcm]")));
    // The two copies and the DICOMDIR.
    EXPECT_EQ(QDir(destination()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

TEST_F(SearchCopy, SameNameAsksAndNoKeepsTheFirst)
{
    std::vector<QString> asked;
    SearchCopyHooks hooks;
    hooks.askOverwrite = [&](const QString& name)
    {
        asked.push_back(name);
        // 1002 is "No".
        return NSModalResponse(1002);
    };
    const SearchCopyReport report =
        CopySearchResults({path("one/a.dcm"), path("two/a.dcm")}, destination(), hooks);
    // The folder was empty, so the first a.dcm causes no question. The clash arises within the
    // run, when the second file meets the copy just made.
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("a.dcm")});
    EXPECT_EQ(report.outcome, SearchCopyOutcome::Copied); // a No is no failure
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(FileBytes(destination() + QStringLiteral("/a.dcm")), FileBytes(path("one/a.dcm")));
}

TEST_F(SearchCopy, AFailedReplacementKeepsTheTarget)
{
    // The target holds the patient from two/, so it can be told from what one/a.dcm would have
    // brought.
    ASSERT_TRUE(QFile::copy(path("two/a.dcm"), destination() + QStringLiteral("/a.dcm")));
    const QByteArray before = FileBytes(destination() + QStringLiteral("/a.dcm"));
    QFile::remove(path("one/a.dcm")); // gone since the search listed it
    int asked = 0;
    SearchCopyHooks hooks;
    hooks.askOverwrite = [&](const QString&)
    {
        ++asked;
        // 1001 is "Yes To All", so permission to replace is given and the copy alone can fail.
        return NSModalResponse(1001);
    };
    const SearchCopyReport report =
        CopySearchResults({path("one/a.dcm"), path("one/b.dcm")}, destination(), hooks);
    EXPECT_EQ(asked, 1);
    // One failed row decides the outcome of the whole run, although the count shows that b.dcm
    // arrived.
    EXPECT_EQ(report.outcome, SearchCopyOutcome::NotCopied);
    EXPECT_EQ(report.copied, 1); // one failure does not stop the others
    // The old target must not be removed before the new bytes are at hand; otherwise the missing
    // source would have cost the user this file.
    EXPECT_EQ(FileBytes(destination() + QStringLiteral("/a.dcm")), before);
    // After a failure no DICOMDIR is written, even for the files that were copied.
    EXPECT_FALSE(QFile::exists(destination() + QStringLiteral("/DICOMDIR")));
}

TEST_F(SearchCopy, SameFolderAndCancelWriteNoDICOMDIR)
{
    // The folder is given with a slash at the end, and must still be recognised as the one that
    // one/a.dcm lies in.
    const SearchCopyReport same =
        CopySearchResults({path("one/a.dcm"), path("two/a.dcm")}, dir.filePath(QStringLiteral("one/")));
    EXPECT_EQ(same.outcome, SearchCopyOutcome::SameFolder);
    // No hooks were passed, so nobody was asked about the a.dcm already there, and that did not
    // stop the copy from two/.
    EXPECT_EQ(same.copied, 1); // the other row was copied
    EXPECT_FALSE(QFile::exists(path("one/DICOMDIR")));

    SearchCopyHooks hooks;
    // A false result cancels. The step is counted from one and asked before the copy: step 1 lets
    // a.dcm through, step 2 stops the run before b.dcm.
    hooks.step = [](int n, int) { return n < 2; };
    const SearchCopyReport canceled =
        CopySearchResults({path("one/a.dcm"), path("one/b.dcm")}, destination(), hooks);
    EXPECT_EQ(canceled.outcome, SearchCopyOutcome::Canceled);
    // What was copied before the cancel stays in the folder.
    EXPECT_TRUE(QFile::exists(destination() + QStringLiteral("/a.dcm")));
    EXPECT_FALSE(QFile::exists(destination() + QStringLiteral("/b.dcm")));
    EXPECT_FALSE(QFile::exists(destination() + QStringLiteral("/DICOMDIR")));
}
