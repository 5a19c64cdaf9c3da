// The level/window preset file as Python's struct module reads and writes it, damaged and crafted
// files, and the replacement of the file on disc.
#include "LevelWindowFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::kPython;
using testsupport::TempDir;

// Writes a file with Python's struct: magic words, version, count, then (title, level, window) records.
const char* const kCraft = R"(
import struct, sys
path, maker, word, version, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
data = maker.encode() + word.encode() + struct.pack('<ii', version, count)
for rec in sys.argv[6:]:
    title, level, window = rec.split('|')
    data += struct.pack('<256sii', title.encode('cp1252'), int(level), int(window))
open(path, 'wb').write(data)
)";

// Reads a file with Python's struct and prints one "title|level|window" line per record.
const char* const kDump = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
maker, word, version, count = struct.unpack_from('<9s7sii', data, 0)
assert maker == b'QUILLMERE' and word == b'CUSTWIN' and version == 2, (maker, word, version)
assert len(data) == 24 + 264 * count, len(data)
for i in range(count):
    title, level, window = struct.unpack_from('<256sii', data, 24 + 264 * i)
    text, _, rest = title.partition(b'\0')
    assert rest.strip(b'\0') == b'', 'bytes after the title'
    print('%s|%d|%d' % (text.decode('cp1252'), level, window))
)";

// Hands back whatever LoadLevelWindowsFile left in the list and drops its return value, so a test
// judges a load by the list alone. A missing or rejected file is no error here: the list then
// holds the built-in presets.
std::vector<LEVELWINDOW> Load(const std::string& path)
{
    std::vector<LEVELWINDOW> list;
    LoadLevelWindowsFile(path, list);
    return list;
}

std::vector<std::string> Titles(const std::vector<LEVELWINDOW>& list)
{
    std::vector<std::string> out;
    for (const LEVELWINDOW& lw : list)
        out.push_back(GetLevelWindowTitle(lw).ToUtf8());
    return out;
}

// Compares raw bytes, not titles, so the bytes behind each title's NUL must match too. The sizes
// are compared first, which keeps memcmp from reading past the end of a shorter list.
bool IsBuiltIn(const std::vector<LEVELWINDOW>& list)
{
    const auto b = BuiltInLevelWindows();
    return list.size() == b.size() && std::memcmp(list.data(), b.data(), b.size_bytes()) == 0;
}
} // namespace

