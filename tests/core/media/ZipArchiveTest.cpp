// Archives are written by Python's zipfile, an independent writer, including the hostile entries
// (parent references, absolute names, links) that it lets a caller make through ZipInfo.
#include "TestSupport.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace
{
// Each entry is "name|mode|data": mode is octal Unix st_mode bits ("-" for none, as a DOS archive
// has), data the entry's text ("*N": N zeros); a name ending in "/" is a folder.
const char* const kWriter = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for spec in sys.argv[2:]:
        name, mode, data = spec.split('|', 2)
        if data.startswith('*'):
            data = '0' * int(data[1:])
        info = zipfile.ZipInfo(name)
        info.compress_type = zipfile.ZIP_DEFLATED if len(data) > 8 else zipfile.ZIP_STORED
        if mode == '-':
            info.create_system = 0
        else:
            info.external_attr = int(mode, 8) << 16
        if name.endswith('/'):
            info.external_attr |= 0x10
        z.writestr(info, data.encode())
)";

std::string MakeZip(const TempDir& tmp, const std::string& file, const std::vector<std::string>& entries)
{
    std::vector<std::string> argv{kPython, "-c", kWriter, tmp.File(file)};
    argv.insert(argv.end(), entries.begin(), entries.end());
    const CommandResult r = Run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return tmp.File(file);
}

// Every path below `folder`, relative to it.
std::vector<std::string> Tree(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st{};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}
} // namespace

TEST(ZipArchive, UnpacksFoldersAndFilesWithSafePermissions)
{
    TempDir tmp;
    const std::string big(5000, 'x');
    const std::string zip = MakeZip(tmp, "a.zip",
                                    {"DICOMDIR|100644|dir", "SUB/|40755|", "SUB/IM1|106777|setid and world-write",
                                     "SUB/DEEP/IM2|100600|" + big, "dos.txt|-|from DOS", "win\\IM3|100644|win",
                                     "SUB/IM1|100644|replaced"});
    fs::create_directory(tmp.File("out"));
    const ZipUnpackReport r = UnpackZip(zip, tmp.File("out"));
    ASSERT_EQ(r.result, ZipUnpackResult::Unpacked) << r.entry;
    EXPECT_EQ(r.files, (std::vector<std::string>{"DICOMDIR", "SUB/IM1", "SUB/DEEP/IM2", "dos.txt", "win/IM3", "SUB/IM1"}));
    EXPECT_EQ(Tree(tmp.File("out")), (std::vector<std::string>{"DICOMDIR", "SUB", "SUB/DEEP", "SUB/DEEP/IM2",
                                                               "SUB/IM1", "dos.txt", "win", "win/IM3"}));
    EXPECT_EQ(ReadWholeFile(tmp.File("out/SUB/IM1")), "replaced");
    EXPECT_EQ(ReadWholeFile(tmp.File("out/SUB/DEEP/IM2")), big);
    EXPECT_EQ(ReadWholeFile(tmp.File("out/win/IM3")), "win");
    EXPECT_EQ(r.bytes, 3 + 21 + big.size() + 8 + 3 + 8);
    EXPECT_EQ(ModeOf(tmp.File("out/SUB/DEEP/IM2")) & 07777, 0600u);

    // Set-id, sticky and world-write bits, with no umask to hide them; an unreadable entry stays
    // readable for its owner.
    const std::string setid = MakeZip(tmp, "s.zip", {"IM|106777|x", "D/|41777|", "R|100000|r"});
    fs::create_directory(tmp.File("s"));
    const mode_t oldMask = ::umask(0);
    const ZipUnpackResult setidResult = UnpackZip(setid, tmp.File("s")).result;
    ::umask(oldMask);
    ASSERT_EQ(setidResult, ZipUnpackResult::Unpacked);
    EXPECT_EQ(ModeOf(tmp.File("s/IM")) & 07777, 0775u);
    EXPECT_EQ(ModeOf(tmp.File("s/D")) & 07777, 0775u);
    EXPECT_EQ(ModeOf(tmp.File("s/R")) & 07777, 0644u);

    // The same archive from memory gives the same files.
    const std::string bytes = ReadWholeFile(zip);
    fs::create_directory(tmp.File("mem"));
    const ZipUnpackReport m = UnpackZipBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                             tmp.File("mem"));
    EXPECT_EQ(m.result, ZipUnpackResult::Unpacked);
    EXPECT_EQ(m.files, r.files);
    EXPECT_EQ(Tree(tmp.File("mem")), Tree(tmp.File("out")));
}

