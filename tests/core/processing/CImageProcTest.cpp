// The processor's frame: selections, the processing rectangle, formats, packed blocks and geometry.
#include "ProcTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace proctest;

namespace
{
// The raw pointer that run returns belongs to the caller, so tests expecting an image wrap it in a
// unique_ptr. The name only labels failure messages.
struct Filter
{
    const char* name;
    std::function<MCImage*(CImageProc&)> run;
};

// These grids start as zeros and get their weights inside AllFilters(), so a mask list built on
// them is only meaningful once that function has run.
int gSharpenGrid[1][7][7] = {};
int gTwoGrids[2][7][7] = {};
int gDividers[2] = {3, 1};
int gOffsets[2] = {0, 0};

// The list is built once, on the first call, and shared by the tests. The same initialiser fills
// the global grids, so no test can reach a custom mask before its weights are in place.
const std::vector<Filter>& AllFilters()
{
    static const std::vector<Filter> filters = []
    {
        const int k[9] = {0, -1, 0, -1, 7, -1, 0, -1, 0};
        // Places the 3 x 3 kernel in the middle of the 7 x 7 grid: i = 4 lands on [3][3], the
        // centre, with weight 7. The weights sum to 7 - 4 = 3, equal to the first divider.
        for (int i = 0; i < 9; ++i)
            gSharpenGrid[0][2 + i / 3][2 + i % 3] = gTwoGrids[0][2 + i / 3][2 + i % 3] = k[i];
        // The second grid is a vertical difference: 1 at the centre and -1 one row above, summing
        // to 0, with divider 1.
        gTwoGrids[1][3][3] = 1;
        gTwoGrids[1][2][3] = -1;
        // Static storage lets the lambdas below name the mask lists without capturing them, and
        // keeps the lists alive after this initialiser returns.
        static tagMASKLIST sharpen{1, 1, 0, gSharpenGrid, gDividers, gOffsets, 0, 0};
        static tagMASKLIST combined{2, 2, 4, gTwoGrids, gDividers, gOffsets, 0, 0};
        return std::vector<Filter>{
            {"Blur", [](CImageProc& p) { return p.Blur(2); }},
            {"LocalAveraging", [](CImageProc& p) { return p.LocalAveraging(1, 2147483647); }},
            {"Sharpen", [](CImageProc& p) { return p.Sharpen(1); }},
            {"Unsharp", [](CImageProc& p) { return p.Unsharp(2, 150, 3); }},
            {"Min", [](CImageProc& p) { return p.Min(1); }},
            {"Max", [](CImageProc& p) { return p.Max(2); }},
            {"Median", [](CImageProc& p) { return p.Median(1); }},
            {"DustAndScratches", [](CImageProc& p) { return p.DustAndScratches(1, 10); }},
            {"Laplacian", [](CImageProc& p) { return p.Laplacian(); }},
            {"Kirsch", [](CImageProc& p) { return p.Kirsch(); }},
            {"Sobel", [](CImageProc& p) { return p.Sobel(); }},
            {"Prewitt", [](CImageProc& p) { return p.Prewitt(); }},
            {"EdgeEnhancementLaplacian", [](CImageProc& p) { return p.EdgeEnhancementLaplacian(); }},
            {"EdgeEnhancementKirsch", [](CImageProc& p) { return p.EdgeEnhancementKirsch(); }},
            {"EdgeEnhancementSobel", [](CImageProc& p) { return p.EdgeEnhancementSobel(); }},
            {"EdgeEnhancementPrewitt", [](CImageProc& p) { return p.EdgeEnhancementPrewitt(); }},
            {"EdgeEnhancement", [](CImageProc& p) { return p.EdgeEnhancement(50); }},
            {"Gaussian", [](CImageProc& p) { return p.Gaussian(1.0); }},
            {"CustomMask", [](CImageProc& p) { return p.CustomMask(sharpen); }},
            {"CustomMaskCombined", [](CImageProc& p) { return p.CustomMask(combined); }},
        };
    }();
    return filters;
}

} // namespace

