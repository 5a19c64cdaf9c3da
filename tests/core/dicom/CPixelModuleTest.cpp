/*
 * Builds small data sets in memory and checks what CPixelModule derives from them: compression
 * name, pixel ratios, image size, window and rescale per frame, and colour palettes. A CTagArray
 * is itself a CPixelModule, so it is passed to its own methods and then holds the results.
 * SetPixelModule fills the general members, UpdateWindowModule rebuilds the per-frame records, and
 * FillPalettes is called separately to load the colour tables. Two tests take their expected
 * numbers from pydicom, run as a separate process.
 */
#include "CPixelModule.h"
#include "CTagArray.h"
#include "ElementBuilders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using elements::Item;
using elements::Text;
using elements::Words;

// Takes single bytes where Words takes 16-bit values, so a palette table can have 8 or 16 bits per
// entry. The tag is allocated here and handed on to a list or sequence, not deleted by the tests.
CDicomTag* Bytes(unsigned short g, unsigned short e, const std::vector<unsigned char>& bytes)
{
    auto* t = new CDicomTag();
    t->Create(g, e, CStringA("OW"), 0, 0, (unsigned int)bytes.size(), bytes.data());
    return t;
}

CDicomTag* Sequence(unsigned short g, unsigned short e, std::vector<CDicomTag*> items)
{
    auto* sq = new CDicomTag(g, e);
    // Undefined length: the sequence ends by a delimiter, not by a byte count, so none has to be
    // worked out for the items.
    sq->SetLongSize(0xFFFFFFFF);
    for (CDicomTag* i : items)
        sq->InsertTag(i);
    return sq;
}

// A functional-groups item holding a Frame VOI LUT and a Pixel Value Transformation macro.
CDicomTag* FrameGroups(const char* center, const char* width, const char* intercept, const char* slope)
{
    // A null center or intercept leaves out the whole macro instead of adding an empty one. Width
    // is looked at just with a center, and slope just with an intercept.
    std::vector<CDicomTag*> children;
    if (center)
        children.push_back(Sequence(
            0x0028, 0x9132, {Item({Text(0x0028, 0x1050, "DS", center), Text(0x0028, 0x1051, "DS", width)})}));
    if (intercept)
        children.push_back(
            Sequence(0x0028, 0x9145,
                     {Item({Text(0x0028, 0x1052, "DS", intercept), Text(0x0028, 0x1053, "DS", slope)})}));
    return Item(children);
}

void Add(CTagArray& list, CDicomTag* e)
{
    list.InsertTag(e, true);
}
} // namespace

TEST(CPixelModule, CompressionNames)
{
    struct Case
    {
        const char* uid;
        const char* name;
        bool result;
    } cases[] = {
        {"1.2.840.10008.1.2.1", "NONE", true},
        {"1.2.840.10008.1.2.4.70 ", "JPEG Lossless", true},
        {"1.2.840.10008.1.2.4.51", "JPEG", true},
        {"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless", true},
        {"1.2.840.10008.1.2.4.91", "JPEG2000 Lossy", true},
        {"1.2.840.10008.1.2.5", "RLE", true},
        {"1.2.840.10008.1.2.4.101", "MPEG", true},
        {"1.2.3.4", "UNKNOWN", true},
        {"", "UNKNOWN", false},
    };
    for (const Case& c : cases)
    {
        CPixelModule module;
        CDicomTag ts(0x0002, 0x0010, CStringA("UI"), CStringA(""), CStringA(""));
        if (*c.uid) ts.SetData(reinterpret_cast<const unsigned char*>(c.uid), (unsigned)strlen(c.uid));
        EXPECT_EQ(module.UpdateTransferSyntaxModule(&ts), c.result) << c.uid;
        EXPECT_STREQ(module.m_szCompression, c.name) << c.uid;
    }
    CPixelModule module;
    // Rows is not a transfer syntax, so the module refuses the tag, as it does a null pointer.
    CDicomTag rows(0x0028, 0x0010);
    EXPECT_FALSE(module.UpdateTransferSyntaxModule(&rows));
    EXPECT_FALSE(module.UpdateTransferSyntaxModule(nullptr));
}

