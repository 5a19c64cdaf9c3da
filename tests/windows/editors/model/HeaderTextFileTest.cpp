// The UTF-16 header export against dcmdump of the same files, and how it replaces a file.
#include "CDicomHeader.h"
#include "HeaderTestFiles.h"
#include "HeaderTextFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
// The export's lines as UTF-8, checked to be UTF-16LE after FF FE with CR LF ends.
std::vector<std::string> ExportLines(const std::string& path)
{
    const std::string bytes = testsupport::ReadWholeFile(path);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    // Joins two bytes into one UTF-16 unit, low byte first, so 41 00 becomes 0x0041. The casts to
    // uint8_t matter where char is signed: E9 would otherwise widen to a negative number and spoil
    // the high byte.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    std::vector<std::string> lines;
    size_t start = 0;
    // Each step jumps over the two units of CR LF. If the text ends with a line end, start
    // finishes at its size; for "a", CR, LF, "b" it would stop at 3 of 4 and the check after the
    // loop would fail.
    for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        lines.push_back(CString(text.substr(start, end - start)).ToUtf8());
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

struct ExportedLine
{
    unsigned group, element;
    std::string vr, length;
};

// The tag is read from the start of the line, the other fields after their labels. A label that is
// missing leaves its string empty, and a line without a tag leaves group and element at 0.
ExportedLine Parse(const std::string& line)
{
    ExportedLine e{};
    char vr[8] = {}, length[16] = {};
    std::sscanf(line.c_str(), "(%4X,%4X)", &e.group, &e.element);
    const size_t v = line.find("VR: ");
    const size_t l = line.find("Length: ");
    // Reading stops at the tab that ends the field, and the width of 7 leaves room for the
    // terminator in the 8-byte buffer.
    if (v != std::string::npos) std::sscanf(line.c_str() + v, "VR: %7[^\t]", vr);
    if (l != std::string::npos) std::sscanf(line.c_str() + l, "Length: %15[^\t]", length);
    e.vr = vr;
    e.length = length;
    return e;
}
} // namespace

TEST(HeaderTextFile, ProposedNames)
{
    // Only the last extension is cut, so "a.b.dcm" keeps "a.b". A name that is nothing but an
    // extension stays whole, as does one without a dot.
    for (auto [in, out] : {std::pair{u"image.001.dcm", "image.001-Header.txt"},
                           {u".dcm", ".dcm-Header.txt"},
                           {u"IMAGE", "IMAGE-Header.txt"},
                           {u"a.b.dcm", "a.b-Header.txt"},
                           {u"IM000123.dcm", "IM000123-Header.txt"}})
        EXPECT_EQ(HeaderTextFile::ProposedName(in).ToUtf8(), out);
}

// Each top-level line carries dcmdump's tag, length and (explicit VR files) VR; items and their
// elements follow their sequence one tab deeper; hidden kinds of elements are all written.
TEST(HeaderTextFile, MatchesDcmdump)
{
    std::vector<std::string> files = {HeaderTestFiles().File("nested.dcm"),
                                      HeaderTestFiles().File("implicit.dcm")};
    const std::string corpus = testsupport::PydicomTestFiles();
    // Without the pydicom corpus the loop adds nothing and the test runs on the two generated
    // files alone.
    for (const char* name :
         {"CT_small.dcm", "MR_small.dcm", "rtplan.dcm", "liver_1frame.dcm", "JPEG2000.dcm"})
        if (!corpus.empty()) files.push_back(corpus + "/" + name);
    testsupport::TempDir out;
    for (const std::string& file : files)
    {
        // Adds the file name to failures inside the loop, which otherwise show only an index or a
        // tag.
        SCOPED_TRACE(file);
        CDicomHeader h;
        ASSERT_TRUE(h.ReadFile(CStringA(file.c_str()), true));
        const std::string target = out.File("export.txt");
        ASSERT_TRUE(HeaderTextFile::Write(h, target));
        std::vector<ExportedLine> top;
        bool sawNested = false;
        for (const std::string& line : ExportLines(target))
        {
            // Searching backwards from position 0 can match only there, so this asks whether the
            // line begins with a tab. Such lines belong to items, which the top-level dump does
            // not list, so they are left out of the count.
            if (line.rfind('\t', 0) == 0)
            {
                sawNested = true;
                continue;
            }
            top.push_back(Parse(line));
        }
        const auto dump = DcmdumpTopLevel(file);
        ASSERT_EQ(top.size(), dump.size());
        for (size_t i = 0; i < top.size(); ++i)
        {
            EXPECT_EQ(top[i].group, dump[i].group) << i;
            EXPECT_EQ(top[i].element, dump[i].element) << i;
            EXPECT_EQ(top[i].length, dump[i].length) << std::hex << dump[i].group << "," << dump[i].element;
            // An implicit VR file stores no VR to compare with, except in group 0002, the file
            // meta information, which DICOM always writes with explicit VR.
            if (!h.IsImplicitVR() || dump[i].group == 0x0002)
            {
                EXPECT_EQ(top[i].vr, dump[i].vr) << std::hex << dump[i].group << "," << dump[i].element;
            }
        }
        // These two files must produce at least one indented line; for the others no nesting is
        // demanded.
        if (file.find("nested") != std::string::npos || file.find("rtplan") != std::string::npos)
        {
            EXPECT_TRUE(sawNested);
        }
    }
}

