// The rows of the two hex lists: the readouts through a grid, and the element properties, whose
// offsets are checked against pydicom's value positions and the file's own bytes.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HexGridState.h"
#include "HexValueRows.h"
#include "TagPropertyRows.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
// A missing readout becomes the text "(nil)", so one string comparison covers both a wrong value
// and a value that should be absent; the Python script below prints the same marker.
std::string Or(const std::optional<std::string>& v)
{
    return v ? *v : "(nil)";
}
} // namespace

TEST(HexValueRowsTest, NamesAndReadoutsByRow)
{
    const Bytes bytes{0x41, 0x42, 0x7A, 0xFF, 0xFF, 0xFF, 0xFF};
    // The test owns this block and frees it itself after the last readout, so the grid must not
    // free it.
    auto* data = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    HexGridState grid;
    grid.SetData(data, bytes.size(), false);
    grid.FindPosition(0);
    // Multi-byte rows read low byte first from the cursor: 41 42 is 0x42 * 256 + 0x41 = 16961, and
    // 41 42 7A FF is 0xFF7A4241, which is 4286202433 unsigned and -8764863 signed. Double needs
    // eight bytes and only seven exist. The string stops before 0x7A. "(any)" marks a row whose
    // text is not compared.
    const std::vector<std::pair<const char*, const char*>> rows{{"HEX Value", "41"},
                                                                {"Char", "A"},
                                                                {"Signed Byte", "65"},
                                                                {"Unsigned Byte", "65"},
                                                                {"Signed Short", "16961"},
                                                                {"Unsigned Short", "16961"},
                                                                {"Signed Long", "-8764863"},
                                                                {"Unsigned Long", "4286202433"},
                                                                {"Float", "(any)"},
                                                                {"Double", "(nil)"},
                                                                {"String", "AB"},
                                                                {"", "(nil)"},
                                                                {"Position", "0"}};
    // The loop indexes the table by row, so a differing row count has to end the test here.
    ASSERT_EQ(long(rows.size()), HexValueRows::kRows);
    for (long r = 0; r < HexValueRows::kRows; ++r)
    {
        EXPECT_EQ(HexValueRows::Name(r), rows[size_t(r)].first);
        if (std::string(rows[size_t(r)].second) != "(any)")
        {
            EXPECT_EQ(Or(HexValueRows::Value(grid, r)), rows[size_t(r)].second) << r;
        }
    }
    // The last byte: nothing wider than a byte, and a text of that one byte at most.
    grid.FindPosition(6);
    // Rows 4 to 9 need two, four or eight bytes, and from position 6 only one is left.
    for (long r = 4; r <= 9; ++r)
        EXPECT_FALSE(HexValueRows::Value(grid, r)) << r;
    EXPECT_FALSE(HexValueRows::Value(grid, 10)); // 0xFF is no text
    EXPECT_EQ(Or(HexValueRows::Value(grid, 12)), "6");
    EXPECT_EQ(HexValueRows::Name(13), "");
    EXPECT_FALSE(HexValueRows::Value(grid, -1));
    EXPECT_EQ(HexValueRows::RowColour(0, false), (std::array<double, 3>{0.8, 0.83, 0.8}));
    EXPECT_EQ(HexValueRows::RowColour(3, true), (std::array<double, 3>{0.14, 0.16, 0.18}));
    std::free(data);
}