TEST(CPixelModule, RatiosAndMembers)
{
    // A ratio is the first number divided by the second: 0.6\0.3 gives 2 and 4\3 gives 1.333. The
    // result stays 0 without a backslash, with an empty first number, and for lopsided pairs such
    // as 1\20 (0.05) or 20\1.
    struct Case
    {
        unsigned short element;
        const char* value;
        double spacing, aspect;
    } cases[] = {
        {0x0030, "0.5\\0.5", 1, 0},   {0x0030, "1\\20", 0, 0}, {0x0030, "0.5/0.5", 0, 0},
        {0x0030, "0.6\\0.3", 2, 0},   {0x0030, "\\0.3", 0, 0}, {0x0034, "1\\1", 0, 1},
        {0x0034, "4\\3", 0, 4.0 / 3}, {0x0034, "20\\1", 0, 0},
    };
    for (const Case& c : cases)
    {
        CPixelModule module;
        CDicomTag e(0x0028, c.element, CStringA(c.value));
        module.UpdatePixelModule(&e);
        EXPECT_DOUBLE_EQ(module.m_dSpacingRatio, c.spacing) << c.value;
        EXPECT_DOUBLE_EQ(module.m_dAspectRatio, c.aspect) << c.value;
    }

    CTagArray list;
    Add(list, Text(0x0018, 0x1063, "DS", "33.3"));
    Add(list, Text(0x0020, 0x0013, "IS", "12"));
    Add(list, Words(0x0028, 0x0002, "US", {1}));
    Add(list, Words(0x0028, 0x0010, "US", {40000})); // above 32767: kept unsigned
    Add(list, Words(0x0028, 0x0011, "US", {512}));
    Add(list, Words(0x0028, 0x0100, "US", {16}));
    Add(list, Words(0x0028, 0x0101, "US", {12}));
    Add(list, Words(0x0028, 0x0102, "US", {11}));
    Add(list, Words(0x0028, 0x0103, "US", {1}));
    // Stored as US, but Pixel Representation 1 means signed pixels, so the element is expected to
    // come back as SS: 0xFC18 is 64536, and 64536 - 65536 = -1000.
    Add(list, Words(0x0028, 0x0106, "US", {0xFC18}));
    list.SetPixelModule(list);
    EXPECT_DOUBLE_EQ(list.m_dFrameTime, 33.3);
    EXPECT_EQ(list.m_nInstanceNumber, 12);
    EXPECT_EQ(list.m_nRows, 40000);
    EXPECT_EQ(list.m_nColumns, 512);
    EXPECT_EQ(list.m_nBitsAllocated, 16);
    EXPECT_EQ(list.m_nBitsStored, 12);
    EXPECT_EQ(list.m_nHighBit, 11);
    EXPECT_EQ(list.m_nPixelRepresentation, 1);
    EXPECT_STREQ(list.GetTag(0x0028, 0x0106)->GetVR(), "SS");
    EXPECT_EQ(list.GetTag(0x0028, 0x0106)->GetIntegerValue(), -1000);
    // The list has no transfer syntax element, and the name is then NONE, not UNKNOWN.
    EXPECT_STREQ(list.m_szCompression, "NONE");
    // No Number of Frames: one frame, but no per-frame records until the window module is rebuilt.
    EXPECT_EQ(list.m_nFrames, 1);
    EXPECT_TRUE(list.m_vWindowData.empty());
    // Without a record the getters fall back to neutral values: slope 1, so that rescaling changes
    // nothing, and center 0.
    EXPECT_EQ(list.GetRescaleSlope(0), 1);
    EXPECT_EQ(list.GetWindowCenter(0), 0);
    EXPECT_EQ(CPixelModule::GetSamplePerPixelFromHeader(list), 0); // US is not read here

    CPixelModule copy;
    copy = list;
    EXPECT_EQ(copy.m_nRows, 40000);
    EXPECT_TRUE(copy.m_vWindowData.empty());
}

