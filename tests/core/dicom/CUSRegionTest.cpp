/*
 * Builds ultrasound region items in memory, hands them to CUSRegion and CUSRegions, and checks
 * what these read, change, compare and copy. Small helpers put typed elements of group 0018 into a
 * CDicomTag item, and a region made from the item is then turned, cropped or scaled. Results are
 * read through the region's getters and, where a change must reach the data set, from the item's
 * own elements too. An item is declared before the region that uses it, so it is still there when
 * the region is destroyed. The last two tests go through the single values one by one and through
 * the tables by their length.
 */
#include "CDicomTag.h"
#include "CUSRegion.h"
#include "CUSRegions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The bytes are taken straight from the parameter v, so they are in host byte order and the
// pointer is good only during this call. The new tag goes to the item as a raw pointer and is not
// deleted here.
void Put32(CDicomTag* item, unsigned short element, uint32_t v)
{
    item->InsertTag(new CDicomTag(0x0018, element, 4u, reinterpret_cast<unsigned char*>(&v)));
}
void Put16(CDicomTag* item, unsigned short element, uint16_t v)
{
    item->InsertTag(new CDicomTag(0x0018, element, 2u, reinterpret_cast<unsigned char*>(&v)));
}
// Eight bytes, matching the width 8 that kValueElements gives for doubles.
void PutDouble(CDicomTag* item, unsigned short element, double v)
{
    item->InsertTag(new CDicomTag(0x0018, element, 8u, reinterpret_cast<unsigned char*>(&v)));
}

// An item with a region location, units, physical deltas and optionally a TM line.
std::unique_ptr<CDicomTag> MakeItem(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint16_t unitsY = 3)
{
    // X and Y get different deltas (0.01 and 0.02), so a result that mixes up the axes shows a
    // wrong number. Units X are fixed at 3 and only units Y can be chosen. TM line elements are
    // not put in here; the resize test adds its own.
    auto item = std::make_unique<CDicomTag>(0xFFFE, 0xE000);
    Put16(item.get(), 0x6012, 1);
    Put32(item.get(), 0x6018, x0);
    Put32(item.get(), 0x601A, y0);
    Put32(item.get(), 0x601C, x1);
    Put32(item.get(), 0x601E, y1);
    Put16(item.get(), 0x6024, 3);
    Put16(item.get(), 0x6026, unitsY);
    PutDouble(item.get(), 0x602C, 0.01);
    PutDouble(item.get(), 0x602E, 0.02);
    return item;
}

CRect Rect(const CUSRegion& r)
{
    CRect rect;
    r.GetUSRegionRect(rect);
    return rect;
}

// Four separate expectations, so that a failure names the wrong edge. The right edge is called rr
// because r is the rectangle.
void ExpectRect(const CRect& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}
} // namespace

