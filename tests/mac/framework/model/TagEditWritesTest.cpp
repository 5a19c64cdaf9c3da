// What the dispatch writes for an accepted answer, on small data sets: numbers never wrapped or read as
// 0, the value length limits, the special elements' companions, and the pixel description written only
// where the user changed it.
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "TagEditWrites.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
std::string Bytes(const CDicomHeader& h, unsigned short g, unsigned short e)
{
    const CDicomTag* t = h.GetTag(g, e);
    return t && t->GetData() ? std::string(reinterpret_cast<const char*>(t->GetData()), t->GetDataSize())
                             : std::string();
}

CDicomTag WithVR(unsigned short g, unsigned short e, const char* vr)
{
    CDicomTag t(g, e);
    t.SetVR(vr);
    return t;
}

void PutUS(CDicomHeader& h, unsigned short element, std::uint16_t value)
{
    CDicomTag t(0x0028, element, 2u, reinterpret_cast<unsigned char*>(&value));
    h.AddTag(&t);
}
} // namespace

TEST(TagEditWrites, NumberListsWriteTheirItemsOrNothing)
{
    struct Case
    {
        const char* vr;
        std::vector<std::string> entries;
        bool written;
        std::size_t size;
    } cases[] = {
        {"SL", {"1", "-2"}, true, 8},
        {"US", {"65535", "0"}, true, 4},
        {"FD", {"0.5"}, true, 8},
        {"OF", {"1.5", "2"}, true, 8},
        {"SS", {"40000"}, false, 0},   // would wrap
        {"US", {"12", "abc"}, false, 0}, // would be stored as 0
        {"UL", {"-1"}, false, 0},
        {"SS", {}, false, 0},          // an element is never emptied here
        {"US", std::vector<std::string>(32768, "1"), false, 0}, // 65,536 bytes: too long for the 16-bit field
        {"US", std::vector<std::string>(32767, "1"), true, 65534},
    };
    for (const auto& c : cases)
    {
        CDicomHeader h;
        std::uint16_t old = 7;
        CDicomTag before(0x0009, 0x1001, 2u, reinterpret_cast<unsigned char*>(&old));
        before.SetVR(c.vr);
        h.AddTag(&before);
        EXPECT_EQ(TagEditWrites::WriteNumberList(h, before, c.entries), c.written) << c.vr << c.entries.size();
        const std::string stored = Bytes(h, 0x0009, 0x1001);
        if (c.written)
            EXPECT_EQ(stored.size(), c.size) << c.vr;
        else
            EXPECT_EQ(stored, std::string("\x07\x00", 2)) << c.vr;
    }
    CDicomHeader h;
    const CDicomTag sl = WithVR(0x0018, 0x6020, "SL");
    ASSERT_TRUE(TagEditWrites::WriteNumberList(h, sl, {"1", "-2"}));
    int32_t items[2];
    std::memcpy(items, h.GetTag(0x0018, 0x6020)->GetData(), 8);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], -2);
    EXPECT_EQ(h.GetTag(0x0018, 0x6020)->GetVR(), CStringA("SL"));
}

TEST(TagEditWrites, ChoicesAndBytes)
{
    CDicomHeader h;
    const CDicomTag at = WithVR(0x0020, 0x5000, "AT");
    ASSERT_TRUE(TagEditWrites::WriteAttributeTag(h, at, 0x0010, 0x0020));
    EXPECT_EQ(Bytes(h, 0x0020, 0x5000), std::string("\x10\x00\x20\x00", 4));

    const CDicomTag sex = WithVR(0x0010, 0x0040, "CS");
    const std::pair<long, std::string> entries[] = {{2, "F "}, {1, "M "}, {3, "O "}, {0, ""}, {-1, ""}};
    for (const auto& [entry, text] : entries)
    {
        ASSERT_TRUE(TagEditWrites::WriteSex(h, sex, entry));
        EXPECT_EQ(Bytes(h, 0x0010, 0x0040), text) << entry;
        EXPECT_NE(h.GetTag(0x0010, 0x0040), nullptr);
    }

    // BI has no storage class: only the modality changes; CT rewrites the class where it exists.
    CDicomTag sop(0x0008, 0x0016, CStringA("1.2.840.10008.5.1.4.1.1.4"), CStringA());
    h.AddTag(&sop);
    const CDicomTag modality = WithVR(0x0008, 0x0060, "CS");
    ASSERT_TRUE(TagEditWrites::WriteModality(h, modality, "BI"));
    EXPECT_EQ(Bytes(h, 0x0008, 0x0060), "BI");
    EXPECT_EQ(Bytes(h, 0x0008, 0x0016), std::string("1.2.840.10008.5.1.4.1.1.4\0", 26));
    ASSERT_TRUE(TagEditWrites::WriteModality(h, modality, "CT"));
    EXPECT_EQ(Bytes(h, 0x0008, 0x0016), std::string("1.2.840.10008.5.1.4.1.1.2\0", 26));
    EXPECT_EQ(h.GetTag(0x0002, 0x0002), nullptr);

    // Rows and Columns hold 16 bits: a larger side writes neither.
    PutUS(h, 0x0010, 512);
    PutUS(h, 0x0011, 512);
    EXPECT_FALSE(TagEditWrites::WriteImageSize(h, 70000, 100));
    EXPECT_FALSE(TagEditWrites::WriteImageSize(h, 100, 0));
    EXPECT_EQ(h.m_nRows, 512);
    EXPECT_TRUE(TagEditWrites::WriteImageSize(h, 65535, 10));
    EXPECT_EQ(h.m_nRows, 10);
    EXPECT_EQ(h.m_nColumns, 65535);

    // Hex bytes go to the 32-bit length field; none leaves no value. Text is trimmed, IS is not.
    const CDicomTag ob = WithVR(0x0009, 0x1002, "OB");
    const unsigned char raw[3] = {1, 2, 3};
    ASSERT_TRUE(TagEditWrites::WriteBytes(h, ob, raw, 3));
    EXPECT_EQ(h.GetTag(0x0009, 0x1002)->GetLongSize(), 4u);
    EXPECT_EQ(Bytes(h, 0x0009, 0x1002), std::string("\x01\x02\x03\x00", 4));
    ASSERT_TRUE(TagEditWrites::WriteBytes(h, ob, nullptr, 0));
    EXPECT_EQ(h.GetTag(0x0009, 0x1002)->GetDataSize(), 0u);
    ASSERT_TRUE(TagEditWrites::WriteText(h, WithVR(0x0008, 0x1030, "LO"), CStringA("  Head  "), CStringA()));
    EXPECT_EQ(Bytes(h, 0x0008, 0x1030), "Head");
    ASSERT_TRUE(TagEditWrites::WriteUntrimmed(h, WithVR(0x0020, 0x0013, "IS"), " 12"));
    EXPECT_EQ(Bytes(h, 0x0020, 0x0013), " 12 ");
}

