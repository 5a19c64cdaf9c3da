// The dictionary file editor's list: reading a file with blank, unreadable and group-length lines, writing
// it back with CR LF, the core's dictionary reading the written file, and a write that fails.
#include "CDicomDictionary.h"
#include "CDicomTag.h"
#include "CTagArray.h"
#include "DictionaryFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace
{
// Copies of an entry's fields, so a list can be compared whole with EXPECT_EQ and does not change
// when the CTagArray it came from does.
struct Row
{
    unsigned short group, element;
    std::string vr, description;
    bool operator==(const Row&) const = default;
};

// The rows keep the list's own order, so comparing two results checks sorting as well as content.
std::vector<Row> Rows(const CTagArray& entries)
{
    std::vector<Row> rows;
    for (const CDicomTag* e : entries)
        rows.push_back({e->GetGroup(), e->GetElement(), std::string(e->GetVR()),
                        std::string(DictionaryEntryDescription(*e))});
    return rows;
}

// Used by the failure messages that stream a Row. Tags print in hex without leading zeros, so
// 0008,0020 shows as 8,20, and std::hex stays set on the stream afterwards.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << std::hex << r.group << "," << r.element << " " << r.vr << " [" << r.description << "]";
}

// 145 characters in all, a short word and then a run of 140 without a break. The reading test
// expects only "Long" to be left of it, with no space at its end.
const std::string kLongRest = "Long " + std::string(140, 'x');
} // namespace

// Goes round the whole loop: text to list, list to text, then the written text through both
// readers. Later steps reuse the list as the deletion left it.
TEST(DictionaryFileTest, ReadsEveryEntryAndWritesThemBackWithCrLf)
{
    TempDir dir;
    const std::string path = dir.File("private.dic");
    // The lines are out of tag order on purpose. Group length and blank lines must vanish without
    // being counted as unread, the lower-case VR must come out as DA, and the last line must be
    // read although no line end follows it.
    ASSERT_TRUE(WriteWholeFile(path, "0010 0010 PN Patient's Name\n"
                                     "0008 0000 UL Group Length\n"
                                     "0008 0020 da Study Date\r\n"
                                     "\n"
                                     "   \t\n"
                                     "0009 1001 LO First\n"
                                     "# a comment, not an entry\n"
                                     "0009,1002 LO Comma form\n"
                                     "0009 1001 SH Second name\n"
                                     "8 30 TM\n"
                                     "0019 10ab LO " +
                                         kLongRest +
                                         "\n"
                                         "7fe1 0010 LO Private Creator"));
    CTagArray entries;
    const DictionaryFileReading reading = ReadDictionaryFile(path, entries);
    EXPECT_TRUE(reading.opened);
    EXPECT_EQ(reading.unreadLines, 2u); // the comment and the comma form
    // Sorted by tag. 0009,1001 occurs twice in the input and the later line wins, so SH "Second
    // name" replaces LO "First".
    const std::vector<Row> expected = {
        {0x0008, 0x0020, "DA", "Study Date"},  {0x0008, 0x0030, "TM", ""},
        {0x0009, 0x1001, "SH", "Second name"}, {0x0010, 0x0010, "PN", "Patient's Name"},
        {0x0019, 0x10AB, "LO", "Long"},        {0x7FE1, 0x0010, "LO", "Private Creator"},
    };
    EXPECT_EQ(Rows(entries), expected);

    // A deletion shortens the written file; the rest goes back with CR LF and without leading zeros.
    ASSERT_TRUE(RemoveDictionaryEntry(entries, 4));
    // Five of the six entries remain, at 0 to 4, so 5 is just past the end and must be refused.
    EXPECT_FALSE(RemoveDictionaryEntry(entries, 5));
    std::string error;
    ASSERT_TRUE(WriteDictionaryFile(path, entries, error)) << error;
    // An entry without a description still gets the space after its VR, as the TM line shows.
    EXPECT_EQ(ReadWholeFile(path), "8 20 DA Study Date\r\n"
                                   "8 30 TM \r\n"
                                   "9 1001 SH Second name\r\n"
                                   "10 10 PN Patient's Name\r\n"
                                   "7FE1 10 LO Private Creator\r\n");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the mode expected below is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask); // the umask decides, as for every file we write
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 1u); // no temporary file left

    // The core's own reading of the written file gives the same entries; reading it again gives the same
    // list.
    CDicomDictionary dictionary;
    ASSERT_TRUE(dictionary.InitializeDictionary(path.c_str()));
    for (const Row& row : Rows(entries))
    {
        EXPECT_EQ(std::string(dictionary.GetVR(row.group, row.element)), row.vr) << row;
        EXPECT_EQ(std::string(dictionary.GetDescription(row.group, row.element)), row.description) << row;
    }
    CTagArray again;
    // No unread lines here also proves that the TM line with nothing after its space can be read
    // back.
    EXPECT_EQ(ReadDictionaryFile(path, again).unreadLines, 0u);
    EXPECT_EQ(Rows(again), Rows(entries));
}