TEST(CPixelModule, ClassicWindowAndRescale)
{
    // Of several values the first counts, and fractions are cut toward zero: 40.7 gives 40 and
    // -40.7 gives -40. A slope of 0 is replaced by 1; with intercept 0 that changes no pixel, so
    // HasRescale is false. An intercept of -1024 or a slope of 2.5 makes it true.
    struct Case
    {
        const char* center;
        const char* width;
        const char* slope;
        const char* intercept;
        int expectCenter, expectWidth;
        double expectSlope, expectIntercept;
        bool hasRescale;
    } cases[] = {
        {"40\\400", "400\\1500", "1", "-1024", 40, 400, 1, -1024, true},
        {"40.7", "80", "0", "0", 40, 80, 1, 0, false},
        {"-40.7", "80", "2.5", "0", -40, 80, 2.5, 0, true},
        {nullptr, nullptr, nullptr, nullptr, 0, 0, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        CTagArray list;
        Add(list, Text(0x0008, 0x0060, "CS", "CT"));
        Add(list, Text(0x0028, 0x0008, "IS", "3"));
        if (c.center)
        {
            Add(list, Text(0x0028, 0x1050, "DS", c.center));
            Add(list, Text(0x0028, 0x1051, "DS", c.width));
            Add(list, Text(0x0028, 0x1052, "DS", c.intercept));
            Add(list, Text(0x0028, 0x1053, "DS", c.slope));
        }
        list.SetPixelModule(list);
        // An assertion because three records are needed for the frame loop to mean anything: the
        // one top-level window has to reach all of them.
        ASSERT_EQ(list.m_vWindowData.size(), 3u);
        for (unsigned long f = 0; f < 3; ++f)
        {
            EXPECT_EQ(list.GetWindowCenter(f), c.expectCenter);
            EXPECT_EQ(list.GetWindowWidth(f), c.expectWidth);
            EXPECT_EQ(list.WindowExist(f), c.center != nullptr);
            EXPECT_EQ(list.HasRescale(f), c.hasRescale);
            EXPECT_DOUBLE_EQ(list.GetRescaleSlope(f), c.expectSlope);
            EXPECT_DOUBLE_EQ(list.GetRescaleIntercept(f), c.expectIntercept);
        }
        // Frame 3 is one past the last record and has to give the neutral values, not read beyond
        // the vector.
        EXPECT_EQ(list.GetWindowCenter(3), 0);
        EXPECT_EQ(list.GetRescaleSlope(3), 1);
    }
}

TEST(CPixelModule, EnhancedMultiFrameWindowAndRescale)
{
    // The fallback works per macro, not per frame. Frame 1 has its own window but no rescale, so
    // it keeps center -40 and takes slope 0.5 from the shared group. Without that group the slope
    // is 1 and frame 2 has no window at all.
    for (bool withShared : {true, false})
    {
        CTagArray list;
        Add(list, Text(0x0008, 0x0060, "CS", "MR"));
        Add(list, Text(0x0028, 0x0008, "IS", "3"));
        if (withShared) Add(list, Sequence(0x5200, 0x9229, {FrameGroups("300", "600", "-5", "0.5")}));
        // Frame 2 has neither macro: the shared group stands in for it.
        Add(list, Sequence(0x5200, 0x9230,
                           {FrameGroups("10", "20", "1", "2"), FrameGroups("-40.7", "400", nullptr, nullptr),
                            FrameGroups(nullptr, nullptr, nullptr, nullptr)}));
        list.SetPixelModule(list);
        ASSERT_EQ(list.m_vWindowData.size(), 3u);
        EXPECT_EQ(list.GetWindowCenter(0), 10);
        EXPECT_EQ(list.GetWindowWidth(0), 20);
        EXPECT_DOUBLE_EQ(list.GetRescaleSlope(0), 2);
        EXPECT_DOUBLE_EQ(list.GetRescaleIntercept(0), 1);
        EXPECT_EQ(list.GetWindowCenter(1), -40);
        EXPECT_EQ(list.GetWindowCenter(2), withShared ? 300 : 0);
        EXPECT_EQ(list.WindowExist(2), withShared);
        EXPECT_DOUBLE_EQ(list.GetRescaleSlope(1), withShared ? 0.5 : 1);
        EXPECT_DOUBLE_EQ(list.GetRescaleIntercept(2), withShared ? -5 : 0);

        // A top-level window is taken for every frame before the functional groups.
        CDicomTag top(0x0028, 0x1050, "99");
        list.AddTag(&top);
        // Rebuilds the records with the new element in place. Frame 0 had center 10 from its own
        // group and now gets 99, as does frame 2, which had the shared one or none.
        list.UpdateWindowModule(list);
        EXPECT_EQ(list.GetWindowCenter(0), 99);
        EXPECT_EQ(list.GetWindowCenter(2), 99);
    }

    // The per-frame item count rules over Number of Frames; absurd counts are bounded.
    CTagArray huge;
    Add(huge, Text(0x0028, 0x0008, "IS", "2000000000"));
    huge.SetPixelModule(huge);
    EXPECT_EQ((int)huge.m_vWindowData.size(), CPixelModule::kMaxFrameRecords);
    // This index lies within the claimed 2000000000 frames but far past the records kept, so the
    // getter has to check against the records.
    EXPECT_EQ(huge.GetWindowCenter(1999999999), 0);
}

TEST(CPixelModule, WindowMatchesPydicomOnCorpusFile)
{
    // A corpus file with a multi-valued window: our elements get the file's raw value texts and must
    // read the numbers pydicom reads.
    std::string folder = testsupport::PydicomTestFiles();
    if (folder.empty()) GTEST_SKIP() << "pydicom corpus missing";
    // The script prints the four raw texts one per line and then one line with the four parsed
    // numbers. The reads below depend on that order.
    auto py = testsupport::Run(
        {testsupport::kPython, "-c",
         "import sys, pydicom\nds = pydicom.dcmread(sys.argv[1], stop_before_pixels=True)\n"
         "for t in (0x00281050, 0x00281051, 0x00281052, 0x00281053):\n"
         "    print(ds.get_item(t).value.decode().strip())\n"
         "def first(v):\n    return v[0] if isinstance(v, pydicom.multival.MultiValue) else v\n"
         "print(first(ds.WindowCenter), first(ds.WindowWidth), ds.RescaleIntercept, ds.RescaleSlope)\n",
         folder + "/J2K_pixelrep_mismatch.dcm"});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    std::istringstream in(py.out);
    std::string raw[4];
    // Whole lines, since a raw value holds several numbers joined by backslashes; the parsed
    // numbers after them are read one by one.
    for (std::string& r : raw)
        std::getline(in, r);
    double center, width, intercept, slope;
    in >> center >> width >> intercept >> slope;
    // With a single value the test would pass without showing that the first of several is chosen.
    ASSERT_NE(raw[0].find('\\'), std::string::npos); // the file's window is multi-valued
    CTagArray list;
    // Adding i to 0x1050 gives center, width, intercept and slope, the order in which the script
    // printed them.
    for (unsigned short i = 0; i < 4; ++i)
        Add(list, Text(0x0028, 0x1050 + i, "DS", raw[i]));
    Add(list, Words(0x0028, 0x0010, "US", {128}));
    list.SetPixelModule(list);
    // There is no Number of Frames here, and SetPixelModule alone then leaves no per-frame
    // records, so the getters would return their neutral values.
    list.UpdateWindowModule(list);
    EXPECT_EQ(list.GetWindowCenter(0), (int)center);
    EXPECT_EQ(list.GetWindowWidth(0), (int)width);
    EXPECT_DOUBLE_EQ(list.GetRescaleIntercept(0), intercept);
    EXPECT_DOUBLE_EQ(list.GetRescaleSlope(0), slope);
}

TEST(CPixelModule, Palettes)
{
    std::vector<unsigned char> ramp(256), wide(512);
    for (int i = 0; i < 256; ++i)
    {
        ramp[i] = (unsigned char)i;
        wide[2 * i] = (unsigned char)(255 - i); // low bytes
        wide[2 * i + 1] = 0;
    }
    // A descriptor holds the entry count, the first mapped value and the bits. The data size
    // overrules the bits: 256 bytes for 256 entries are 8-bit even though 16 is stated, and 512
    // bytes are 16-bit even though 8 is stated. A count of 0 stands for 65536, which at 2 bytes
    // each takes 131072.
    struct Case
    {
        std::vector<uint16_t> descriptor;
        std::vector<unsigned char> data;
        bool ok;
        int entries, bits;
        int first; // table byte 0
    } cases[] = {
        {{256, 0, 16}, ramp, true, 256, 8, 0},
        {{256, 0, 8}, wide, true, 256, 16, 255}, // all high bytes 0: the low bytes count
        {{0, 0, 16}, std::vector<unsigned char>(131072, 0x80), true, 65536, 16, 0x80},
        {{256, 0}, ramp, false, 0, 0, 0}, // a descriptor of 4 bytes
    };
    for (const Case& c : cases)
    {
        CTagArray list;
        for (unsigned short colour = 0; colour < 3; ++colour)
        {
            Add(list, Words(0x0028, 0x1101 + colour, "US", c.descriptor));
            Add(list, Bytes(0x0028, 0x1201 + colour, c.data));
        }
        EXPECT_EQ(list.FillPalettes(list), c.ok);
        // A refused palette leaves no table to look at.
        if (!c.ok) continue;
        EXPECT_EQ(list.m_nRedEntries, c.entries);
        EXPECT_EQ(list.m_nGreenBits, c.bits);
        unsigned char* red = list.GetRedPalette();
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red[0], c.first);
        // GetRedPalette returns a malloc buffer that belongs to the caller, so it is released with
        // free, not delete.
        free(red);
    }

    // Entry counts that differ between colours are refused.
    CTagArray mismatch;
    Add(mismatch, Words(0x0028, 0x1101, "US", {256, 0, 8}));
    Add(mismatch, Words(0x0028, 0x1102, "US", {256, 0, 8}));
    // One entry fewer in blue than in red and green is enough for a refusal; no table data is
    // given here.
    Add(mismatch, Words(0x0028, 0x1103, "US", {255, 0, 8}));
    EXPECT_FALSE(mismatch.FillPalettes(mismatch));

    // A short table: the colour map reads 0 past its end instead of past the buffer.
    CTagArray small;
    Add(small, Text(0x0008, 0x0070, "LO", "ACME CORP"));
    Add(small, Text(0x0028, 0x0004, "CS", "PALETTE COLOR"));
    for (unsigned short colour = 0; colour < 3; ++colour)
    {
        // Four 8-bit entries, so index 3 is the last real one (40), and indexes 4 and 255 of the
        // 256-entry colour map must read 0.
        Add(small, Words(0x0028, 0x1101 + colour, "US", {4, 0, 8}));
        Add(small, Bytes(0x0028, 0x1201 + colour, {10, 20, 30, 40}));
    }
    ASSERT_TRUE(small.FillPalettes(small));
    tagCUSTOMPALETTE palette;
    ASSERT_TRUE(small.GetPalette(palette));
    // The name comes from the Manufacturer element, with the blank turned into an underscore.
    EXPECT_STREQ(palette.szName, "ACME_CORP");
    EXPECT_EQ(palette.nRed[3], 40u);
    EXPECT_EQ(palette.nBlue[4], 0u);
    EXPECT_EQ(palette.nGreen[255], 0u);
}

