/*
 * Runs the path, byte-order, rotation, text, date and file helpers against expected results,
 * mostly through a table of cases and one loop per test. The file tests work inside a TempDir and
 * list it afterwards to see that no temporary file stays behind. The short-date pattern, the
 * umask, the file-size limit and the SIGXFSZ handler belong to the whole process, so a test that
 * changes one puts it back before it ends.
 */
#include "TestSupport.h"
#include "Utility.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempDir;

namespace
{
// Keeps only the permission bits, so the result compares directly with 0644. It follows symbolic
// links, and a failed stat gives 0, which matches none of the modes expected here.
mode_t FileMode(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Puts the short-date pattern back so tests do not leak it into each other.
class DatePatternGuard
{
  public:
    // Sets the empty pattern, not a remembered one, so a test is expected to start from that
    // default. Being a destructor, it also runs when an ASSERT leaves the test early.
    ~DatePatternGuard() { SetShortDatePattern(""); }
};
} // namespace

// The folder part keeps its closing slash, and a bare name has an empty folder. A path that ends
// in a slash has no name to split off, and both functions then return it whole.
TEST(Utility, PathParts)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/data/study/IM0001", "/data/study/", "IM0001"},
        {"IM0001", "", "IM0001"},
        {"/data/study/", "/data/study/", "/data/study/"},
        {"/IM0001", "/", "IM0001"},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetPathFromFullName(c.path), c.folder);
        EXPECT_EQ(GetFilenameFromFullName(c.path), c.name);
    }
    // With a null buffer getcwd allocates the result itself, hence the free below.
    char* cwd = getcwd(nullptr, 0);
    // The expected folder ends in a slash; "/" already does, so nothing is appended there.
    EXPECT_EQ(GetCurrentDirectory(), (std::string(cwd) + (std::string(cwd) == "/" ? "" : "/")).c_str());
    free(cwd);
}