TEST(CImageProc, EveryFilterWritesOnlyInsideTheSelectionAndTheRectangle)
{
    // Full-range random pixels in every format, so the sanitizers also see the widest sums and spans.
    const BoundedSelection s;
    for (Kind k : kAllKinds)
    {
        // The seed differs per kind but is fixed, so a failure can be reproduced. One image serves
        // all the filters of a kind, which is why the source is compared again after the inner
        // loop.
        auto image = Random(k, s.w, s.h, 99 + unsigned(k));
        const std::vector<uint8_t> before = Pixels(*image);
        for (const Filter& f : AllFilters())
        {
            // A fresh processor for each filter keeps one operation's state from hiding or causing
            // another's failure.
            CImageProc proc(image.get(), s.region.get());
            proc.SetRect(s.rect);
            std::unique_ptr<MCImage> result(f.run(proc));
            ASSERT_NE(result, nullptr) << f.name << " " << Name(k);
            const std::vector<uint8_t> after = Pixels(*result);
            // Must stop the test on a mismatch, because WrittenOutside() indexes both buffers by
            // the frame's size.
            ASSERT_EQ(after.size(), before.size());
            bool changed = false;
            ASSERT_EQ(s.WrittenOutside(k, before, after, &changed), "") << f.name << " " << Name(k);
            // Without this check, a filter that merely returned a copy of the source would pass.
            EXPECT_TRUE(changed) << f.name << " " << Name(k) << " changed nothing";
        }
        EXPECT_EQ(Pixels(*image), before) << "the source was written";
    }
}

TEST(CImageProc, GreyValuesClaimedByAThreeByteBufferAreRefused)
{
    // 24 bits a pixel cannot hold 32-bit grey values; reading them as such would run past the rows.
    auto image = Random(Kind::Rgb24, 8, 6, 5);
    // Only the header's mode changes; the buffer stays at 8 x 6 x 3 = 144 bytes, while 32-bit
    // values would need 192.
    image->GetImageHeader()->nFileMode = MCImage::kMode32BitGray;
    CImageProc proc(image.get());
    for (const Filter& f : AllFilters())
        EXPECT_EQ(f.run(proc), nullptr) << f.name;
    // A plain copy interprets no grey values, so it still succeeds: the refusal belongs to the
    // filters, not to the processor as a whole.
    EXPECT_NE(std::unique_ptr<MCImage>(proc.CreateImageCopy()), nullptr);
}

TEST(CImageProc, EmptyOrCompleteSelectionsActLikeNone)
{
    const int w = 12, h = 9;
    auto image = Random(Kind::Unsigned16, w, h, 3);
    auto empty = Selection(std::vector<uint8_t>(size_t(w) * h, 0), w, h);
    auto full = Selection(std::vector<uint8_t>(size_t(w) * h, 255), w, h);
    CImageProc plain(image.get()), withEmpty(image.get(), empty.get()), withFull(image.get(), full.get());
    std::unique_ptr<MCImage> a(plain.Median(1)), b(withEmpty.Median(1)), c(withFull.Median(1));
    EXPECT_EQ(Pixels(*a), Pixels(*b));
    EXPECT_EQ(Pixels(*a), Pixels(*c));
    // Both selections are dropped rather than kept as masks, so there is no bounding rectangle to
    // pack, just as with no region at all.
    EXPECT_EQ(withEmpty.GetRegionBits(), nullptr);
    EXPECT_EQ(withFull.GetRegionBits(), nullptr);
}

