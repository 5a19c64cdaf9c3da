// Header text export against a golden file written from the export's definition.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "DicomFixtures.h"
#include "HeaderTextExport.h"
#include "NSDicomString.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using fixtures::Bytes;
using fixtures::DataSet;
using fixtures::Text;

namespace
{
Bytes Le(uint64_t v, int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

// Every value form of the export, a description cut at 48 characters, unknown tags, and a
// Latin-1 name inside an item that inherits the data set's character set.
Bytes ExportDataSet()
{
    DataSet d(true);
    d.Element(0x0008, 0x0005, "CS", Bytes{'I', 'S', 'O', '_', 'I', 'R', ' ', '1', '0', '0'})
        .Element(0x0008, 0x0060, "CS", Text("CT"))
        .Element(0x0009, 0x1001, "LO", Text("PRIV"))
        .Element(0x0010, 0x0010, "PN", Text("M\xfcller^Hans"))
        .Element(0x0012, 0x0087, "DA", Text("20240131"))
        .Element(0x0018, 0x1310, "US", Bytes{0, 0, 0, 1, 0, 1, 0, 0})
        .Element(0x0018, 0x9087, "FD", Le(0x3FF8000000000000ull, 8))
        .Element(0x0018, 0x9219, "SS", Le(0xFFFE, 2))
        .Element(0x0028, 0x0010, "US", Le(512, 2))
        .Element(0x0028, 0x9001, "UL", Le(7, 4))
        .Element(0x0029, 0x1002, "FL", Le(0x40200000, 4))
        .Element(0x0029, 0x1003, "SL", Le(0xFFFFFFF9, 4))
        .Header(0x0040, 0x0275, "SQ", 0xFFFFFFFF)
        .Item()
        .Element(0x0008, 0x0100, "SH", Text("A1"))
        .Element(0x0008, 0x0104, "LO",
                 Text("Gr\xf6\xdf"
                      "e"))
        .ItemEnd()
        .SequenceEnd()
        .Element(0x7FE0, 0x0010, "OW", Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    return d.Get();
}
} // namespace

TEST(HeaderTextExport, SavedTextMatchesTheGoldenFile)
{
    Bytes bytes = ExportDataSet();
    CDicomHeader h;
    ASSERT_TRUE(h.ReadFile(bytes.data(), (unsigned long)bytes.size()));
    testsupport::TempDir dir;
    const std::string path = dir.File("header.txt");
    EXPECT_TRUE(NSDicomString::saveAsText_withName(&h, CStringA(path.c_str())));
    EXPECT_EQ(testsupport::ReadWholeFile(path),
              testsupport::ReadWholeFile(std::string(QM_FIXTURE_DIR) + "/header_export.txt"));

    // The core's form gives items a line of their own and keeps the value bytes as they are.
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    ASSERT_NE(stream, nullptr);
    WriteDicomTag(stream, &h, h.GetTag(0x0040, 0x0275), -1, "ISO_IR 100");
    std::fclose(stream);
    const std::string core(text, size);
    std::free(text);
    EXPECT_NE(core.find("\r\n\t(FFFE,E000)\t\r\n\t\t(0008,0100)\t"), std::string::npos) << core;
    EXPECT_NE(core.find("Value: Gr\xf6\xdf"
                        "e"),
              std::string::npos);

    // Nothing is written where the file cannot be created, and the caller hears of it.
    EXPECT_FALSE(NSDicomString::saveAsText_withName(&h, CStringA((dir.Path() + "/missing/header.txt").c_str())));
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), true).size(), 1u);
}