// Each case starts from (10, 20, 110, 220) in an image of 640 by 480. A left turn takes y as the
// new x and 640 - x as the new y, giving (20, 640 - 110, 220, 640 - 10) = (20, 530, 220, 630). A
// right turn takes 480 - y as the new x and x as the new y, giving (260, 10, 460, 110).
TEST(CUSRegion, TurnsAndFlipsFollowTheImage)
{
    // The lambdas capture nothing, so they convert to plain function pointers and can stand in the
    // table. In "grow", anchor 4 centres the old image: the shift is (800 - 640) / 2 = 80 and (600
    // - 480) / 2 = 60. Anchor 9 leaves the region as it was.
    struct Case
    {
        const char* name;
        void (*apply)(CUSRegion&);
        int l, t, r, b;
    } cases[] = {
        {"left", [](CUSRegion& r) { r.RotateLeft(640); }, 20, 530, 220, 630},
        {"right", [](CUSRegion& r) { r.RotateRight(480); }, 260, 10, 460, 110},
        {"flip", [](CUSRegion& r) { r.FlipHorizontal(640); }, 530, 20, 630, 220},
        {"half", [](CUSRegion& r) { r.RotateSemicircle(640, 480); }, 530, 260, 630, 460},
        {"vflip", [](CUSRegion& r) { r.FlipVertical(480); }, 10, 260, 110, 460},
        {"crop",
         [](CUSRegion& r)
         {
             // Left and top would become 10 - 100 = -90 and 20 - 100 = -80 and are held at 0;
             // right and bottom become 110 - 100 = 10 and 220 - 100 = 120.
             CRect c(100, 100, 399, 299);
             r.Crop(c);
         },
         0, 0, 10, 120},
        {"grow", [](CUSRegion& r) { r.ResizeCanvas(640, 480, 800, 600, 4); }, 90, 80, 190, 280},
        {"bad anchor", [](CUSRegion& r) { r.ResizeCanvas(640, 480, 800, 600, 9); }, 10, 20, 110, 220},
    };
    for (const Case& c : cases)
    {
        // A new item for every case, since the operation writes into the item and would otherwise
        // change the start of the next case.
        auto item = MakeItem(10, 20, 110, 220);
        CUSRegion region(item.get(), 1.0);
        c.apply(region);
        SCOPED_TRACE(c.name);
        ExpectRect(Rect(region), c.l, c.t, c.r, c.b);
        // The item's elements change with the region.
        EXPECT_EQ(item->GetSQTag(0x0018, 0x601C)->GetIntegerValue(), c.r);
    }
    auto item = MakeItem(10, 20, 400, 300);
    // On a smaller canvas anchor 4 brings no shift: 10 and 20 stay, while 400 and 300 are cut to
    // the last column and row, 319 and 239.
    CUSRegion shrink(item.get(), 1.0);
    shrink.ResizeCanvas(640, 480, 320, 240, 4);
    ExpectRect(Rect(shrink), 10, 20, 319, 239);

    // Quarter turns exchange the units and the deltas.
    auto turned = MakeItem(10, 20, 110, 220, 5);
    // Units start as X 3 and Y 5, so the exchange is visible; the X delta afterwards is the former
    // Y delta, 0.02.
    CUSRegion r(turned.get(), 1.0);
    r.RotateLeft(640);
    EXPECT_EQ(r.GetUnitsX(), 5);
    EXPECT_EQ(r.GetUnitsY(), 3);
    EXPECT_DOUBLE_EQ(r.GetPhysicalDeltaX(), 0.02);
}

TEST(CUSRegion, ResizeScalesPositionsInTheirStoredWidthAndDeltas)
{
    // Halving the image halves the positions and doubles the deltas, because each pixel now covers
    // twice the distance: 0.01 becomes 0.02 and 0.02 becomes 0.04.
    auto item = MakeItem(10, 20, 110, 220);
    CUSRegion region(item.get(), 1.0);
    region.Resize(640, 480, 320, 240);
    ExpectRect(Rect(region), 5, 10, 55, 110);
    EXPECT_DOUBLE_EQ(region.GetPhysicalDeltaX(), 0.02);
    EXPECT_DOUBLE_EQ(region.GetPhysicalDeltaY(), 0.04);

    for (bool twoBytes : {true, false})
    {
        // The same TM line is stored once in two bytes and once in four, as both widths must be
        // read and then written back at the width they had.
        auto tm = MakeItem(10, 20, 110, 220);
        for (unsigned short e : {0x603D, 0x603F, 0x6041, 0x6043})
            twoBytes ? Put16(tm.get(), e, e == 0x6041 ? 101 : 1) : Put32(tm.get(), e, e == 0x6041 ? 101 : 1);
        CUSRegion r(tm.get(), 1.0);
        // Only the width changes, by 960 / 640 = 1.5. The end at x = 101 goes to 151.5 and is
        // rounded to 152; cutting off the fraction would give 151.
        r.Resize(640, 480, 960, 480);
        int x0, y0, x1, y1;
        r.GetTMLine(x0, y0, x1, y1);
        EXPECT_EQ(x1, 152) << (twoBytes ? "2 bytes" : "4 bytes");
        EXPECT_EQ(tm->GetSQTag(0x0018, 0x6041)->GetDataSize(), twoBytes ? 2u : 4u);
    }
    // A zero-sized source image has no scale: nothing changes.
    region.Resize(0, 480, 320, 240);
    // The height pair 480 to 240 is valid but is not applied alone either: top stays 10 instead of
    // going to 5.
    ExpectRect(Rect(region), 5, 10, 55, 110);
}