TEST(LevelWindowFile, ThreePresetsMake816BytesThatPythonReads)
{
    TempDir dir;
    const std::string path = dir.File("custwin.dat");
    // Three records after the 24-byte header make 24 + 3 * 264 = 816 bytes. The values go beyond
    // everyday ones: 40000 does not fit a signed 16-bit number, and a negative window must survive
    // the round trip as well.
    const std::vector<LEVELWINDOW> list = {MakeLevelWindow(u"CT - Abdomen", 40, 400),
                                           MakeLevelWindow(u"Lunge \u00fcber \u20ac", -500, 1500),
                                           MakeLevelWindow(u"Huge", 40000, -7)};
    ASSERT_TRUE(SaveLevelWindowsFile(path, list));
    EXPECT_EQ(testsupport::ReadWholeFile(path).size(), 816u);
    // The asserts in kDump end Python with a non-zero exit code, so a wrong header, a wrong length
    // or stray bytes behind a title show up here, with Python's message in r.err.
    const auto r = testsupport::Run({kPython, "-c", kDump, path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "CT - Abdomen|40|400\nLunge \u00fcber \u20ac|-500|1500\nHuge|40000|-7\n");
    // Written with the umask's permissions, never opened up.
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The umask can only be read by setting it, so it is set to 0 and put back at once. No file
    // may be created between the two calls.
    const mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 this expects 0644, and with 077 it expects 0600.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(Titles(Load(path)), Titles(list));
}

TEST(LevelWindowFile, CraftedFilesReadOrFallBackToTheBuiltIns)
{
    TempDir dir;
    const std::string path = dir.File("custwin.dat");
    struct Case
    {
        // Printed when a case fails, to tell which one it was.
        const char* what;
        std::vector<std::string> args;   // maker, word, version, count, records...
        std::vector<std::string> titles; // empty: the built-ins
        // Set for a file that must give a list with no presets at all, which an empty titles
        // member cannot say because that stands for the built-ins.
        bool empty = false;
    };
    // The count is only an upper bound: 2147483647 with two records gives two presets, while 5
    // with no record gives the built-ins. Zero also gives the built-ins, but -1 gives an empty
    // list although a record follows. The misspelling is mended only when the whole title is
    // exactly "CT - Lang"; other case or a longer word stays as it is.
    const std::vector<Case> cases = {
        {"lower-case magic", {"quillmere", "custwin", "2", "2", "A|1|2", "B|3|4"}, {"A", "B"}},
        {"mixed-case magic", {"QuillMere", "CustWin", "2", "1", "A|1|2"}, {"A"}},
        {"misspelt lung",
         {"QUILLMERE", "CUSTWIN", "2", "3", "CT - Lang|1|2", "ct - lang|1|2", "CT - Langer|1|2"},
         {"CT - Lung", "ct - lang", "CT - Langer"}},
        {"version 1", {"QUILLMERE", "CUSTWIN", "1", "1", "A|1|2"}, {}},
        {"count 0", {"QUILLMERE", "CUSTWIN", "2", "0", "A|1|2"}, {}},
        {"wrong magic", {"QUILLMERX", "CUSTWIN", "2", "1", "A|1|2"}, {}},
        {"huge count, two records",
         {"QUILLMERE", "CUSTWIN", "2", "2147483647", "A|1|2", "B|3|4"},
         {"A", "B"}},
        {"count beyond one record", {"QUILLMERE", "CUSTWIN", "2", "5"}, {}},
        {"negative count", {"QUILLMERE", "CUSTWIN", "2", "-1", "A|1|2"}, {}, true},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> argv = {kPython, "-c", kCraft, path};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = testsupport::Run(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto list = Load(path);
        // The flag is tested before the titles, since the negative count has no titles either and
        // would otherwise be compared with the built-ins.
        if (c.empty)
            EXPECT_TRUE(list.empty()) << c.what;
        else if (c.titles.empty())
            EXPECT_TRUE(IsBuiltIn(list)) << c.what;
        else
            EXPECT_EQ(Titles(list), c.titles) << c.what;
    }
    std::vector<LEVELWINDOW> list;
    // No bytes at all count as an unusable file, just like a missing one.
    ReadLevelWindows({}, list);
    EXPECT_TRUE(IsBuiltIn(list));
    EXPECT_EQ(Titles(list).front(), "CT - Abdomen");
    EXPECT_EQ(Titles(list).back(), "US - Low Contrast");
    EXPECT_EQ(list[1].nLevel, -500);
    EXPECT_EQ(list[1].nWindow, 1500);
    EXPECT_TRUE(IsBuiltIn(Load(dir.File("missing.dat"))));
}

TEST(LevelWindowFile, TitlesEndInTheirFieldAndShortRecordsStopTheRead)
{
    // Each record holds 256 title bytes, then level and window. Record one starts at byte 24,
    // record two at 288 and record three at 552.
    std::vector<uint8_t> bytes = WriteLevelWindows(std::vector<LEVELWINDOW>{
        MakeLevelWindow(u"A", 1, 2), MakeLevelWindow(u"B", 3, 4), MakeLevelWindow(u"C", 5, 6)});
    // The first title fills its whole field with no NUL; junk follows the second's NUL.
    std::memset(bytes.data() + 24, 'x', 256);
    // Byte 288 is the 'B' and 289 its NUL, so the junk covers 290 to 389 and stays inside the
    // 256-byte title field.
    std::memset(bytes.data() + 24 + 264 + 2, 'y', 100);
    bytes.resize(bytes.size() - 1); // the third record is one byte short
    std::vector<LEVELWINDOW> list;
    ReadLevelWindows(bytes, list);
    ASSERT_EQ(list.size(), 2u);
    // The field held 256 letters, but the last byte is given up for the NUL, so 255 remain. Level
    // and window behind it are untouched.
    EXPECT_EQ(GetLevelWindowTitle(list[0]), CString(std::u16string(255, u'x')));
    EXPECT_EQ(list[0].nLevel, 1);
    EXPECT_EQ(GetLevelWindowTitle(list[1]), u"B");
    // The file had a 'y' here. The reader clears what follows the NUL, so the junk does not live
    // on in the record.
    EXPECT_EQ(list[1].szTitle[2], 0);
    EXPECT_EQ(list[1].nWindow, 4);
}

TEST(LevelWindowFile, TitlesAreWindows1252CutAt255OnACharacterBoundary)
{
    // Windows-1252 has the euro sign at 0x80 and the capital U umlaut at 0xDC. The Chinese
    // character has no place in it and becomes a question mark.
    const LEVELWINDOW euro = MakeLevelWindow(u"\u20ac \u00dc \u4e2d", 0, 0);
    EXPECT_STREQ(euro.szTitle, "\x80 \xdc ?");
    EXPECT_EQ(GetLevelWindowTitle(euro), u"\u20ac \u00dc ?");
    // 254 letters and a surrogate pair: the pair is one character, one byte.
    const LEVELWINDOW pair =
        MakeLevelWindow(CString(std::u16string(254, u'a') + u"\U0001F600" + u"bcd"), 0, 0);
    // The 254 letters and one '?' for the pair fill the 255 usable bytes, so "bcd" is dropped.
    // Counting the pair's two halves separately would have given two question marks.
    EXPECT_EQ(std::strlen(pair.szTitle), 255u);
    EXPECT_EQ(pair.szTitle[254], '?');
    const LEVELWINDOW longer = MakeLevelWindow(CString(std::u16string(400, u'\u00e9')), 0, 0);
    EXPECT_EQ(std::strlen(longer.szTitle), 255u);
    EXPECT_EQ(longer.szTitle[255], 0);
}

TEST(LevelWindowFile, AReadOnlyFileStaysAndAWritableOneIsReplaced)
{
    TempDir dir;
    const std::string path = dir.File("custwin.dat");
    const std::vector<LEVELWINDOW> one = {MakeLevelWindow(u"One", 1, 1)};
    ASSERT_TRUE(SaveLevelWindowsFile(path, one));
    const std::string before = testsupport::ReadWholeFile(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const std::vector<LEVELWINDOW> two = {MakeLevelWindow(u"Two", 2, 2), MakeLevelWindow(u"Three", 3, 3)};
    // A rename over a read-only file succeeds on POSIX when the folder is writable, so this
    // refusal has to come from a look at the file itself.
    EXPECT_FALSE(SaveLevelWindowsFile(path, two));
    EXPECT_EQ(testsupport::ReadWholeFile(path), before);
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The refused save must leave the permissions alone as well as the content.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_TRUE(SaveLevelWindowsFile(path, two));
    EXPECT_EQ(Titles(Load(path)), (std::vector<std::string>{"Two", "Three"}));
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 1u); // no temporary file left
    // A folder that cannot be written to: nothing written, false.
    EXPECT_FALSE(SaveLevelWindowsFile(dir.File("no/such/folder/custwin.dat"), two));
}