TEST(ZipArchive, RefusesArchivesWithEntriesThatLeaveTheFolderOrAreNotPlainFiles)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> entries;
        const char* bad;
    };
    const Case cases[] = {
        {"parent", {"ok|100644|ok", "../x|100644|out"}, "../x"},
        {"parent inside", {"ok|100644|ok", "a/../../x|100644|out"}, "a/../../x"},
        {"absolute", {"ok|100644|ok", "/tmp/qm-zip-abs|100644|out"}, "/tmp/qm-zip-abs"},
        {"drive", {"C:/x|-|out"}, "C:/x"},
        {"windows parent", {"ok|100644|ok", "..\\x|-|out"}, "..\\x"},
        {"link", {"ok|100644|ok", "ln|120777|/etc/passwd"}, "ln"},
        {"pipe", {"fifo|10644|"}, "fifo"},
        // The three together, after a good file: nothing of it is written either.
        {"all", {"IM1|100644|ok", "../x|100644|out", "/tmp/qm-zip-abs|100644|out", "ln|120777|.."}, "../x"},
    };
    for (const Case& c : cases)
    {
        TempDir tmp;
        const std::string zip = MakeZip(tmp, "a.zip", c.entries);
        fs::create_directory(tmp.File("out"));
        const ZipUnpackReport r = UnpackZip(zip, tmp.File("out"));
        EXPECT_EQ(r.result, ZipUnpackResult::Refused) << c.what;
        EXPECT_EQ(r.entry, c.bad) << c.what;
        EXPECT_TRUE(r.files.empty()) << c.what;
        EXPECT_TRUE(Tree(tmp.File("out")).empty()) << c.what;
        EXPECT_EQ(Tree(tmp.Path()), (std::vector<std::string>{"a.zip", "out"})) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/qm-zip-abs")) << c.what;
    }
}

TEST(ZipArchive, BoundsEntriesAndBytesAndRejectsWhatIsNoArchive)
{
    TempDir tmp;
    const std::string zeros(1 << 20, '0'); // deflates to about a kilobyte
    const std::string zip = MakeZip(tmp, "a.zip", {"a|100644|*" + std::to_string(zeros.size()), "b|100644|b", "c|100644|c"});
    struct Case
    {
        const char* what;
        ZipUnpackLimits limits;
        ZipUnpackResult result;
        ZipBound bound;
        std::uint64_t limit;
    };
    ZipUnpackLimits total;
    total.maxTotalBytes = zeros.size() + 1;
    total.maxRatio = 0;
    total.ratioFloor = 0;
    const Case cases[] = {
        {"bytes", {std::uint64_t(64) << 10, 100}, ZipUnpackResult::TooLarge, ZipBound::Entry, 64u << 10},
        {"entries", {std::uint64_t(1) << 30, 2}, ZipUnpackResult::TooLarge, ZipBound::Entries, 2},
        {"entry setting", ZipUnpackLimits::WithMegabytesAndEntries(0, 2), ZipUnpackResult::TooLarge,
         ZipBound::Entries, 2},
        // The total passes at "c", which alone is one byte: the archive is named, not the entry.
        {"total", total, ZipUnpackResult::TooLarge, ZipBound::Total, zeros.size() + 1},
        {"exact", {zeros.size() + 2, 3}, ZipUnpackResult::Unpacked, ZipBound::None, 0},
    };
    int k = 0;
    for (const Case& c : cases)
    {
        const std::string out = tmp.File("out" + std::to_string(k++));
        fs::create_directory(out);
        const ZipUnpackReport r = UnpackZip(zip, out, c.limits);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.bound, c.bound) << c.what;
        EXPECT_EQ(r.limit, c.limit) << c.what;
        EXPECT_LE(r.bytes, c.limits.maxTotalBytes) << c.what;
    }

    // Not a zip, a cut archive and one whose entry data is damaged.
    std::string bytes = ReadWholeFile(zip);
    ASSERT_TRUE(WriteWholeFile(tmp.File("text.zip"), "this is no archive"));
    ASSERT_TRUE(WriteWholeFile(tmp.File("cut.zip"), bytes.substr(0, bytes.size() / 2)));
    // The stored entry "b" holds its single byte right after its local header ("b" name + "b" data).
    const std::size_t local = bytes.find(std::string("PK\x03\x04", 4), 4);
    ASSERT_NE(local, std::string::npos);
    bytes[local + 30 + 1] ^= 0x55;
    ASSERT_TRUE(WriteWholeFile(tmp.File("crc.zip"), bytes));
    for (const char* name : {"text.zip", "cut.zip", "crc.zip", "missing.zip"})
    {
        const std::string out = tmp.File(std::string(name) + ".d");
        fs::create_directory(out);
        EXPECT_EQ(UnpackZip(tmp.File(name), out).result, ZipUnpackResult::NotAnArchive) << name;
    }
    EXPECT_EQ(UnpackZip(zip, tmp.File("no-such-folder")).result, ZipUnpackResult::WriteFailed);
}

