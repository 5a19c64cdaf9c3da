// Filter values on small hand-made images: rounding of negative data, the rank rule, edge responses, the
// Gaussian kernel, custom mask geometry and thresholds, and the row-band median worker.
#include "ProcTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace proctest;

namespace
{
// A signed 16-bit image with a wide header range, so clamping never hides a rounding fault.
std::unique_ptr<MCImage> Signed16(const std::vector<int>& values, unsigned w, unsigned h)
{
    std::vector<uint8_t> b;
    for (int v : values)
        b.push_back(uint8_t(v)), b.push_back(uint8_t(unsigned(v) >> 8));
    auto image = FromBytes(Kind::Signed16, b, w, h);
    image->SetMinValue(-1024);
    image->SetMaxValue(1024);
    return image;
}

std::unique_ptr<MCImage> Grey8(const std::vector<int>& values, unsigned w, unsigned h)
{
    return FromBytes(Kind::Grey8, std::vector<uint8_t>(values.begin(), values.end()), w, h);
}

// The 3 x 3 kernel placed at grid rows and columns 2 to 4.
struct Mask3
{
    int grid[1][7][7] = {};
    int divider, offset;
    tagMASKLIST list;
    Mask3(std::initializer_list<int> cells, int d, int o = 0, int size = 1) : divider(d), offset(o)
    {
        int i = 0;
        for (int c : cells)
            grid[0][2 + i / 3][2 + i % 3] = c, ++i;
        list = tagMASKLIST{size, 1, 0, grid, &divider, &offset, 0, 0};
    }
};

// The series' built-in sharpening kernels.
Mask3 SharpenMask()
{
    return Mask3({0, -1, 0, -1, 7, -1, 0, -1, 0}, 3);
}
} // namespace

TEST(CImageProcFilter, FlatNegativeDataStaysPut)
{
    auto flat = Signed16(std::vector<int>(81, -3), 9, 9);
    Mask3 sharpen = SharpenMask();
    Mask3 more({0, -1, 0, -1, 6, -1, 0, -1, 0}, 2);
    Mask3 focus({-1, -1, -1, -1, 15, 0, -1, -1, -1}, 8);
    const std::vector<std::pair<const char*, std::function<MCImage*(CImageProc&)>>> filters = {
        {"Blur", [](CImageProc& p) { return p.Blur(2); }},
        {"Sharpen", [](CImageProc& p) { return p.Sharpen(1); }},
        {"LocalAveraging", [](CImageProc& p) { return p.LocalAveraging(1, 5); }},
        {"Unsharp", [](CImageProc& p) { return p.Unsharp(1, 200, 0); }},
        {"Gaussian", [](CImageProc& p) { return p.Gaussian(1.0); }},
        {"Median", [](CImageProc& p) { return p.Median(1); }},
        {"Sharpen mask", [&](CImageProc& p) { return p.CustomMask(sharpen.list); }},
        {"Sharpen more mask", [&](CImageProc& p) { return p.CustomMask(more.list); }},
        {"Enhance focus mask", [&](CImageProc& p) { return p.CustomMask(focus.list); }},
    };
    for (const auto& [name, run] : filters)
    {
        CImageProc proc(flat.get());
        std::unique_ptr<MCImage> result(run(proc));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(Value(*result, Kind::Signed16, x, y), -3)
                    << name << " at (" << x << ", " << y << ")";
    }
}

TEST(CImageProcFilter, NegativeMeansRoundHalfAwayFromZero)
{
    // Windows of the corner pixel: {-2, -3, -3, -3} mean -2.75 -> -3; {-1, -2} (a 2 x 1 image) -1.5 -> -2.
    auto corner = Signed16({-2, -3, -3, -3}, 2, 2);
    CImageProc proc(corner.get());
    std::unique_ptr<MCImage> blurred(proc.Blur(1));
    EXPECT_EQ(Value(*blurred, Kind::Signed16, 0, 0), -3);
    auto pair = Signed16({-1, -2}, 2, 1);
    CImageProc pairProc(pair.get());
    std::unique_ptr<MCImage> half(pairProc.Blur(1));
    EXPECT_EQ(Value(*half, Kind::Signed16, 0, 0), -2);
    EXPECT_EQ(Value(*half, Kind::Signed16, 1, 0), -2);
}

TEST(CImageProcFilter, LaplacianKeepsNegativeResponses)
{
    // Centre 1 with five neighbours of 1: response 5 - 8 = -3. Its right neighbour (0) sees three ones.
    std::vector<int> v(25, 0);
    for (int at : {6, 7, 8, 11, 12, 16})
        v[size_t(at)] = 1;
    auto image = Signed16(v, 5, 5);
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> result(proc.Laplacian());
    EXPECT_EQ(Value(*result, Kind::Signed16, 2, 2), -3);
    EXPECT_EQ(Value(*result, Kind::Signed16, 3, 2), 3);
}

