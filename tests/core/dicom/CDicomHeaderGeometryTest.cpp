// Frame geometry of data sets and the header transforms that follow image edits.
#include "CDicomHeader.h"
#include "CRect.h"
#include "ElementBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace elements;

void Add(CDicomHeader& h, CDicomTag* e)
{
    h.InsertTag(e, true);
}

std::string TextOf(const CDicomTag* e)
{
    return e ? std::string((const char*)e->GetData(), e->GetDataSize()) : "<none>";
}

// An enhanced multi-frame data set: orientation and slice thickness shared, spacing and position per frame.
void MakeEnhanced(CDicomHeader& h, int frames)
{
    std::vector<CDicomTag*> items;
    // Frame f lies at z = 2f, so frame 3 is at 6, and frame 1 alone has unequal spacing. That lets
    // a lookup that takes the wrong frame or swaps the axes show up.
    for (int f = 0; f < frames; ++f)
        items.push_back(Item({
            Sequence(0x0020, 0x9113, {Item({Text(0x0020, 0x0032, "DS", "0\\0\\" + std::to_string(f * 2))})}),
            Sequence(0x0028, 0x9110, {Item({Text(0x0028, 0x0030, "DS", f == 1 ? "0.8\\0.7" : "0.5\\0.5")})}),
        }));
    Add(h, Text(0x0008, 0x0060, "CS", "MR"));
    Add(h, Text(0x0028, 0x0008, "IS", std::to_string(frames)));
    // Slice thickness sits in the shared (0028,9110), while each per-frame item has a (0028,9110)
    // of its own with spacing and no thickness. A thickness lookup must therefore go on to the
    // shared group even when the per-frame sequence exists.
    Add(h, Sequence(
               0x5200, 0x9229,
               {Item({Sequence(0x0020, 0x9116, {Item({Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\0\\-1")})}),
                      Sequence(0x0028, 0x9110, {Item({Text(0x0018, 0x0050, "DS", "3.0")})}),
                      Sequence(
                          0x0028, 0x9132,
                          {Item({Text(0x0028, 0x1050, "DS", "40"), Text(0x0028, 0x1051, "DS", "400")})})})}));
    Add(h, Sequence(0x5200, 0x9230, items));
    // Comes last because the header is its own source here: the frame count and both groups have
    // to be in place first.
    h.SetPixelModule(h);
}
} // namespace

TEST(HeaderGeometry, OrientationLabels)
{
    // Patient axes run +x to left (L), +y to posterior (P), +z to head (H). A row direction of
    // 1\0\0 therefore puts L on the right edge and R on the left. In the fifth row cosines and
    // letters disagree, and the cosines win: right is RF, not A. "L/HP" shows that a slash
    // separates too, and that the opposite edge inverts letter by letter, HP to FA.
    struct Case
    {
        const char* orientation; // (0020,0037), or null
        const char* patient;     // (0020,0020), or null
        const char* left;
        const char* right;
        const char* top;
        const char* bottom;
    } cases[] = {
        {"1\\0\\0\\0\\1\\0", nullptr, "R", "L", "A", "P"},
        {"1\\0\\0\\0\\0\\-1", nullptr, "R", "L", "H", "F"},
        {"0.15\\0.98\\0\\0\\0\\-1", nullptr, "A", "P", "H", "F"}, // 0.15 drops below 0.2
        {"0.7\\0.7\\0\\0\\0\\-1", nullptr, "RA", "LP", "H", "F"},
        {"-0.7071\\0\\-0.7071\\0\\1\\0", "A\\F", "LH", "RF", "A", "P"},
        {nullptr, "A\\F", "P", "A", "H", "F"},
        {nullptr, "L/HP", "R", "L", "FA", "HP"},
        {nullptr, "", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation ? c.orientation : c.patient);
        CDicomHeader h;
        if (c.patient) Add(h, Text(0x0020, 0x0020, "CS", c.patient));
        if (c.orientation) Add(h, Text(0x0020, 0x0037, "DS", c.orientation));
        // Filled with "x" so that the row with an empty patient orientation proves the labels are
        // cleared, not just left alone.
        CStringA labels[4] = {"x", "x", "x", "x"};
        ASSERT_TRUE(h.GetImageOrientation(0UL, labels));
        EXPECT_STREQ(labels[0], c.left);
        EXPECT_STREQ(labels[1], c.right);
        EXPECT_STREQ(labels[2], c.top);
        EXPECT_STREQ(labels[3], c.bottom);
    }
    // With neither element present the call fails, unlike an element that is present but empty,
    // which succeeds with blank labels.
    CDicomHeader none;
    CStringA labels[4];
    EXPECT_FALSE(none.GetImageOrientation(0UL, labels));
}

TEST(HeaderGeometry, PositionAndOrientationNumbers)
{
    CDicomHeader h;
    // Two of three coordinates: the call returns false but has already written x and y, and z
    // keeps its 9. Callers can't rely on their variables being unchanged after a failure.
    Add(h, Text(0x0020, 0x0032, "DS", "1\\2"));
    Add(h, Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0\\"));
    double x = 9, y = 9, z = 9;
    EXPECT_FALSE(h.GetImagePosition(0UL, x, y, z));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 9);
    double c[6] = {};
    // A trailing empty value after the last separator does not count.
    EXPECT_TRUE(h.GetImageOrientation(0UL, c[0], c[1], c[2], c[3], c[4], c[5]));
    EXPECT_EQ(c[4], 1);
}

TEST(HeaderGeometry, EnhancedMultiFrameFinders)
{
    CDicomHeader h;
    MakeEnhanced(h, 10);
    // Orientation only in the shared group: found for every frame.
    for (unsigned long f : {0UL, 9UL})
        EXPECT_EQ(TextOf(h.GetImageOrientationTag(f)), "1\\0\\0\\0\\0\\-1");
    double x, y, z;
    ASSERT_TRUE(h.GetImagePosition(3UL, x, y, z));
    // Frame numbers count from zero: frame 3 gives 3 * 2 = 6.
    EXPECT_EQ(z, 6);
    double sx = 0, sy = 0;
    ASSERT_TRUE(h.GetPixelSpacing(1UL, sx, sy));
    // Pixel Spacing stores the distance between rows first, so "0.8\0.7" yields y = 0.8 and x =
    // 0.7.
    EXPECT_DOUBLE_EQ(sx, 0.7);
    EXPECT_DOUBLE_EQ(sy, 0.8);
    double t = 0;
    ASSERT_TRUE(h.GetSliceThickness(4UL, t));
    EXPECT_EQ(t, 3);
    // Frame 12 has no per-frame item: geometry answers nothing, thickness and window go on to the shared
    // group.
    EXPECT_EQ(h.GetPixelSpacingTag(12UL), nullptr);
    EXPECT_EQ(h.GetImagePositionTag(12UL), nullptr);
    EXPECT_EQ(h.GetImageOrientationTag(12UL), nullptr);
    EXPECT_NE(h.GetSliceThicknessTag(12UL), nullptr);
    // Three characters plus the space that pads the value to even length.
    EXPECT_EQ(TextOf(h.GetWindowWidthTag(12UL)), "400 ");

    // Both calls record the values that the GetOrg methods return later, so they must run before
    // the edits below. Run after them, they would record 0.25 and 5.
    h.SetupPixelSpacing();
    h.SetupSliceThickness();
    // Later edits leave the values as opened.
    h.SetPixelSpacing(1UL, 0.25, 0.25);
    h.SetSliceThickness(1UL, 5);
    ASSERT_TRUE(h.GetOrgPixelSpacing(1UL, sx, sy));
    EXPECT_DOUBLE_EQ(sx, 0.7);
    ASSERT_TRUE(h.GetOrgSliceThickness(1UL, t));
    EXPECT_EQ(t, 3);
    // Ten frames end at index 9. The recorded values have no shared group to go on to, so frame 10
    // fails here although GetSliceThicknessTag finds an element for frame 12.
    EXPECT_FALSE(h.GetOrgSliceThickness(10UL, t));
    // Multi-frame rewrites happen inside the groups; nothing is added at top level.
    EXPECT_EQ(TextOf(h.GetPixelSpacingTag(1UL)), "0.250000\\0.250000 ");
    EXPECT_EQ(TextOf(h.GetSliceThicknessTag(1UL)), "5 ");
    EXPECT_EQ(h.GetTag(0x0018, 0x0050), nullptr);
    EXPECT_EQ(h.GetTag(0x0028, 0x0030), nullptr);
}

TEST(HeaderGeometry, SpacingAndThicknessTexts)
{
    struct Case
    {
        const char* modality;
        unsigned short existing; // element of the spacing already present (0: none)
        const char* current;
        unsigned short rewritten;
        const char* text;
    } cases[] = {
        {"CT", 0x0030, "1\\1", 0x0030, "0.600000\\0.500000"},
        {"CT", 0x0030, "5.0e-01\\5.0e-01", 0x0030, "6.000000e-01\\5.000000e-01"},
        {"CT", 0x0030, "5.0E-01\\5.0E-01", 0x0030, "6.000000E-01\\5.000000E-01"},
        {"CT", 0, nullptr, 0x0030, "0.600000\\0.500000"},
    };
    for (const Case& c : cases)
    {
        CDicomHeader h;
        Add(h, Text(0x0008, 0x0060, "CS", c.modality));
        if (c.existing) Add(h, Text(0x0028, c.existing, "DS", c.current));
        // Arguments are x then y, but the text has y first: 0.5, 0.6 becomes "0.600000\0.500000".
        // The notation follows the value being replaced, down to the case of the exponent letter;
        // without an old value it is plain decimal.
        h.SetPixelSpacing(0UL, 0.5, 0.6);
        CStringA got = h.GetTag(static_cast<unsigned short>(0x0028), static_cast<unsigned short>(c.rewritten))->GetAsciiString();
        got.Trim();
        EXPECT_STREQ(got, c.text);
    }
    CDicomHeader cr;
    Add(cr, Text(0x0008, 0x0060, "CS", "CR"));
    // For this CR image the spacing in (0018,1164) is rewritten where it stands, and no
    // (0028,0030) appears beside it.
    Add(cr, Text(0x0018, 0x1164, "DS", "0.1\\0.1"));
    cr.SetPixelSpacing(0UL, 0.5, 0.6);
    EXPECT_EQ(cr.GetTag(0x0028, 0x0030), nullptr);
    EXPECT_EQ(TextOf(cr.GetTag(0x0018, 0x1164)), "0.600000\\0.500000 ");

    CDicomHeader h;
    // The header is empty, so the element is created at top level. Whole numbers are written
    // without decimals, others with six.
    h.SetSliceThickness(0UL, 3);
    EXPECT_EQ(TextOf(h.GetTag(0x0018, 0x0050)), "3 ");
    h.SetSliceThickness(0UL, 2.5);
    EXPECT_EQ(TextOf(h.GetTag(0x0018, 0x0050)), "2.500000");

    // A refused value must leave no element behind; an accepted one also updates the member.
    EXPECT_FALSE(h.SetPlanarConfiguration(2));
    EXPECT_EQ(h.GetTag(0x0028, 0x0006), nullptr);
    EXPECT_TRUE(h.SetPlanarConfiguration(1));
    EXPECT_EQ(h.m_nPlanarConfiguration, 1);
}

TEST(HeaderGeometry, VoiLut)
{
    CDicomHeader h;
    std::vector<uint16_t> table(4096);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (uint16_t)(i * 16);
    // A descriptor holds entry count, first mapped value and bits per entry. The first table
    // reaches 4095 * 16 = 65520, which would turn negative if read as signed. In the second, SS
    // makes 0xFFF6 a first value of -10 and the entry 0xFFFF a -1.
    Add(h, Sequence(0x0028, 0x3010,
                    {Item({Words(0x0028, 0x3002, "US", {4096, 0, 12}), Words(0x0028, 0x3006, "OW", table)}),
                     Item({Words(0x0028, 0x3002, "SS", {2, 0xFFF6, 16}),
                           Words(0x0028, 0x3006, "SS", {0xFFFF, 7})})}));
    ASSERT_TRUE(h.HasVOILUT());
    EXPECT_EQ(h.GetVOILUTCount(), 2UL);
    std::vector<int> lut;
    int first = -1;
    ASSERT_TRUE(h.GetVOILUT(0UL, lut, first));
    EXPECT_EQ(lut.size(), 4096u);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(lut[4095], 4095 * 16);
    ASSERT_TRUE(h.GetVOILUT(1UL, lut, first));
    EXPECT_EQ(first, -10);
    EXPECT_EQ(lut, (std::vector<int>{-1, 7}));
    EXPECT_FALSE(h.GetVOILUT(2UL, lut, first));

    CDicomHeader bad;
    // The descriptor lacks its third value and the data has one word for 4096 claimed entries.
    // Such an item is not counted, so a sequence can be present while HasVOILUT is false.
    Add(bad, Sequence(0x0028, 0x3010,
                      {Item({Words(0x0028, 0x3002, "US", {4096, 0}), Words(0x0028, 0x3006, "OW", {1})})}));
    EXPECT_FALSE(bad.HasVOILUT());
    EXPECT_EQ(bad.GetVOILUTCount(), 0UL);
}

TEST(HeaderTransforms, OrientationCosinesAndLetters)
{
    CDicomHeader h;
    Add(h, Text(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0"));
    Add(h, Text(0x0020, 0x0020, "CS", "A\\F"));
    // Left uninitialised: the call has to set both pointers, to null when there is nothing to
    // report.
    CDicomTag *o, *p;
    h.RotateOrientationLeft(0UL, o, p);
    ASSERT_NE(o, nullptr);
    // The new row is the old column, and the new column is the old row negated: 1\0\0 becomes
    // -1\-0\-0. Negated zeros keep their sign in the text, so this comparison depends on it.
    EXPECT_EQ(TextOf(o), "0.000000\\1.000000\\0.000000\\-1.000000\\-0.000000\\-0.000000");
    EXPECT_EQ(TextOf(p), " F\\P"); // the value's padding space moves to the front

    // Letters follow the same rule as cosines, with opposites in place of negation. In "LA\F"
    // turned left, F becomes the row and LA the column, inverted and in reverse order: PR. "AF"
    // has no separator, hence no second direction, and stays as it is.
    struct Case
    {
        void (CDicomHeader::*turn)(unsigned long, CDicomTag*&, CDicomTag*&);
        const char* from;
        const char* to;
    } cases[] = {
        {&CDicomHeader::RotateOrientationLeft, "A\\F", "F\\P"},
        {&CDicomHeader::RotateOrientationRight, "A\\F", "H\\A"},
        {&CDicomHeader::RotateOrientationSemicircle, "A\\F", "P\\H"},
        {&CDicomHeader::FlipOrientationHorizontal, "A\\F", "P\\F"},
        {&CDicomHeader::FlipOrientationVertical, "A\\F", "A\\H"},
        {&CDicomHeader::RotateOrientationLeft, "LA\\F", "F\\PR"},
        {&CDicomHeader::FlipOrientationVertical, "AF", "AF"},
    };
    for (const Case& c : cases)
    {
        CDicomHeader ph;
        Add(ph, Text(0x0020, 0x0020, "CS", c.from));
        // Starting from a non-null pointer proves that the missing cosines are reported by writing
        // null, not by leaving the argument untouched.
        CDicomTag sentinel;
        CDicomTag *orientation = &sentinel, *patient = &sentinel;
        (ph.*c.turn)(0UL, orientation, patient);
        EXPECT_EQ(orientation, nullptr);
        CStringA got = patient->GetAsciiString();
        got.Trim();
        EXPECT_STREQ(got, c.to) << c.from;
    }

    // Orientation held only in functional groups is not written.
    CDicomHeader enhanced;
    MakeEnhanced(enhanced, 2);
    enhanced.RotateOrientationRight(0UL, o, p);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(enhanced.GetTag(0x0020, 0x0037), nullptr);
}

namespace
{
// Bits are packed eight to a byte, lowest bit first, with no padding between rows; callers pass
// them already filled to an even length.
void AddOverlay(CDicomHeader& h, unsigned short g, const char* type, uint16_t rows, uint16_t cols,
                const std::vector<unsigned char>& bits)
{
    Add(h, Text(g, 0x0040, "CS", type));
    Add(h, Words(g, 0x0010, "US", {rows}));
    Add(h, Words(g, 0x0011, "US", {cols}));
    Add(h, Raw(g, 0x3000, "OW", bits));
}

// Returns a copy, so a result can be compared after further transforms. The group must hold
// overlay data, as the element is used without a null check.
std::vector<unsigned char> OverlayBits(CDicomHeader& h, unsigned short g)
{
    CDicomTag* e = h.GetTag(static_cast<unsigned short>(g), static_cast<unsigned short>(0x3000));
    return std::vector<unsigned char>(e->GetData(), e->GetData() + e->GetDataSize());
}

uint16_t U16(CDicomHeader& h, unsigned short g, unsigned short e)
{
    uint16_t v;
    memcpy(&v, h.GetTag(g, e)->GetData(), 2);
    return v;
}
} // namespace

TEST(HeaderTransforms, OverlaysTurnAndComeBack)
{
    // An asymmetric 6 x 4 pattern: four left turns give back the very same bits.
    std::vector<unsigned char> bits = {0x35, 0xA1, 0x0F, 0x00};
    CDicomHeader h;
    // 4 rows of 6 columns make 24 bits, three bytes plus one of padding. The padding byte is zero,
    // so the whole vector can be compared after a full circle.
    AddOverlay(h, 0x6000, "G", 4, 6, bits);
    AddOverlay(h, 0x6002, "R", 4, 6, bits);
    h.RotateOverlaysLeft();
    EXPECT_EQ(U16(h, 0x6000, 0x0010), 6);
    EXPECT_EQ(U16(h, 0x6000, 0x0011), 4);
    EXPECT_NE(OverlayBits(h, 0x6000), bits);
    for (int i = 0; i < 3; ++i)
        h.RotateOverlaysLeft();
    EXPECT_EQ(OverlayBits(h, 0x6000), bits);
    EXPECT_EQ(U16(h, 0x6000, 0x0010), 4);
    EXPECT_EQ(OverlayBits(h, 0x6002), bits); // not a graphics overlay

    h.RotateOverlaysRight();
    h.RotateOverlaysLeft();
    EXPECT_EQ(OverlayBits(h, 0x6000), bits);
    h.RotateOverlaysSemicircle();
    h.RotateOverlaysSemicircle();
    EXPECT_EQ(OverlayBits(h, 0x6000), bits);

    CDicomHeader small;
    // Three pixels 1, 0, 1 mirror onto themselves, and the type "G " with its padding is accepted.
    // The two-pixel overlay below does change, 0x01 to 0x02, and its lower-case type counts as
    // graphics too.
    AddOverlay(small, 0x6000, "G ", 1, 3, {0x05, 0x00});
    small.FlipOverlaysHorizontal();
    EXPECT_EQ(OverlayBits(small, 0x6000)[0], 0x05);
    CDicomHeader two;
    AddOverlay(two, 0x6000, "g", 1, 2, {0x01, 0x00});
    two.FlipOverlaysHorizontal();
    EXPECT_EQ(OverlayBits(two, 0x6000)[0], 0x02);
    // One row has nothing to swap with, so a vertical flip leaves it unchanged.
    two.FlipOverlaysVertical();
    EXPECT_EQ(OverlayBits(two, 0x6000)[0], 0x02);
}

TEST(HeaderTransforms, OverlayWalkSizesAndShortData)
{
    // Groups 6000 and 6004 without 6002: the walk stops at 6002.
    CDicomHeader h;
    AddOverlay(h, 0x6000, "G", 1, 2, {0x01, 0x00});
    AddOverlay(h, 0x6004, "G", 1, 2, {0x01, 0x00});
    h.FlipOverlaysHorizontal();
    EXPECT_EQ(OverlayBits(h, 0x6000)[0], 0x02);
    EXPECT_EQ(OverlayBits(h, 0x6004)[0], 0x01);

    CDicomHeader r;
    AddOverlay(r, 0x6000, "G", 50, 100, std::vector<unsigned char>(625, 0xFF));
    // Arguments are columns, then rows. 51 * 25 = 1275 bits need 160 bytes, already an even
    // number.
    r.ResizeOverlays(51, 25);
    EXPECT_EQ(OverlayBits(r, 0x6000).size(), 160u);
    EXPECT_EQ(U16(r, 0x6000, 0x0010), 25);
    EXPECT_EQ(U16(r, 0x6000, 0x0011), 51);

    CDicomHeader ratio;
    Add(ratio, Text(0x0028, 0x0030, "DS", "0.6\\0.3"));
    ratio.SetPixelModule(ratio);
    ASSERT_EQ(ratio.m_dSpacingRatio, 2);
    AddOverlay(ratio, 0x6000, "G", 100, 100, std::vector<unsigned char>(1250, 0));
    // The ratio is 0.6 / 0.3 = 2, and the requested height is divided by it: 400 / 2 = 200 rows,
    // while the 200 columns stay.
    ratio.ResizeOverlays(200, 400);
    EXPECT_EQ(U16(ratio, 0x6000, 0x0010), 200);
    EXPECT_EQ(U16(ratio, 0x6000, 0x0011), 200);

    // Data far shorter than rows x columns bits: nothing is read or written past its end.
    CDicomHeader shortData;
    // 64 x 64 bits would take 512 bytes; two are there, and turning or flipping must not grow
    // them.
    AddOverlay(shortData, 0x6000, "G", 64, 64, {0xFF, 0x01});
    shortData.RotateOverlaysLeft();
    shortData.FlipOverlaysVertical();
    EXPECT_EQ(OverlayBits(shortData, 0x6000).size(), 2u);
    // Right and bottom are inclusive here: 0 to 9 gives 10 columns and 0 to 4 gives 5 rows. The
    // crop builds data of the full new size, even from a source that is too short.
    CRect crop(0, 0, 9, 4);
    shortData.CropOverlays(crop);
    EXPECT_EQ(U16(shortData, 0x6000, 0x0010), 5);
    EXPECT_EQ(U16(shortData, 0x6000, 0x0011), 10);
    EXPECT_EQ(OverlayBits(shortData, 0x6000).size(), 8u); // ceil(50 / 8) = 7, padded to even length
}