TEST(TagEditWrites, PixelDescriptionKeepsWhatThePanelCannotShow)
{
    // 16-bit RGB with 14 bits stored: the panel's lists cannot hold that, so an untouched OK answers
    // other numbers than the file's. None of them may be written.
    CDicomHeader h;
    for (const auto& [element, value] : std::initializer_list<std::pair<unsigned short, std::uint16_t>>{
             {0x0002, 3}, {0x0006, 1}, {0x0100, 16}, {0x0101, 14}, {0x0102, 13}, {0x0103, 0}})
        PutUS(h, element, value);
    CDicomTag rgb(0x0028, 0x0004, CStringA("RGB "), CStringA());
    h.AddTag(&rgb);

    PixelModuleLists panel;
    TagEditWrites::LoadPixelModule(h, panel);
    panel.load();
    if (panel.accept())
    {
        EXPECT_FALSE(TagEditWrites::WritePixelModule(h, panel, CStringA()));
    }
    EXPECT_EQ(h.m_nBitsStored, 14);
    EXPECT_EQ(h.m_nHighBit, 13);
    EXPECT_EQ(h.m_nPlanarConfiguration, 1);
    EXPECT_EQ(Bytes(h, 0x0028, 0x0004), "RGB ");

    // A changed bits allocated is written, the rest stays.
    PixelModuleLists changed;
    TagEditWrites::LoadPixelModule(h, changed);
    changed.load();
    changed.chooseBitsAllocated(2); // 8
    ASSERT_TRUE(changed.accept());
    EXPECT_TRUE(TagEditWrites::WritePixelModule(h, changed, CStringA()));
    EXPECT_EQ(h.m_nBitsAllocated, 8);
    EXPECT_EQ(Bytes(h, 0x0028, 0x0004), "RGB ");
}

// The file editor reads a file without its images; a Transfer Syntax UID changed there to an
// uncompressed one writes the coded frames out uncompressed, whatever their depth: 16- and 32-bit RGB
// run-length frames, one and two of them, come out as pydicom decodes the source.
TEST(TagEditWrites, AnUncompressedSyntaxForACodedFileWritesItsDecodedSamples)
{
    if (testsupport::PydicomTestFiles().empty()) GTEST_SKIP() << "pydicom's corpus missing";
    testsupport::TempDir dir;
    std::string pairs;
    int n = 0;
    for (const char* name : {"SC_rgb_rle_16bit.dcm", "SC_rgb_rle_16bit_2frame.dcm", "SC_rgb_rle_32bit.dcm",
                             "SC_rgb_rle_32bit_2frame.dcm", "MR_small_RLE.dcm"})
    {
        SCOPED_TRACE(name);
        const std::string input = testsupport::PydicomTestFiles() + "/" + name;
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA(input.c_str()), false));
        ASSERT_TRUE(TagEditWrites::WriteTransferSyntax(file, "1.2.840.10008.1.2.1", CStringA()));
        const std::string copy = dir.File("edited" + std::to_string(n++) + ".dcm");
        ASSERT_TRUE(file.WriteFile(CStringA(copy.c_str())));
        pairs += input + "\t" + copy + "\n";
    }
    const auto check = testsupport::Run({testsupport::kPython, "-c", R"(
import sys, pydicom
bad = 0
for line in sys.stdin.read().splitlines():
    a, b = line.split('\t')
    x, y = pydicom.dcmread(a), pydicom.dcmread(b)
    if y.file_meta.TransferSyntaxUID != '1.2.840.10008.1.2.1' or x.pixel_array.dtype != y.pixel_array.dtype \
            or not (x.pixel_array == y.pixel_array).all():
        print('differs', a); bad += 1
print('bad', bad)
)"},
                                        pairs);
    ASSERT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "bad 0\n");
}