TEST(CPixelModule, SegmentedPaletteIsExpandedLikePydicom)
{
    // Discrete, linear and a second discrete segment, then an indirect copy of the first two segments
    // (byte offset 0).
    std::vector<uint16_t> segments = {0, 3, 0, 100, 200, 1, 5, 1000, 0, 2, 7, 7};
    std::string words;
    for (size_t i = 0; i < segments.size(); ++i)
        words += (i ? "," : "") + std::to_string(segments[i]);
    auto py = testsupport::Run({testsupport::kPython, "-c",
                                "from pydicom.pixel_data_handlers.util import _expand_segmented_lut as f\n"
                                "print(' '.join(str(v) for v in f((" +
                                    words + ",), '<H')))\n"});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    std::vector<int> expected;
    std::istringstream in(py.out);
    for (int v; in >> v;)
        expected.push_back(v);
    ASSERT_EQ(expected.size(), 10u);

    std::vector<uint16_t> withIndirect = segments;
    // Opcode 2 repeats 2 segments from an offset given as low word and high word, both 0 here. The
    // copy adds 3 + 5 = 8 entries, so blue ends with 18.
    withIndirect.insert(withIndirect.end(), {2, 2, 0, 0});
    CTagArray list;
    for (unsigned short colour = 0; colour < 3; ++colour)
    {
        Add(list, Words(0x0028, 0x1101 + colour, "US", {0, 0, 16}));
        Add(list, Words(0x0028, 0x1221 + colour, "OW", colour == 2 ? withIndirect : segments));
    }
    ASSERT_FALSE(list.FillPalettes(list)); // blue holds the indirect copy: 18 entries against 10
    // The refusal concerns the differing counts; the expanded tables stay in place and can be
    // compared. The count is the expanded 10, not the 65536 that a descriptor count of 0 stands
    // for, and 10 entries of 2 bytes make 20.
    ASSERT_EQ(list.m_nRedEntries, 10);
    ASSERT_EQ(list.m_nRedDataSize, 20);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        uint16_t v;
        // The table is addressed in bytes, so memcpy reads each 16-bit entry without relying on
        // its alignment.
        memcpy(&v, list.m_pRedData + 2 * i, 2);
        EXPECT_EQ(v, expected[i]) << i;
    }
    ASSERT_EQ(list.m_nBlueEntries, 18);
    uint16_t last;
    memcpy(&last, list.m_pBlueData + 2 * 17, 2);
    EXPECT_EQ(last, 1000); // the indirect copy ends with the linear segment again

    // Segment data that runs past its end is refused.
    CTagArray broken;
    Add(broken, Words(0x0028, 0x1101, "US", {0, 0, 16}));
    // The segment announces 9 values but just 2 follow. Nothing may be left behind from the failed
    // expansion, so the pointer stays null.
    Add(broken, Words(0x0028, 0x1221, "OW", {0, 9, 1, 2}));
    EXPECT_FALSE(broken.FillPalettes(broken));
    EXPECT_EQ(broken.m_pRedData, nullptr);
}