// Values decode with the element's character set, nested items included.
TEST(HeaderTextFile, DecodesValues)
{
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(HeaderTestFiles().File("nested.dcm").c_str()), true));
    testsupport::TempDir out;
    ASSERT_TRUE(HeaderTextFile::Write(h, out.File("x.txt")));
    std::string all;
    // The lines are joined with a newline so that a search can also cover where a line begins and
    // ends.
    for (const std::string& line : ExportLines(out.File("x.txt")))
        all += line + "\n";
    // A substring search is enough here, and it ignores a padding space after the value.
    for (const char* key : {"patient_name", "first_description", "second_description", "code_meaning"})
        EXPECT_NE(all.find("Value: " + PydicomValue(key)), std::string::npos) << key;
    // (FFFE,E000) is the DICOM item tag. The newlines on both sides make this match a whole line:
    // one tab deep, with the tag and a tab but no value.
    EXPECT_NE(all.find("\n\t(FFFE,E000)\t\n"), std::string::npos);
}

// A read-only file is replaced by a new one that keeps its mode, whatever the umask; a failed write
// keeps the old file and says so.
TEST(HeaderTextFile, ReplacesThroughATemporaryFile)
{
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(CStringA(HeaderTestFiles().File("nested.dcm").c_str()), true));
    testsupport::TempDir out;
    const std::string target = out.File("old.txt");
    ASSERT_TRUE(testsupport::WriteWholeFile(target, std::string(4096, 'o')));
    // Without a write bit an ordinary user could not open the file for writing, so success means
    // it was replaced.
    chmod(target.c_str(), 0444);
    // This mask would turn a new file's 0444 into 0440. Finding 0444 afterwards shows that the
    // mode was set apart from the mask.
    const mode_t old = umask(027);
    const bool written = HeaderTextFile::Write(h, target);
    // Restored before the ASSERT, which would leave the test and let the mask reach later tests.
    umask(old);
    ASSERT_TRUE(written);
    struct stat st
    {
    };
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // st_mode also carries the file type, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(testsupport::ReadWholeFile(target).substr(0, 2), "\xFF\xFE");

    // Writes past 512 bytes fail: the old file stays as it was.
    ASSERT_TRUE(testsupport::WriteWholeFile(target, std::string(4096, 'o')));
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
    // error that the exporter can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again,
    // so lowering that would cripple the rest of the run.
    rlimit small = before;
    small.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later, once the limit and the signal handler are back, so
    // that the test's own output is not subject to the 512 bytes.
    const bool failed = !HeaderTextFile::Write(h, target);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(failed);
    EXPECT_EQ(testsupport::ReadWholeFile(target), std::string(4096, 'o'));
    // One file left means that the failed attempt did not leave its temporary file behind.
    EXPECT_EQ(testsupport::ListFiles(out.Path(), false).size(), 1u);
}