// The outputs are growing prefixes of the path, ending with the whole path in l4. A short path
// repeats itself in the deeper outputs: "/a/b/" gives "/a/" and then "/a/b/" three times. A path
// of six folders keeps the last four prefixes, so l1 is "/a/b/c/". A first part without a leading
// slash is no level of its own: "disc/a/b" starts at "disc/a/".
TEST(Utility, AnalizePath)
{
    struct Case
    {
        const char* path;
        const char* l1;
        const char* l2;
        const char* l3;
        const char* l4;
    };
    const Case cases[] = {
        {"", "", "", "", ""},
        {"study", "study", "study", "study", "study"},
        {"study/", "study/", "study/", "study/", "study/"},
        {"/", "/", "/", "/", "/"},
        {"/a", "/a/", "/a/", "/a/", "/a/"},
        {"/a/b/", "/a/", "/a/b/", "/a/b/", "/a/b/"},
        {"/a/b/c", "/a/", "/a/b/", "/a/b/c/", "/a/b/c/"},
        {"/a/b/c/d", "/a/", "/a/b/", "/a/b/c/", "/a/b/c/d/"},
        {"/a/b/c/d/e/f/", "/a/b/c/", "/a/b/c/d/", "/a/b/c/d/e/", "/a/b/c/d/e/f/"},
        {"disc/a/b", "disc/a/", "disc/a/b/", "disc/a/b/", "disc/a/b/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Starting from "x" exposes an output that was never written, which matters for the empty
        // path where empty results are expected.
        CStringA l1 = "x", l2 = "x", l3 = "x", l4 = "x";
        AnalizePath(c.path, l1, l2, l3, l4);
        EXPECT_EQ(l1, c.l1);
        EXPECT_EQ(l2, c.l2);
        EXPECT_EQ(l3, c.l3);
        EXPECT_EQ(l4, c.l4);
    }
}

TEST(Utility, ByteSwaps)
{
    short s = 0x1234;
    SwapEndianShort(s);
    EXPECT_EQ(s, 0x3412);
    unsigned short us = 0xFF01;
    SwapEndianShort(us);
    EXPECT_EQ(us, 0x01FF);
    // The int form both returns the swapped value and changes its argument, and both effects are
    // checked.
    int i = 0x11223344;
    EXPECT_EQ(SwapEndianInt(i), 0x44332211);
    EXPECT_EQ(i, 0x44332211);
    unsigned int u = 0x80000001u;
    EXPECT_EQ(SwapEndianInt(u), 0x01000080);
    float f = 1.5f;
    // Swapped twice because the swapped bits are no meaningful float to compare; the second swap
    // must restore the exact value.
    SwapEndianFloat(f);
    SwapEndianFloat(f);
    EXPECT_EQ(f, 1.5f);
    double d = 1.0;
    SwapEndianDouble(d);
    unsigned char bytes[8];
    // Copying the bytes out shows their order in memory without using the swapped double as a
    // number.
    std::memcpy(bytes, &d, 8);
    EXPECT_EQ(bytes[0], 0x3F); // 1.0 is 3FF0000000000000, now in big-endian order
    EXPECT_EQ(bytes[1], 0xF0);
}

// The two functions turn opposite ways for the same angle. The point (12,3) lies 10 to the right
// of the centre (2,3); a quarter turn takes it to (2,-7) with Rotate and to (2,13) with
// RotateTextPoint.
TEST(Utility, Rotations)
{
    const double pi = std::numbers::pi;
    struct Case
    {
        bool text; // RotateTextPoint, else Rotate
        CPoint point, centre;
        double angle;
        CPoint expected;
    };
    const Case cases[] = {
        {true, {13, -7}, {2, 3}, 0, {13, -7}},
        {false, {12, 3}, {2, 3}, 0, {12, 3}},
        {false, {12, 3}, {2, 3}, pi / 2, {2, -7}},
        {true, {12, 3}, {2, 3}, pi / 2, {2, 13}},
        {true, {12, 3}, {2, 3}, pi, {-8, 3}},
        {true, {10, 0}, {0, 0}, pi / 4, {7, 7}},   // 7.07 rounds down
        {true, {10, 0}, {0, 0}, -pi / 4, {7, -7}}, // negative results round like positive ones
        {true, {-3, -3}, {0, 0}, 0, {-3, -3}},
        {false, {-12, -3}, {-2, -3}, 0, {-12, -3}},
        {false, {-12, -3}, {-2, -3}, pi / 2, {-2, 7}},
    };
    for (const auto& c : cases)
    {
        // The rotation overwrites the point it is given, so it works on copies of the const
        // table's values.
        CPoint p = c.point, centre = c.centre;
        if (c.text)
            RotateTextPoint(p, centre, c.angle);
        else
            Rotate(p, centre, c.angle);
        EXPECT_EQ(p, c.expected) << "angle " << c.angle << " got " << p.x << "," << p.y;
    }
    // The offset from the centre is 4000000000, too large for an int. Half a turn puts the point
    // at -6000000000, so both the difference and the result need a wider type before clamping.
    CPoint far(2000000000, 0), origin(-2000000000, 0);
    RotateTextPoint(far, origin, pi);
    EXPECT_EQ(far.x, INT_MIN); // clamped, not undefined
}

TEST(Utility, SmallTextTests)
{
    // An array, not a pointer to a literal, because the dots are replaced in place.
    char dotted[] = "1.2.840.10008";
    RemoveDots(dotted);
    EXPECT_STREQ(dotted, "1_2_840_10008");
    RemoveDots(nullptr);

    struct Case
    {
        const char* text;
        bool numeric;
    };
    // Digits and dots in any number pass, and so does an empty text; a sign, an exponent or a
    // blank fails.
    const Case cases[] = {{"", true},    {"123", true},  {"1.2.3", true},
                          {"-1", false}, {"1e5", false}, {" 1", false}};
    for (const auto& c : cases)
    {
        std::string copy = c.text;
        EXPECT_EQ(IsNumeric(copy.data()), c.numeric) << c.text;
    }
    EXPECT_FALSE(IsHypervisor());
}

// The pattern decides only the order of the parts. Slashes and zero padding stay, so "dd.MM.yyyy"
// turns 20230105 into 05/01/2023. A value that is no full date, or a pattern without day and
// month, gives the value back unchanged.
TEST(Utility, FormatDateByShortDatePattern)
{
    DatePatternGuard guard;
    struct Case
    {
        const char* pattern;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"", "20230105", "2023/01/05"},
        {"", "2023.01.05", "2023/01/05"},
        {"", "2023-ab-05", "2023-ab-05"},
        {"", "230105", "230105"},
        {"", "2023Jan5", "2023Jan5"},
        {"", "", ""},
        {"M/d/yyyy", "20230105", "01/05/2023"},
        {"dd.MM.yyyy", "20230105", "05/01/2023"},
        {"yyyy-MM-dd", "20230105", "2023/01/05"},
        {"yyyy/dd/MM", "20230105", "2023/05/01"},
        {"yyyymmdd", "20230105", "2023/01/05"},
        {"gg yyyy", "20230105", "20230105"},
        {"M/d/yyyy", "230105", "230105"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.value);
        SetShortDatePattern(c.pattern);
        EXPECT_EQ(FormatDate(c.value), c.expected);
    }
    // The delimited form ignores the pattern.
    SetShortDatePattern("dd.MM.yyyy");
    // Other separators become slashes, and a value too short for a full date is returned as it is.
    EXPECT_EQ(DateAddDelimiters("20230105"), "2023/01/05");
    EXPECT_EQ(DateAddDelimiters("2023:01:05"), "2023/01/05");
    EXPECT_EQ(DateAddDelimiters("2023"), "2023");
}