// A ratio above one stretches Y: with 2.0, top 20 becomes 40 and the Y delta 0.02 / 2 = 0.01. A
// ratio below one stretches X instead: with 0.5, left 10 becomes 10 / 0.5 = 20 and the X delta
// 0.01 * 0.5 = 0.005.
TEST(CUSRegion, AspectRatioCorrectsTheReadValues)
{
    auto item = MakeItem(10, 20, 110, 220);
    CUSRegion tall(item.get(), 2.0);
    ExpectRect(Rect(tall), 10, 40, 110, 440);
    EXPECT_DOUBLE_EQ(tall.GetPhysicalDeltaY(), 0.01);
    // Made from the same item as the region before it. It still finds top at 20, so the correction
    // lives in the region and is not written to the item.
    CUSRegion wide(item.get(), 0.5);
    ExpectRect(Rect(wide), 20, 20, 220, 220);
    EXPECT_DOUBLE_EQ(wide.GetPhysicalDeltaX(), 0.005);
    // The file's values stay as stored.
    EXPECT_EQ(item->GetSQTag(0x0018, 0x601A)->GetIntegerValue(), 20);
    wide.RemoveAspectRatio();
    ExpectRect(Rect(wide), 10, 20, 110, 220);
    EXPECT_STREQ(CUSRegion::Units[8], "cm\xC2\xB2");
    EXPECT_STREQ(CUSRegion::RegionDataType[18], "Other Physiological (Amplitude vs. Time) input");
}

TEST(CUSRegions, ListQueriesCopiesAndEquality)
{
    // Four items give three regions, and the region indexes close the gap: the item after the
    // empty one becomes region 2. Only the second item has 3 as both units, which makes region 1
    // the tissue region.
    CDicomTag sequence(0x0018, 0x6011);
    sequence.InsertTag(MakeItem(0, 0, 10, 10, 4).release());
    sequence.InsertTag(MakeItem(5, 5, 50, 50, 3).release());
    sequence.InsertTag(new CDicomTag(0xFFFE, 0xE000)); // an empty item gives no region
    sequence.InsertTag(MakeItem(1, 1, 9, 9, 4).release());
    CUSRegions regions;
    regions.Create(&sequence, 1.0);
    ASSERT_EQ(regions.GetUSRegionCount(), 3u);
    EXPECT_EQ(regions.GetUSRegionTissue(), regions.GetUSRegion(1ul));
    regions.SetCurrentUSRegion(1);
    // An index past the end is ignored, so the current region stays 1.
    regions.SetCurrentUSRegion(5);
    EXPECT_EQ(regions.GetCurrentUSRegion(), 1u);
    EXPECT_EQ(regions.GetUSRegion(3ul), nullptr);
    CRect r;
    EXPECT_FALSE(regions.GetUSRegionRect(7, r));

    // The copy keeps the order and the current index. Its regions are equal by value, yet each
    // refers to a different tag object.
    CUSRegions copy(regions);
    ASSERT_EQ(copy.GetUSRegionCount(), 3u);
    EXPECT_EQ(copy.GetCurrentUSRegion(), 1u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(*copy.GetUSRegion(i) == *regions.GetUSRegion(i));
        EXPECT_NE(copy.GetUSRegion(i)->GetTag(), regions.GetUSRegion(i)->GetTag()); // private items
    }
    auto other = MakeItem(0, 0, 10, 10, 5); // differs only in units Y
    EXPECT_FALSE(CUSRegion(other.get(), 1.0) == *regions.GetUSRegion(0ul));
    EXPECT_FALSE(regions.Exist(CUSRegion(other.get(), 1.0)));
    // The search goes by value: the argument comes from the copy, but the result is the region in
    // the searched list. Regions 0 and 2 share their units, so their positions must tell them
    // apart.
    EXPECT_EQ(regions.Find(*copy.GetUSRegion(2ul)), regions.GetUSRegion(2ul));
}