TEST(CImageProc, RectangleIsClippedToTheImage)
{
    auto image = Random(Kind::Grey8, 10, 8, 4);
    CImageProc proc(image.get());
    // Right and bottom are inclusive, so a 10 x 8 image ends at (9, 7). Three edges are pulled in
    // here, while the bottom edge, 7, already fits.
    proc.SetRect(CRect(-5, -3, 100, 7));
    EXPECT_EQ(proc.GetRect(), CRect(0, 0, 9, 7));
    std::unique_ptr<MCImage> clipped(proc.Blur(3));
    CImageProc whole(image.get());
    std::unique_ptr<MCImage> reference(whole.Blur(3));
    EXPECT_EQ(Pixels(*clipped), Pixels(*reference));

    // A rectangle wholly outside processes nothing.
    proc.SetRect(CRect(20, 20, 30, 30));
    // The filters return an unchanged copy here, not null: nothing to process is distinct from a
    // failure.
    for (const Filter& f : AllFilters())
    {
        std::unique_ptr<MCImage> result(f.run(proc));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Pixels(*result), Pixels(*image)) << f.name;
    }
}

TEST(CImageProc, OperationsOnOneProcessorAreIndependent)
{
    auto image = Random(Kind::Signed16, 14, 11, 8);
    CImageProc proc(image.get());
    // The declarators run left to right, so Median sits between two equal Gaussians. A match of
    // first and again shows that Median left nothing behind; comparing second with a fresh
    // processor shows the same for Gaussian.
    std::unique_ptr<MCImage> first(proc.Gaussian(1.0)), second(proc.Median(2)), again(proc.Gaussian(1.0));
    CImageProc fresh(image.get());
    std::unique_ptr<MCImage> median(fresh.Median(2));
    EXPECT_EQ(Pixels(*first), Pixels(*again));
    EXPECT_EQ(Pixels(*second), Pixels(*median));
}

TEST(CImageProc, WithoutASourceEverythingIsNull)
{
    CImageProc proc(nullptr);
    EXPECT_EQ(proc.CreateImageCopy(), nullptr);
    for (const Filter& f : AllFilters())
        EXPECT_EQ(f.run(proc), nullptr) << f.name;
    EXPECT_EQ(proc.FlipHorizontally(), nullptr);
    EXPECT_EQ(proc.GetRegionBits(), nullptr);
    // The block holds ones and the target zeros, so a copy made despite the null source would show
    // in bits[0].
    unsigned char bits[4] = {}, block[4] = {1, 1, 1, 1};
    proc.SetRegionRectBits(bits, block);
    EXPECT_EQ(bits[0], 0);
}

TEST(CImageProc, RegionBlocksMoveTheBoundingRectangle)
{
    // A 16-bit 5 x 4 image whose selection (an L of four pixels) spans the 3 x 2 rectangle at (1, 1).
    const int w = 5, h = 4;
    std::vector<uint8_t> bytes;
    // The low byte is the pixel's index and the high byte is constant, so each packed value tells
    // which pixel it came from.
    for (int i = 0; i < w * h; ++i)
        bytes.push_back(uint8_t(i)), bytes.push_back(uint8_t(0x10));
    auto image = FromBytes(Kind::Unsigned16, bytes, w, h);
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    // With five pixels a row, 6 is (1, 1) and 11 to 13 are (1, 2) to (3, 2). The bounding
    // rectangle therefore also takes in 7 and 8, which are not selected.
    for (int at : {6, 11, 12, 13})
        mask[size_t(at)] = 255;
    auto region = Selection(mask, w, h);
    CImageProc proc(image.get(), region.get());

    unsigned char* block = proc.GetRegionBits();
    ASSERT_NE(block, nullptr);
    // Six pixels of two bytes, packed row by row without gaps. The unselected 7 and 8 are
    // included, so the block alone does not tell what was selected.
    const std::vector<uint8_t> got(block, block + 12);
    EXPECT_EQ(got, (std::vector<uint8_t>{6, 0x10, 7, 0x10, 8, 0x10, 11, 0x10, 12, 0x10, 13, 0x10}));

    // Written back into a zeroed copy: only the selected four, or all six.
    for (int k = 0; k < 12; k += 2)
        block[k] = 0xEE;
    std::vector<uint8_t> target(size_t(w) * h * 2, 0);
    proc.SetRegionBits(target.data(), block);
    int written = 0;
    for (int i = 0; i < w * h; ++i)
        written += target[size_t(2 * i)] == 0xEE;
    EXPECT_EQ(written, 4);
    // Pixel 7 is (2, 1), inside the rectangle but outside the selection: SetRegionBits skips it
    // and SetRegionRectBits below writes it.
    EXPECT_EQ(target[2 * 7], 0);
    proc.SetRegionRectBits(target.data(), block);
    EXPECT_EQ(target[2 * 7], 0xEE);
    // The packed block is owned by the caller and released with free, not delete.
    std::free(block);

    // 8-bit: the 6-byte block covers the rectangle too.
    auto grey = Random(Kind::Grey8, w, h, 1);
    CImageProc greyProc(grey.get(), region.get());
    unsigned char* greyBlock = greyProc.GetRegionRectBits();
    ASSERT_NE(greyBlock, nullptr);
    std::memset(greyBlock, 0xAB, 6);
    std::vector<uint8_t> greyTarget(size_t(w) * h, 0);
    greyProc.SetRegionRectEightBitBits(greyTarget.data(), greyBlock);
    EXPECT_EQ(std::count(greyTarget.begin(), greyTarget.end(), 0xAB), 6);
    std::free(greyBlock);

    CImageProc none(image.get());
    EXPECT_EQ(none.GetRegionBits(), nullptr);
}