TEST(Utility, DateComponentsAndTimes)
{
    int y, m, d;
    // The return value separates the forms: 3 for eight plain digits, 5 for a delimited date, 4
    // for a lone year and 1 when the month is not a number. In the last two cases the component
    // checked is -1.
    EXPECT_EQ(GetDateComponents("20230105", y, m, d), 3);
    // Folds the three parts into one number: 2023 * 10000 + 1 * 100 + 5 is 20230105.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20230105);
    EXPECT_EQ(GetDateComponents("2023/01/05", y, m, d), 5);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(GetDateComponents("2023", y, m, d), 4);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(GetDateComponents("2023XX05", y, m, d), 1);
    EXPECT_EQ(m, -1);

    struct Case
    {
        const char* value;
        bool withFraction;
        const char* expected;
    };
    const Case cases[] = {
        {"123456", false, "12:34:56"},
        {"123456.000789", true, "12:34:56.789"},
        {"123456.000789", false, "12:34:56"},
        {"1234", true, "12:34"},
        {"12:34:56", true, "12:34:56"},
        {"12:34", true, "12:34"},
        {"12", true, "12"},
        {"123456.99999999999999", true, "12:34:56.999999999"}, // long fractions cannot overflow
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.value, c.withFraction), c.expected) << c.value;

    DatePatternGuard guard;
    CStringA dt = "20230105123456.5";
    // The fraction is dropped, and the date part goes by the short-date pattern, as the last check
    // shows.
    EXPECT_EQ(FormatDateTime(dt), "2023/01/05 12:34:56");
    CStringA dateOnly = "20230105";
    // The separating blank stays even when no time follows.
    EXPECT_EQ(FormatDateTime(dateOnly), "2023/01/05 ");
    SetShortDatePattern("M/d/yyyy");
    EXPECT_EQ(FormatDateTime(dt), "01/05/2023 12:34:56");
}

TEST(Utility, ReadWholeFiles)
{
    TempDir dir;
    const std::string path = dir.File("data.bin");
    // The explicit length keeps the NUL in the middle; without it the string would end after
    // "abc".
    ASSERT_TRUE(testsupport::WriteWholeFile(path, std::string("abc\0def", 7)));

    unsigned char* data = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(ReadBinaryFile(path.c_str(), data, size));
    ASSERT_EQ(size, 7u);
    EXPECT_EQ(std::memcmp(data, "abc\0def", 8), 0); // the byte after the data is NUL
    free(data);

    // Missing, empty and non-regular files are refused and leave the pointer alone.
    ASSERT_TRUE(testsupport::WriteWholeFile(dir.File("empty"), ""));
    unsigned char sentinel = 0;
    // A known address shows whether a refused read touches the pointer. It is a stack variable and
    // must not be freed.
    data = &sentinel;
    EXPECT_FALSE(ReadBinaryFile(dir.File("missing").c_str(), data, size));
    EXPECT_FALSE(ReadBinaryFile(dir.File("empty").c_str(), data, size));
    // Unlike the pointer, the size is reset: it held 7 from the successful read.
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(ReadBinaryFile(dir.Path().c_str(), data, size));
    EXPECT_FALSE(ReadBinaryFile(nullptr, data, size));
    EXPECT_EQ(data, &sentinel);

    unsigned char buffer[8] = {};
    // The last argument is the buffer's capacity. A 7-byte file fits in 7 and is refused at 6, not
    // cut short.
    EXPECT_TRUE(ReadBinaryObject(path.c_str(), buffer, 7));
    EXPECT_EQ(std::memcmp(buffer, "abc\0def", 7), 0);
    EXPECT_FALSE(ReadBinaryObject(path.c_str(), buffer, 6)); // one byte longer than the buffer
    EXPECT_FALSE(ReadBinaryObject(path.c_str(), nullptr, 7));
    EXPECT_FALSE(ReadBinaryObject(dir.File("empty").c_str(), buffer, 8));
    EXPECT_FALSE(ReadBinaryObject(dir.File("missing").c_str(), buffer, 8));
}