TEST(HexValueRowsTest, EveryReadoutAtEveryPositionMatchesPythonStruct)
{
    // Bytes of every kind: text runs, 0x7A, controls, high values.
    Bytes bytes;
    // The first 40 bytes stay within 0x20 to 0x7B, for example i = 1 gives 0x20 + 37 = 0x45, "E";
    // the rest spread over the whole byte range.
    for (int i = 0; i < 96; ++i)
        bytes.push_back(static_cast<unsigned char>(i < 40 ? 0x20 + (i * 37) % 0x5C : (i * 97 + 13) % 256));
    std::string hex;
    for (unsigned char b : bytes)
    {
        char two[3];
        // The zero padding matters: bytes.fromhex reads digits in pairs, so 5 must be written as
        // "05".
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    // Python prints one line of 13 cells for each position. The "<" formats read little-endian
    // without alignment, so odd positions work too, and a number that would run past the end is
    // "(nil)": with 96 bytes the last double starts at 88. Chars go up to 0x7A but text runs only
    // up to 0x79. Floats are compared as "%e" text, and NaN and infinity become "(any)".
    const auto py = testsupport::Run(
        {testsupport::kPython, "-c",
         "import struct, sys, math\n"
         "b = bytes.fromhex(sys.argv[1])\n"
         "def f(fmt, n, i, conv):\n"
         "    if i + n > len(b): return '(nil)'\n"
         "    v = struct.unpack_from(fmt, b, i)[0]\n"
         "    return conv(v)\n"
         "def e(v): return '(any)' if math.isnan(v) or math.isinf(v) else '%e' % v\n"
         "for i in range(len(b)):\n"
         "    run = 0\n"
         "    while i + run < len(b) and 0x20 <= b[i + run] <= 0x79: run += 1\n"
         "    text = b[i:i + run].decode('ascii') if 0 < run <= 254 else '(nil)'\n"
         "    cells = ['%02X' % b[i], chr(b[i]) if 0x20 <= b[i] <= 0x7A else '.', f('<b', 1, i, str), "
         "str(b[i]),\n"
         "             f('<h', 2, i, str), f('<H', 2, i, str), f('<i', 4, i, str), f('<I', 4, i, str),\n"
         "             f('<f', 4, i, e), f('<d', 8, i, e), text, '(nil)', str(i)]\n"
         "    print('|'.join(cells))\n",
         hex});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    auto* data = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    HexGridState grid;
    grid.SetData(data, bytes.size(), false);
    std::istringstream lines(py.out);
    std::string line;
    for (uint64_t i = 0; i < bytes.size(); ++i)
    {
        ASSERT_TRUE(std::getline(lines, line)) << i;
        grid.FindPosition(HexGridState::kNone); // no cursor, then the cursor on i
        grid.FindPosition(i);
        std::vector<std::string> cells;
        std::stringstream split(line);
        // The separator cannot occur inside a cell, because "|" is 0x7C and both character cells
        // stop below it.
        for (std::string cell; std::getline(split, cell, '|');)
            cells.push_back(cell);
        // Keeps the indexing below in range even if a line has too few cells.
        cells.resize(HexValueRows::kRows);
        for (long r = 0; r < HexValueRows::kRows; ++r)
            if (cells[size_t(r)] != "(any)")
            {

                EXPECT_EQ(Or(HexValueRows::Value(grid, r)), cells[size_t(r)]) << i << " row " << r;
            }
    }
    std::free(data);
}

TEST(TagPropertyRowsTest, OffsetsMatchPydicomAndTheBytes)
{
    const std::string corpus = testsupport::PydicomTestFiles();
    if (corpus.empty()) GTEST_SKIP() << "no pydicom corpus";
    for (const char* name : {"CT_small.dcm", "MR_small_implicit.dcm", "rtplan.dcm"})
    {
        SCOPED_TRACE(name);
        const std::string path = corpus + "/" + name;
        CDicomHeader file;
        ASSERT_TRUE(file.ReadFile(CStringA(path.c_str()), true));
        const std::string bytes = testsupport::ReadWholeFile(path);
        // pydicom's value positions of the top-level elements past the meta group.
        const auto py =
            testsupport::Run({testsupport::kPython, "-c",
                              "import sys, pydicom\n"
                              "ds = pydicom.dcmread(sys.argv[1])\n"
                              "for tag, e in ds._dict.items():\n"
                              "    tell = getattr(e, 'value_tell', None)\n"
                              "    print('%08X %d' % (int(tag), e.file_tell if tell is None else tell))\n",
                              path});
        ASSERT_EQ(py.exitCode, 0) << py.err;
        // Value positions keyed by group and element. pydicom's raw elements carry value_tell and
        // the converted ones file_tell; the script goes through _dict because ordinary access to
        // the data set would convert the raw ones.
        std::map<uint32_t, uint64_t> tells;
        std::istringstream lines(py.out);
        std::string tagText;
        uint64_t tell = 0;
        // The tag is printed as eight hex digits, so "00280010" becomes the key 0x00280010.
        while (lines >> tagText >> tell)
            tells[uint32_t(std::stoul(tagText, nullptr, 16))] = tell;
        // Guards against a nearly empty listing, with which the loop below would compare next to
        // nothing.
        ASSERT_GT(tells.size(), 10u);
        size_t checked = 0;
        for (unsigned long i = 0; i < file.GetTagCount(); ++i)
        {
            const CDicomTag* e = file.GetTag(i);
            // Builds the same key as the script's tag; the group is widened first so that the
            // shift keeps all its bits.
            const auto it = tells.find(uint32_t(e->GetGroup()) << 16 | e->GetElement());
            // dcmread keeps the meta group apart from the data set, and an element missing from
            // the map has no reference position.
            if (e->GetGroup() == 0x0002 || it == tells.end()) continue;
            SCOPED_TRACE(TagPropertyRows::Value(&file, e, 0).value_or("?"));
            // An optional equals a string only when it holds a value, so a missing offset fails as
            // well.
            EXPECT_EQ(TagPropertyRows::Value(&file, e, 4), std::to_string(it->second));
            // The element's header starts where the tag offset says: group and element, then the VR
            // where the file writes one.
            const int64_t start = TagPropertyRows::TagOffset(&file, e);
            EXPECT_EQ(TagPropertyRows::Value(&file, e, 3), std::to_string(start));
            // These two checks must stop the test, since the reads below go through a raw pointer:
            // four bytes of tag and two of VR.
            ASSERT_GE(start, 0);
            ASSERT_LE(uint64_t(start) + 6, bytes.size());
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
            // Tags are stored low byte first: group 0x0028 stands in the file as 28 00.
            EXPECT_EQ(p[0] | p[1] << 8, e->GetGroup());
            EXPECT_EQ(p[2] | p[3] << 8, e->GetElement());
            // With implicit VR the length follows the tag directly, so there are no VR letters to
            // compare.
            if (!file.IsImplicitVR())
            {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 4, 2), e->GetVR().GetString());
            }
            ++checked;
        }
        // Skipped elements must not let the test pass with hardly anything compared.
        EXPECT_GT(checked, 10u);
    }
}