namespace
{
// The elements of a region item that hold one value, with the bytes each is stored in (8: a double).
struct ValueElement
{
    unsigned short element;
    int width;
};
// The width decides which helper writes the element in the test below. 0x6050 and 0x6056 are the
// counts of the tables, here taken as plain values; the tables themselves are not in this list.
constexpr ValueElement kValueElements[] = {
    {0x6012, 2}, {0x6014, 2}, {0x6016, 4}, {0x6018, 4}, {0x601A, 4}, {0x601C, 4}, {0x601E, 4},
    {0x6020, 4}, {0x6022, 4}, {0x6024, 2}, {0x6026, 2}, {0x6028, 8}, {0x602A, 8}, {0x602C, 8},
    {0x602E, 8}, {0x6030, 4}, {0x6032, 4}, {0x6034, 8}, {0x6036, 8}, {0x6039, 4}, {0x603B, 4},
    {0x603D, 4}, {0x603F, 4}, {0x6041, 4}, {0x6043, 4}, {0x6044, 2}, {0x6046, 4}, {0x6048, 4},
    {0x604A, 4}, {0x604C, 2}, {0x604E, 2}, {0x6050, 4}, {0x6056, 4}};

template <class T>
void PutValues(CDicomTag* item, unsigned short element, std::vector<T> values, unsigned bytes)
{
    // Rounds up to whole values, so that the tag never reads past the vector: 4 bytes of uint32_t
    // need (4 + 3) / 4 = 1 value, 12 bytes need 3. The vector is a copy, so the caller's table
    // keeps its size.
    values.resize((bytes + sizeof(T) - 1) / sizeof(T));
    item->InsertTag(new CDicomTag(0x0018, element, bytes, reinterpret_cast<unsigned char*>(values.data())));
}
} // namespace

// Each single-valued element reaches a member of its own: a region that has it differs from one without
// it and from a region that has any other of them, and the members with getters read back its value.
TEST(CUSRegion, EveryValueElementIsRead)
{
    auto bare = std::make_unique<CDicomTag>(0xFFFE, 0xE000);
    auto other = std::make_unique<CDicomTag>(0xFFFE, 0xE000);
    Put16(other.get(), 0x6031, 7); // an element of the item that is no region value
    const CUSRegion none(bare.get(), 1.0);
    EXPECT_TRUE(CUSRegion(other.get(), 1.0) == none);
    // Items and regions run in step with kValueElements: index i means the same element in all
    // three. The items are declared first and so outlive the regions.
    std::vector<std::unique_ptr<CDicomTag>> items;
    std::vector<std::unique_ptr<CUSRegion>> regions;
    for (const ValueElement& v : kValueElements)
    {
        items.push_back(std::make_unique<CDicomTag>(0xFFFE, 0xE000));
        // Every integer element gets the same 7 and every double the same 7.5. Two regions can
        // then be equal only if their elements end up in the same member, not because of the
        // numbers.
        if (v.width == 2)
            Put16(items.back().get(), v.element, 7);
        else if (v.width == 4)
            Put32(items.back().get(), v.element, 7);
        else
            PutDouble(items.back().get(), v.element, 7.5);
        regions.push_back(std::make_unique<CUSRegion>(items.back().get(), 1.0));
    }
    for (size_t i = 0; i < regions.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "element 0x" << std::hex << kValueElements[i].element);
        EXPECT_FALSE(*regions[i] == none);
        // Looking only at j below i covers each pair once.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(*regions[i] == *regions[j])
                << "the same member as 0x" << std::hex << kValueElements[j].element;
    }
    // Falls back to the first region for an element outside the table, so the result is never
    // null.
    auto region = [&](unsigned short element)
    {
        for (size_t i = 0; i < regions.size(); ++i)
            if (kValueElements[i].element == element) return regions[i].get();
        return regions[0].get();
    };
    EXPECT_EQ(region(0x6012)->GetSpatialFormat(), 7);
    EXPECT_EQ(region(0x6014)->GetDataType(), 7);
    EXPECT_EQ(region(0x6024)->GetUnitsX(), 7);
    EXPECT_EQ(region(0x6026)->GetUnitsY(), 7);
    EXPECT_DOUBLE_EQ(region(0x602C)->GetPhysicalDeltaX(), 7.5);
    EXPECT_DOUBLE_EQ(region(0x602E)->GetPhysicalDeltaY(), 7.5);
    const unsigned short line[4] = {0x603D, 0x603F, 0x6041, 0x6043};
    // Only one end coordinate is set in each region, so the other three must read 0; two exchanged
    // coordinates would fail here.
    for (int k = 0; k < 4; ++k)
    {
        int end[4];
        region(line[k])->GetTMLine(end[0], end[1], end[2], end[3]);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(end[c], c == k ? 7 : 0) << "TM line element 0x" << std::hex << line[k];
    }
    CRect rect;
    region(0x601C)->GetUSRegionRect(rect);
    EXPECT_EQ(rect.right, 7);
    region(0x601A)->GetUSRegionRect(rect);
    EXPECT_EQ(rect.top, 7);
}