TEST(CImageProcFilter, EdgeResponsesAtAStep)
{
    // Six columns: 0 0 0 50 50 50, five rows; columns 2 (dark) and 3 (bright) lie beside the step.
    std::vector<int> v;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            v.push_back(x < 3 ? 0 : 50);
    auto image = Grey8(v, 6, 5);
    struct Row
    {
        const char* name;
        std::function<MCImage*(CImageProc&)> run;
        int dark, bright;
    };
    const Row rows[] = {
        {"Sobel", [](CImageProc& p) { return p.Sobel(); }, 200, 200},
        {"Prewitt", [](CImageProc& p) { return p.Prewitt(); }, 150, 150},
        {"Kirsch", [](CImageProc& p) { return p.Kirsch(); }, 150, 150},
        {"Laplacian", [](CImageProc& p) { return p.Laplacian(); }, 150, 0},
        {"EdgeEnhancementSobel", [](CImageProc& p) { return p.EdgeEnhancementSobel(); }, 20, 65},
        {"EdgeEnhancementPrewitt", [](CImageProc& p) { return p.EdgeEnhancementPrewitt(); }, 15, 60},
        {"EdgeEnhancementKirsch", [](CImageProc& p) { return p.EdgeEnhancementKirsch(); }, 15, 60},
        {"EdgeEnhancementLaplacian", [](CImageProc& p) { return p.EdgeEnhancementLaplacian(); }, 15, 45},
        {"EdgeEnhancement 50", [](CImageProc& p) { return p.EdgeEnhancement(50); }, 75, 100},
    };
    for (const Row& r : rows)
    {
        CImageProc proc(image.get());
        std::unique_ptr<MCImage> result(r.run(proc));
        EXPECT_EQ(Value(*result, Kind::Grey8, 2, 2), r.dark) << r.name;
        EXPECT_EQ(Value(*result, Kind::Grey8, 3, 2), r.bright) << r.name;
        // The border ring keeps its values for the 3 x 3 operators other than the Laplacian.
        if (std::string(r.name).find("Laplacian") == std::string::npos)
        {
            EXPECT_EQ(Value(*result, Kind::Grey8, 3, 0), 50) << r.name;
        }
    }

    // Far from the step the Prewitt blend keeps (1 - a) of the pixel; components beyond 255 enter as they
    // are while the table's entries are clamped.
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> far(proc.EdgeEnhancement(10));
    EXPECT_EQ(Value(*far, Kind::Grey8, 4, 2), 45);

    // A 16-bit step to 65535: the Sobel components pass 2^18 and the magnitude is clamped to the maximum.
    std::vector<uint8_t> wide;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            wide.push_back(x < 2 ? 0 : 0xFF), wide.push_back(x < 2 ? 0 : 0xFF);
    auto tall = FromBytes(Kind::Unsigned16, wide, 4, 4);
    CImageProc tallProc(tall.get());
    std::unique_ptr<MCImage> sobel(tallProc.Sobel());
    EXPECT_EQ(Value(*sobel, Kind::Unsigned16, 1, 1), 65535);
}

TEST(CImageProcFilter, GaussianImpulse)
{
    std::vector<int> v(15 * 15, 0);
    v[7 * 15 + 7] = 100;
    auto image = Grey8(v, 15, 15);
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> result(proc.Gaussian(1.0));
    // Horizontal pass: 5, 24, 40, 24, 5 along the row; the vertical pass spreads each of them again.
    const int centre[5] = {2, 10, 16, 10, 2}; // column 7: 40 times each weight
    const int beside[5] = {1, 6, 10, 6, 1};   // column 8: 24 times each weight
    for (int d = -2; d <= 2; ++d)
    {
        EXPECT_EQ(Value(*result, Kind::Grey8, 7, 7 + d), centre[d + 2]) << d;
        EXPECT_EQ(Value(*result, Kind::Grey8, 8, 7 + d), beside[d + 2]) << d;
    }
    EXPECT_EQ(Value(*result, Kind::Grey8, 7, 10), 0);

    // A flat image stays flat up to its corners; no width blurs nothing.
    auto flat = Grey8(std::vector<int>(36, 77), 6, 6);
    CImageProc flatProc(flat.get());
    std::unique_ptr<MCImage> same(flatProc.Gaussian(1.5)), none(flatProc.Gaussian(0));
    EXPECT_EQ(Pixels(*same), Pixels(*flat));
    EXPECT_EQ(Pixels(*none), Pixels(*flat));
}