TEST(TagPropertyRowsTest, RowsOfAnElement)
{
    CDicomHeader set;
    CDicomTag name;
    name.Create(0x0010, 0x0010, 6, reinterpret_cast<const unsigned char*>("Smithy"));
    name.SetVR("PN");
    name.SetOffset(100);
    CDicomTag empty;
    empty.Create(0x0008, 0x0050);
    empty.SetVR("SH");
    // The tag offset is the value offset less the eight header bytes, 100 - 8 = 92: four for the
    // tag and four for VR and length.
    const std::vector<std::string> expected{"0010, 0010", "Patient's Name", "PN", "92", "100", "6", "Smithy"};
    for (long r = 0; r < 7; ++r)
        EXPECT_EQ(Or(TagPropertyRows::Value(&set, &name, r)), expected[size_t(r)]) << r;
    EXPECT_FALSE(TagPropertyRows::Value(&set, &name, 7));
    EXPECT_FALSE(TagPropertyRows::Value(&set, nullptr, 0));
    EXPECT_FALSE(TagPropertyRows::Value(&set, &empty, 6)); // no value, no text
    EXPECT_EQ(TagPropertyRows::Name(3), "Tag Offset");
    EXPECT_EQ(TagPropertyRows::Name(8), "");

    // A value text below 64 characters is shown whole, one of 64 as 60 and "..." (values are even).
    for (size_t length : {62u, 64u})
    {
        const std::string text(length, 'x');
        CDicomTag lt;
        lt.Create(0x0008, 0x4000, unsigned(length), reinterpret_cast<const unsigned char*>(text.data()));
        lt.SetVR("LT");
        // The shortened text is 60 + 3 = 63 characters long.
        EXPECT_EQ(Or(TagPropertyRows::Value(&set, &lt, 6)),
                  length == 62 ? text : std::string(60, 'x') + "...");
    }
}