// An archive that unpacks to far more than it is: a gigabyte of zeros in one entry of a one-megabyte
// zip is refused by its declared size before a byte is written, as it is by a per-entry cap; an entry
// whose header claims less than its data holds stops at what it claims.
TEST(ZipArchive, BoundsWhatAnEntryAndTheArchiveUnpackToAgainstItsSize)
{
    TempDir tmp;
    const std::string bomb = tmp.File("bomb.zip");
    const CommandResult made =
        testsupport::MakeHostileFixture(testsupport::kHostileLoading, {"zipbomb", bomb, "1024"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_LT(fs::file_size(bomb), std::uintmax_t(2) << 20);
    ZipUnpackLimits perEntry;
    perEntry.maxEntryBytes = std::uint64_t(512) << 20;
    perEntry.maxRatio = 0;
    struct Case
    {
        const char* what;
        ZipUnpackLimits limits;
        std::uint64_t limit;
    };
    const Case cases[] = {
        {"ratio", ZipUnpackLimits(), std::uint64_t(256) << 20},
        {"entry", perEntry, std::uint64_t(512) << 20},
        {"setting", ZipUnpackLimits::WithMegabytes(100), std::uint64_t(100) << 20},
    };
    for (const Case& c : cases)
    {
        const std::string out = tmp.File(std::string("out-") + c.what);
        fs::create_directory(out);
        const ZipUnpackReport r = UnpackZip(bomb, out, c.limits);
        EXPECT_EQ(r.result, ZipUnpackResult::TooLarge) << c.what;
        EXPECT_EQ(r.entry, "IMAGES/BIG.dcm") << c.what;
        EXPECT_EQ(r.bound, ZipBound::Entry) << c.what;
        EXPECT_EQ(r.limit, c.limit) << c.what;
        EXPECT_EQ(r.bytes, 0u) << c.what;
        EXPECT_TRUE(Tree(out).empty()) << c.what;
    }

    // Eight megabytes of zeros pass the default ratio (the floor holds them) but not a ratio with a
    // smaller floor; the same entry whose sizes claim 64 KiB unpacks no more than that.
    const std::string zip = MakeZip(tmp, "zeros.zip", {"z|100644|*8388608"});
    ZipUnpackLimits strict;
    strict.ratioFloor = 1 << 20;
    const std::string ok = tmp.File("ok"), refused = tmp.File("refused");
    fs::create_directory(ok);
    fs::create_directory(refused);
    EXPECT_EQ(UnpackZip(zip, ok).result, ZipUnpackResult::Unpacked);
    EXPECT_EQ(fs::file_size(ok + "/z"), 8388608u);
    const ZipUnpackReport r = UnpackZip(zip, refused, strict);
    EXPECT_EQ(r.result, ZipUnpackResult::TooLarge);
    EXPECT_EQ(r.limit, std::uint64_t(1) << 20);

    std::string bytes = ReadWholeFile(zip);
    const std::uint32_t claimed = 65536;
    const auto patch = [&](std::size_t at)
    {
        for (int k = 0; k < 4; ++k)
            bytes[at + std::size_t(k)] = char((claimed >> (8 * k)) & 0xff);
    };
    patch(22);                                             // the local header's uncompressed size
    patch(bytes.rfind(std::string("PK\x01\x02", 4)) + 24); // the central directory's
    ASSERT_TRUE(WriteWholeFile(tmp.File("liar.zip"), bytes));
    const std::string liar = tmp.File("liar");
    fs::create_directory(liar);
    const ZipUnpackReport l = UnpackZip(tmp.File("liar.zip"), liar);
    EXPECT_EQ(l.result, ZipUnpackResult::NotAnArchive); // its checksum no longer matches
    EXPECT_LE(l.bytes, claimed);
}

// A packed folder read back by Python's zipfile: its files under their relative names with their bytes
// and CRCs, links left out, and an archive that replaces an older one only by a rename.
TEST(PackZipFolder, PacksTheFolderContentsForZipfile)
{
    TempDir tmp;
    const std::string src = tmp.File("src");
    fs::create_directories(src + "/sub");
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) % 251);
    ASSERT_TRUE(WriteWholeFile(src + "/CT0001.dcm", big));
    ASSERT_TRUE(WriteWholeFile(src + "/sub/n\xC3\xA4me.txt", "hello"));
    ASSERT_EQ(::symlink((src + "/CT0001.dcm").c_str(), (src + "/link.dcm").c_str()), 0);
    ASSERT_EQ(::symlink("/etc", (src + "/etc").c_str()), 0);

    const std::string zip = tmp.File("out.zip");
    ASSERT_TRUE(WriteWholeFile(zip, "older archive"));
    ASSERT_EQ(::link(zip.c_str(), tmp.File("older").c_str()), 0);
    ASSERT_TRUE(PackZipFolder(src, zip));
    EXPECT_EQ(ReadWholeFile(tmp.File("older")), "older archive");

    const char* const reader = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        print(i.filename, i.compress_type, len(z.read(i)), z.read(i)[:5].hex())
)";
    const CommandResult r = testsupport::Run({kPython, "-c", reader, zip});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "CT0001.dcm 8 300000 008a19a332\nsub/n\xC3\xA4me.txt 8 5 68656c6c6f\n");
    EXPECT_EQ(ListFiles(tmp.Path(), false).size(), 2u) << "no temporary file left";

    // A missing folder or an archive that cannot be made: false, the older archive kept, nothing left.
    EXPECT_FALSE(PackZipFolder(tmp.File("missing"), zip));
    EXPECT_FALSE(PackZipFolder(src, tmp.File("older") + "/x.zip"));
    EXPECT_FALSE(PackZipFolder(src, "/proc/self/out.zip"));
    EXPECT_TRUE(fs::exists(zip));
    EXPECT_EQ(ListFiles(tmp.Path(), false).size(), 2u);
}