TEST(Utility, WriteBinaryFileHonoursUmaskAndReplaces)
{
    TempDir dir;
    const std::string path = dir.File("out.dcm");
    // umask returns the previous mask, kept for the restore below. A new file gets 0666 without
    // the masked bits, here 0644.
    const mode_t old = umask(022);
    EXPECT_TRUE(WriteBinaryFile(path.c_str(), "first", 5));
    EXPECT_EQ(FileMode(path), 0644u);
    // A new file takes what the umask leaves; a replaced one keeps its own mode.
    umask(077);
    // Under mask 077 a new file would get 0600, so 0644 can only come from the file being
    // replaced.
    EXPECT_TRUE(WriteBinaryFile(path.c_str(), "second!", 7));
    EXPECT_EQ(FileMode(path), 0644u);
    const std::string other = dir.File("other.dcm");
    EXPECT_TRUE(WriteBinaryFile(other.c_str(), "x", 1));
    EXPECT_EQ(FileMode(other), 0600u);
    // Removed so that the count at the end covers just the file and the link.
    ASSERT_EQ(unlink(other.c_str()), 0);
    umask(old);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "second!");
    // Null data with size 0 is a valid request and empties the file.
    EXPECT_TRUE(WriteBinaryFile(path.c_str(), nullptr, 0));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "");

    // Through a symbolic link the file it points to is replaced, the link stays.
    const std::string link = dir.File("link.dcm");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_TRUE(WriteBinaryFile(link.c_str(), "via link", 8));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "via link");
    struct stat st
    {
    };
    // lstat describes the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    EXPECT_FALSE(WriteBinaryFile(dir.File("no/such/folder/x").c_str(), "x", 1));
    EXPECT_FALSE(WriteBinaryFile(dir.Path().c_str(), "x", 1));      // a folder is not replaced
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), true).size(), 2u); // no temporary files left
}

TEST(Utility, FailedWriteKeepsTheOriginal)
{
    TempDir dir;
    const std::string path = dir.File("keep.dcm");
    ASSERT_TRUE(testsupport::WriteWholeFile(path, "original contents"));

    // A file-size limit makes the write fail part way, even for root.
    const std::string big(64 * 1024, 'x');
    struct rlimit saved
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops, so it can be raised again without privileges. Of the 65536 bytes
    // just 1024 fit.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked only after the limit is lifted, since the limit would also
    // hit any output file the test run writes.
    const bool written = WriteBinaryFile(path.c_str(), big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "original contents");
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), true).size(), 1u);
}

TEST(Utility, ADeviceIsWrittenIntoNotReplaced)
{
    // Run as root, a temporary file renamed over /dev/null would replace the device for everyone.
    struct stat before
    {
    };
    ASSERT_EQ(stat("/dev/null", &before), 0);
    EXPECT_TRUE(WriteBinaryFile("/dev/null", "abc", 3));
    struct stat after
    {
    };
    ASSERT_EQ(stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The same device number shows that the node still stands for the same device, not just for
    // some character device.
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    // A full device reports the failure.
    EXPECT_FALSE(WriteBinaryFile("/dev/full", "abc", 3));
    // Writes to /dev/full fail for lack of space, and the failure path must leave the node in
    // place too.
    struct stat full
    {
    };
    ASSERT_EQ(stat("/dev/full", &full), 0);
    EXPECT_TRUE(S_ISCHR(full.st_mode));
}

TEST(Utility, IsFolderWritableLeavesExistingFilesAlone)
{
    TempDir dir;
    const std::string existing = dir.File("test.kmr");
    ASSERT_TRUE(testsupport::WriteWholeFile(existing, "user data"));
    // The folder is accepted with and without its closing slash.
    CStringA folder = dir.Path().c_str();
    EXPECT_TRUE(IsFolderWritable(folder));
    CStringA withSlash = (dir.Path() + "/").c_str();
    EXPECT_TRUE(IsFolderWritable(withSlash));
    EXPECT_EQ(testsupport::ReadWholeFile(existing), "user data");
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), true).size(), 1u); // the probe is gone

    CStringA missing = dir.File("missing").c_str();
    EXPECT_FALSE(IsFolderWritable(missing));
}