TEST(CImageProcFilter, MedianTakesTheUpperMiddle)
{
    auto image = Grey8({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3);
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> median(proc.Median(1));
    EXPECT_EQ(Value(*median, Kind::Grey8, 1, 1), 5); // 5th of 9
    EXPECT_EQ(Value(*median, Kind::Grey8, 0, 0), 4); // corner {1, 2, 4, 5}: 3rd of 4
    EXPECT_EQ(Value(*median, Kind::Grey8, 1, 0), 4); // edge {1..6}: 4th of 6

    // Dust and scratches: threshold 0 is the median; a threshold of the full range changes nothing.
    std::unique_ptr<MCImage> dust(proc.DustAndScratches(1, 0)), kept(proc.DustAndScratches(1, 255));
    EXPECT_EQ(Pixels(*dust), Pixels(*median));
    EXPECT_EQ(Pixels(*kept), Pixels(*image));
    std::unique_ptr<MCImage> zero(proc.Median(0));
    EXPECT_EQ(Pixels(*zero), Pixels(*image));
}

TEST(CImageProcFilter, RankFiltersCountValuesBelowTheSignedMinimumAsTheMinimum)
{
    auto image = Signed16({5, 6, 7, -900, 9, 10, 11, 12, 13}, 3, 3);
    image->SetMinValue(0);
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> low(proc.Min(1));
    EXPECT_EQ(Value(*low, Kind::Signed16, 0, 0), 0);
    EXPECT_EQ(Value(*low, Kind::Signed16, 2, 0), 6);
}

TEST(CImageProcFilter, ColourDecisionsTakeAllChannels)
{
    // The centre differs from its neighbours only in green.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 9; ++i)
        rgb.insert(rgb.end(), {100, uint8_t(i == 4 ? 200 : 100), 100});
    auto image = FromBytes(Kind::Rgb24, rgb, 3, 3);
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> averaged(proc.LocalAveraging(1, 50)), dust(proc.DustAndScratches(1, 50));
    EXPECT_EQ(Pixels(*averaged)[4 * 3 + 1], 200); // green is 100 from its neighbours: the centre stays
    EXPECT_EQ(Pixels(*dust)[4 * 3 + 1], 100);     // green past the threshold: all three take the medians
    std::unique_ptr<MCImage> close(proc.LocalAveraging(1, 101)), exact(proc.LocalAveraging(1, 100));
    EXPECT_EQ(Pixels(*close)[4 * 3 + 1], 100);
    EXPECT_EQ(Pixels(*exact)[4 * 3 + 1], 200); // a distance equal to the threshold is not close

    std::unique_ptr<MCImage> noAmount(proc.Unsharp(1, 0, 0));
    EXPECT_EQ(Pixels(*noAmount), Pixels(*image));
}

TEST(CImageProcFilter, CustomMaskGeometry)
{
    // A vertical ramp: row y holds 10 y. Cells above and below the centre: lower minus upper neighbour.
    std::vector<int> ramp;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ramp.push_back(10 * y + x);
    auto image = Grey8(ramp, 5, 5);
    Mask3 vertical({0, -1, 0, 0, 0, 0, 0, 1, 0}, 1, 100);
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> diff(proc.CustomMask(vertical.list));
    EXPECT_EQ(Value(*diff, Kind::Grey8, 2, 2), 120);

    // Sharpen keeps a flat area, corners included (five of nine cells left, divisor 5).
    auto flat = Grey8(std::vector<int>(16, 60), 4, 4);
    CImageProc flatProc(flat.get());
    Mask3 sharpen = SharpenMask();
    std::unique_ptr<MCImage> kept(flatProc.CustomMask(sharpen.list));
    EXPECT_EQ(Pixels(*kept), Pixels(*flat));

    // Size code 0: the 2 x 2 window up and left, cells [2][2], [2][3], [3][2], [3][3].
    int grid[1][7][7] = {};
    grid[0][2][2] = 1, grid[0][2][3] = 2, grid[0][3][2] = 3, grid[0][3][3] = 4;
    int divider = 10, offset = 0;
    tagMASKLIST two{0, 1, 0, grid, &divider, &offset, 0, 0};
    std::unique_ptr<MCImage> small(proc.CustomMask(two));
    // (2, 2): (1*11 + 2*12 + 3*21 + 4*22) / 10 = 18.6 -> 19; the corner keeps its value (only [3][3]).
    EXPECT_EQ(Value(*small, Kind::Grey8, 2, 2), 19);
    EXPECT_EQ(Value(*small, Kind::Grey8, 0, 0), 0);
    EXPECT_EQ(Value(*small, Kind::Grey8, 3, 0), 3);

    // An edge kernel (weights summing to 0) is not divided: a flat area becomes the offset.
    Mask3 edge({-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 128);
    std::unique_ptr<MCImage> grey(flatProc.CustomMask(edge.list));
    EXPECT_EQ(Value(*grey, Kind::Grey8, 1, 1), 128);

    // Lists the processor cannot read safely leave the copy as it was.
    Mask3 wrong = SharpenMask();
    wrong.list.nMaskSize = 9;
    std::unique_ptr<MCImage> untouched(proc.CustomMask(wrong.list));
    EXPECT_EQ(Pixels(*untouched), Pixels(*image));
    wrong.list.nMaskSize = 1, wrong.list.nMaskNum = 0;
    std::unique_ptr<MCImage> noKernel(proc.CustomMaskBatchMode(wrong.list));
    EXPECT_EQ(Pixels(*noKernel), Pixels(*image));
}

TEST(CImageProcFilter, CustomMaskThresholdAndCombination)
{
    // A pixel of 100 in 50s: the sharpen kernel raises it; the threshold decides whether it may.
    std::vector<int> v(25, 50);
    v[12] = 100;
    v[13] = 60;
    auto image = Grey8(v, 5, 5);
    Mask3 sharpen = SharpenMask();
    sharpen.list.nUseThreshold = 1;
    sharpen.list.nThreshold = 10; // f = 26 of 0..255
    CImageProc proc(image.get());
    std::unique_ptr<MCImage> result(proc.CustomMask(sharpen.list));
    // (2, 2): (7*100 - 50 - 50 - 50 - 60) / 3 = 163.3 -> 163, 63 above the source: taken.
    EXPECT_EQ(Value(*result, Kind::Grey8, 2, 2), 163);
    // (3, 2): (7*60 - 100 - 50 - 50 - 50) / 3 = 56.7 -> 57, only 3 below: kept.
    EXPECT_EQ(Value(*result, Kind::Grey8, 3, 2), 60);

    // Two kernels: one after another the second sees the first's output; combined by the minimum both
    // see the source.
    int grids[2][7][7] = {};
    grids[0][3][3] = 2;                     // doubles
    grids[1][3][3] = 1, grids[1][3][4] = 1; // adds the right neighbour
    int dividers[2] = {1, 1}, offsets[2] = {0, 0};
    tagMASKLIST chain{1, 2, 0, grids, dividers, offsets, 0, 0};
    auto ramp = Grey8({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3);
    CImageProc rampProc(ramp.get());
    std::unique_ptr<MCImage> chained(rampProc.CustomMask(chain));
    // Kernel 1 doubles (1, 2 -> 2, 4); kernel 2 at (0, 0) then adds the right neighbour: 2 + 4.
    EXPECT_EQ(Value(*chained, Kind::Grey8, 0, 0), 6);
    chain.nApplyMode = 4;
    std::unique_ptr<MCImage> least(rampProc.CustomMaskBatchMode(chain));
    EXPECT_EQ(Value(*least, Kind::Grey8, 0, 0), 2); // min(2 * 1, 1 + 2)
}

TEST(CImageProcFilter, MedianBandsOnTwoThreadsEqualTheWholeImage)
{
    const int w = 41, h = 33;
    auto image = Random(Kind::Grey8, w, h, 21);
    auto region = Disc(w, h, 14);
    const CRect rect(2, 1, 38, 30);
    CImageProc proc(image.get(), region.get());
    proc.SetRect(rect);
    std::unique_ptr<MCImage> whole(proc.Median(2));

    std::unique_ptr<MCImage> banded(proc.CreateImageCopy());
    int radius = 2;
    tagPROCARGS upper{image.get(), banded.get(), rect, region.get(), 0, 14, &radius};
    tagPROCARGS lower{image.get(), banded.get(), rect, region.get(), 15, h - 1, &radius};
    auto work = [](void* p) { MedianProc(static_cast<tagPROCARGS*>(p)); };
    tagTHREADSTART a{nullptr, work, &upper}, b{nullptr, work, &lower};
    std::thread first([&] { EXPECT_EQ(ThreadProc(&a), 0u); });
    std::thread second([&] { EXPECT_EQ(ThreadProc(&b), 0u); });
    first.join();
    second.join();
    EXPECT_EQ(Pixels(*banded), Pixels(*whole));

    // A record naming images of other depths or sizes is left alone.
    auto wide = Random(Kind::Unsigned16, w, h, 2);
    std::unique_ptr<MCImage> target(new MCImage(wide.get()));
    tagPROCARGS mismatched{wide.get(), target.get(), rect, nullptr, 0, h - 1, &radius};
    MedianProc(&mismatched);
    EXPECT_EQ(Pixels(*target), Pixels(*wide));
}