TEST(CImageProc, GeometryWorksOnTheWholeImageAndNullsFailures)
{
    const int w = 40, h = 40;
    auto image = Random(Kind::Grey8, w, h, 11);
    const std::vector<uint8_t> before = Pixels(*image);
    auto region = Disc(w, h, 5);
    CImageProc proc(image.get(), region.get());

    // Crop has an overload for each rectangle type. Both count the right and bottom edges: 19 - 10
    // + 1 = 10 columns and 29 - 20 + 1 = 10 rows.
    _RECT plain{10, 20, 19, 29};
    CRect object(10, 20, 19, 29);
    std::unique_ptr<MCImage> a(proc.Crop(plain)), b(proc.Crop(object));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetWidth(), 10u);
    EXPECT_EQ(a->GetHeight(), 10u);
    EXPECT_EQ(Pixels(*a), Pixels(*b));
    EXPECT_EQ(Pixels(*a)[0], before[20 * w + 10]);

    std::unique_ptr<MCImage> flipped(proc.FlipHorizontally());
    EXPECT_EQ(Pixels(*flipped)[0], before[w - 1]); // the whole row, not the selected part

    auto small = FromBytes(Kind::Grey8, {1, 2, 3, 4, 5, 6}, 3, 2);
    CImageProc smallProc(small.get());
    // The rows 1 2 3 and 4 5 6 become 4 1, 5 2, 6 3 when turned right, and 3 6, 2 5, 1 4 when
    // turned left.
    std::unique_ptr<MCImage> right(smallProc.Rotate90Degrees(1)), left(smallProc.Rotate90Degrees(0));
    EXPECT_EQ(right->GetWidth(), 2u);
    EXPECT_EQ(Pixels(*right)[1], 1); // top-right takes the source's top-left
    EXPECT_EQ(Pixels(*left)[0], 3);  // top-left takes the source's top-right
    // With 9 as the last argument, the 9 x 9 request yields the image at its old size.
    std::unique_ptr<MCImage> same(smallProc.CanvasSize(9, 9, 9));
    EXPECT_EQ(Pixels(*same), Pixels(*small));
    // Growing 3 x 2 to 5 x 4 around the centre leaves a border of one pixel, so the first source
    // pixel moves to (1, 1), index 5 + 1.
    std::unique_ptr<MCImage> centred(smallProc.CanvasSize(5, 4, 4));
    EXPECT_EQ(Pixels(*centred)[5 + 1], 1);

    // A failed member keeps its old buffer; the processor must not pass that off as a result.
    EXPECT_EQ(proc.Resize(20, 20, 7), nullptr);
    EXPECT_EQ(proc.CanvasSize(0, 10, 4), nullptr);
    // Neither the successful operations nor the failed ones may touch the source.
    EXPECT_EQ(Pixels(*image), before);
}