// A table is read only when its length is that of the count before it, and regions compare by their tables.
TEST(CUSRegion, TablesCountOnlyAtTheLengthTheirCountGives)
{
    // The defaults fit a count of two: 8 bytes for two 4-byte values, and fixed lengths of 16 and
    // 8 bytes for the doubles and floats. Only the X and pixel lengths can be set apart from the
    // values.
    struct Tables
    {
        std::vector<uint32_t> x{1, 2};
        std::vector<double> y{0.5, 1.5};
        std::vector<uint32_t> pixels{10, 20};
        std::vector<float> parameters{1.f, 2.f};
        unsigned xBytes = 8, pixelBytes = 8;
    };
    auto item = [](const Tables& t)
    {
        auto i = std::make_unique<CDicomTag>(0xFFFE, 0xE000);
        // Both counts stay at 2 in every item, so a wrong length comes from the table alone.
        Put32(i.get(), 0x6050, 2);
        PutValues(i.get(), 0x6052, t.x, t.xBytes);
        PutValues(i.get(), 0x6054, t.y, 16);
        Put32(i.get(), 0x6056, 2);
        PutValues(i.get(), 0x6058, t.pixels, t.pixelBytes);
        PutValues(i.get(), 0x605A, t.parameters, 8);
        return i;
    };
    const auto base = item(Tables{});
    const CUSRegion reference(base.get(), 1.0);
    struct Case
    {
        const char* what;
        Tables tables;
        bool equal;
    };
    Tables x, y, pixels, parameters, xShort, pixelsLong;
    x.x = {1, 3};
    y.y = {0.5, 2.5};
    pixels.pixels = {10, 30};
    parameters.parameters = {1.f, 3.f};
    xShort.x = {1, 3};
    xShort.xBytes = 4; // one value for a count of two: not read, so not compared
    // Three values for a count of two. The 30 differs from the reference's 20, so equality shows
    // that a table that is too long is skipped as a whole, not cut to its count.
    pixelsLong.pixels = {10, 30, 40};
    pixelsLong.pixelBytes = 12;
    const Case cases[] = {{"same tables", Tables{}, true},
                          {"x break points differ", x, false},
                          {"y break points differ", y, false},
                          {"pixel values differ", pixels, false},
                          {"parameter values differ", parameters, false},
                          {"x table shorter than its count", xShort, true},
                          {"pixel table longer than its count", pixelsLong, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto other = item(c.tables);
        EXPECT_EQ(CUSRegion(other.get(), 1.0) == reference, c.equal);
    }
}