TEST(DictionaryFileTest, AddingReplacesTheSameTagAndKeepsTextsOnOneLine)
{
    CTagArray entries;
    AddDictionaryEntry(entries, 0x0011, 0x1010, "LO", "Old");
    // A group length is dropped when added too, which is why four calls leave two entries.
    AddDictionaryEntry(entries, 0x0009, 0x0000, "UL", "Group Length");
    // Line breaks are removed, not turned into spaces, since one inside a description would split
    // the entry into two lines of the file.
    AddDictionaryEntry(entries, 0x0011, 0x1010, "SH", "Two\r\nlines\n");
    AddDictionaryEntry(entries, 0x0009, 0x1010, "CS", std::string(300, 'd'));
    ASSERT_EQ(entries.size(), 2u);
    // Added first but listed second, because the list is kept in tag order and 0009,1010 sorts
    // before it.
    EXPECT_EQ(Rows(entries)[1], (Row{0x0011, 0x1010, "SH", "Twolines"}));
    EXPECT_EQ(Rows(entries)[0].description.size(), kDictionaryDescriptionLength);
    // "Twolines\r\n" is 10 characters long, so the sum equals the size only when the text ends
    // with that line.
    EXPECT_EQ(DictionaryFileText(entries).find("Twolines\r\n") + 10, DictionaryFileText(entries).size());
}

TEST(DictionaryFileTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    TempDir dir;
    const std::string path = dir.File("site.dic");
    const std::string old = "10 10 PN Patient's Name\r\n";
    ASSERT_TRUE(WriteWholeFile(path, old));
    CTagArray entries;
    // Starts at 1 because element 0000 would be a group length and not be kept. The 199 lines come
    // to far more than the 512 bytes allowed below.
    for (unsigned short e = 1; e < 200; ++e)
        AddDictionaryEntry(entries, 0x0011, e, "LO", "An entry that makes the file larger than the limit");

    // A file size limit makes the write itself fail, also for root.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 512;
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error that the code under test can report.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteDictionaryFile(path, entries, error);
    // Restored before any expectation runs, because the limit holds for every file this process
    // writes. Only the soft limit was lowered, so raising it again needs no privilege.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 1u);

    // A file that is gone is not made anew.
    error.clear();
    // The text was cleared just before, so a non-empty one must come from this call.
    EXPECT_FALSE(WriteDictionaryFile(dir.File("gone.dic"), entries, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 1u);
    CTagArray none;
    EXPECT_FALSE(ReadDictionaryFile(dir.File("gone.dic"), none).opened);
    // POSIX lets a folder be opened for reading, so a successful open alone must not count as
    // opened.
    EXPECT_FALSE(ReadDictionaryFile(dir.Path(), none).opened);
}
