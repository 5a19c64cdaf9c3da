// Ruler strips, grid, centimetre rulers and the pixel readout of the frames view, recorded with a fixed
// text measurer.
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "GuiTestSupport.h"
#include "MCImage.h"
#include "RecordingCanvas.h"
#include "ViewerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Op = RecordingCanvas::Op;

constexpr GfxColor kBlack{0, 0, 0, 255};
constexpr GfxColor kRuler{255, 64, 64, 255};

std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// Positions of the black ticks of the top strip (x) or the left strip (y), in order.
std::vector<int> StripTicks(const RecordingCanvas& canvas, bool bTop)
{
    std::vector<int> v;
    for (const Op& op : canvas.Ops())
        if (op.kind == Op::Line && op.color == kBlack)
        {
            if (bTop && op.from.x == op.to.x) v.push_back(op.from.x);
            if (!bTop && op.from.y == op.to.y) v.push_back(op.from.y);
        }
    return v;
}

// The black numbers of one strip: upright on the top strip, turned on the left one.
std::vector<std::string> StripNumbers(const RecordingCanvas& canvas, bool bTop)
{
    std::vector<std::string> v;
    for (const Op& op : canvas.Ops())
        if (op.kind == Op::TextAt && op.color == kBlack && (op.angle == 0) == bTop)
            v.push_back(Narrow(op.text));
    return v;
}

// Shown rows (or columns) whose pixels at the landmark column (row) 0 are bright: one run per landmark,
// each given by its middle, in client pixels.
std::vector<int> LandmarkRuns(Viewer& v, bool bRows)
{
    MCImage* pImage = v.Series().GetFrame(0ul)->GetImage();
    const CTile& t = v.Tile();
    std::vector<int> runs;
    const int n = static_cast<int>(bRows ? pImage->GetHeight() : pImage->GetWidth());
    int start = -1;
    for (int i = 0; i <= n; ++i)
    {
        int value = 0;
        unsigned char r, g, b;
        if (i < n) pImage->GetPixelValue(bRows ? 0 : i, bRows ? i : 0, value, r, g, b);
        if (value > 2000 && start < 0) start = i;
        if (value <= 2000 && start >= 0)
        {
            const double mid = (start + i - 1) / 2.0;
            runs.push_back(static_cast<int>((bRows ? t.m_rcDest.top : t.m_rcDest.left) + mid * t.GetScale()));
            start = -1;
        }
    }
    return runs;
}
// The tile shows stored pixels 0 to `last` of each axis at `scale`, in a square of `size` pixels from its
// inner corner.
void ShowSquare(CTile& t, double scale, int size, int last)
{
    t.m_dScaleX = t.m_dScaleY = scale;
    t.m_rcDest = CRect(t.m_rcInner.left, t.m_rcInner.top, t.m_rcInner.left + size, t.m_rcInner.top + size);
    t.m_rcSource = CRect(0, 0, last, last);
}

// Turns the rulers on, lays the view out and shows the square (ShowSquare) in its tile; the tile.
CTile& ShowWithRulers(Viewer& v, double scale, int size, int last)
{
    g_DisplaySwitches.bShowRulers = true;
    v.view.RecalcLayout(false);
    ShowSquare(v.Tile(), scale, size, last);
    return v.Tile();
}
} // namespace

TEST(RulerStrips, UncalibratedAtZoomFourCountsImagePixels)
{
    MeasurerScope measurer(7, 14);
    Viewer v("ct3.dcm");
    ASSERT_EQ(v.Series().GetUnit(), 0);
    CTile& t = ShowWithRulers(v, 4.0, 16, 3);
    RecordingCanvas canvas(measurer.Measurer());
    v.view.DrawRulers(canvas, 0);

    const std::vector<int> xs = StripTicks(canvas, true);
    ASSERT_GE(xs.size(), 21u);
    EXPECT_EQ(xs[0], t.m_rcInner.left);
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_EQ(xs[i] - xs[i - 1], 20) << i;
    const std::vector<std::string> top = StripNumbers(canvas, true);
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 3),
              (std::vector<std::string>{"0", "50", "100"}));
    const std::vector<std::string> left = StripNumbers(canvas, false);
    ASSERT_GE(left.size(), 2u);
    EXPECT_EQ(left[0], "0");
    EXPECT_EQ(left[1], "50");
    // Long ticks span the strip; a number sits 2 pixels right of its tick.
    for (const Op& op : canvas.Ops())
        if (op.kind == Op::TextAt && op.color == kBlack && op.angle == 0 && Narrow(op.text) == "50")
        {
            EXPECT_EQ(op.at.x, xs[10] + 2);
        }
}

TEST(RulerStrips, CalibratedCountsMillimetresOrCentimetres)
{
    MeasurerScope measurer(7, 14);
    Viewer v("ct5.dcm");
    ASSERT_EQ(v.Series().GetUnit(), 1);
    ShowWithRulers(v, 1.0, 64, 63);
    for (int nUnit : {1, 2})
    {
        v.Series().SetUnit(nUnit);
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawRulers(canvas, 0);
        const std::vector<int> xs = StripTicks(canvas, true);
        ASSERT_GE(xs.size(), 21u);
        for (size_t i = 1; i < xs.size(); ++i)
            EXPECT_EQ(xs[i] - xs[i - 1], 20) << i;
        const std::vector<std::string> top = StripNumbers(canvas, true);
        ASSERT_GE(top.size(), 3u);
        const std::vector<std::string> expected = nUnit == 1 ? std::vector<std::string>{"0", "100", "200"}
                                                             : std::vector<std::string>{"0", "10", "20"};
        EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 3), expected);
    }
}

TEST(RulerStrips, TicksMeetCentimetreLandmarksOnUnequalSpacing)
{
    // Landmarks lie every centimetre: 10 rows and 20 columns apart (and the other way round). Shown at
    // scale 1, both axes count 0.5 mm pixels, so the ticks of every centimetre meet them.
    MeasurerScope measurer(7, 14);
    for (const char* file : {"tall.dcm", "wide.dcm"})
    {
        Viewer v(file);
        ShowWithRulers(v, 1.0, 120, 119);
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawRulers(canvas, 0);
        for (bool bTop : {true, false})
        {
            const std::vector<int> ticks = StripTicks(canvas, bTop);
            const std::vector<int> marks = LandmarkRuns(v, !bTop);
            ASSERT_EQ(marks.size(), 6u) << file;
            for (int m : marks)
                EXPECT_TRUE(
                    std::any_of(ticks.begin(), ticks.end(), [m](int x) { return std::abs(x - m) <= 1; }))
                    << file << (bTop ? " column " : " row ") << m;
            // One tick per centimetre and no more: 2 ticks to a landmark step would be 0.5 cm ticks.
            EXPECT_EQ(ticks[1] - ticks[0], marks[1] - marks[0]) << file;
        }
    }
}

TEST(RulerStrips, GridFollowsLongAndMediumPositions)
{
    Viewer v("ct5.dcm");
    g_DisplaySwitches.bShowHorizontalGrid = true;
    CTile& t = v.Tile();
    ShowSquare(t, 1.0, 64, 63);
    FixedTextMeasurer measurer(7, 14);
    RecordingCanvas canvas(measurer);
    v.view.DrawGrid(canvas, 0);
    std::vector<int> ys;
    for (const Op& op : canvas.Ops())
    {
        ASSERT_EQ(op.kind, Op::Line);
        EXPECT_EQ(op.from.x, t.m_rcInner.left);
        EXPECT_EQ(op.to.x, t.m_rcInner.right);
        ys.push_back(op.from.y);
    }
    // Every fifth 20-pixel step: 100 pixels apart, downwards then upwards from the origin.
    ASSERT_GE(ys.size(), 2u);
    EXPECT_EQ(ys[0], t.m_rcInner.top);
    EXPECT_EQ(ys[1], t.m_rcInner.top + 100);
}

TEST(ImageRulers, TenCentimetresShrinkToFitTheTile)
{
    MeasurerScope measurer(7, 14);
    Viewer v("ct5.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    struct Case
    {
        int side, length, ticks;
        const char* label;
    };
    for (const Case& c : {Case{600, 200, 11, "10cm"}, Case{300, 140, 8, "7cm"}})
    {
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawImageRulers(canvas, CRect(0, 0, c.side, c.side), 0, 0);
        int nTicks = 0, nVertical = -1, nHorizontal = -1;
        for (const Op& op : canvas.Ops())
            if (op.kind == Op::Line && op.color == kRuler)
            {
                if (op.from.x == 1 && op.to.x == 1)
                    nVertical = op.to.y - op.from.y;
                else if (op.from.x == 1 && op.to.x == 6)
                    ++nTicks;
                else if (op.from.y == op.to.y && op.from.y == c.side - 2)
                    nHorizontal = op.to.x - op.from.x;
            }
        EXPECT_EQ(nVertical, c.length) << c.side;
        EXPECT_EQ(nHorizontal, c.length) << c.side;
        EXPECT_EQ(nTicks, c.ticks) << c.side;
        const auto texts = canvas.Texts();
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(), [&](const Op& o) { return Narrow(o.text) == c.label; }));
    }
}

TEST(ImageRulers, CentimetreTicksMatchLandmarksOnUnequalSpacing)
{
    MeasurerScope measurer(7, 14);
    for (const char* file : {"tall.dcm", "wide.dcm"})
    {
        Viewer v(file);
        v.Place(1.0, 0, 0, 0, 0);
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawImageRulers(canvas, CRect(0, 0, 600, 600), 0, 0);
        std::vector<int> ys, xs;
        for (const Op& op : canvas.Ops())
            if (op.kind == Op::Line && op.color == kRuler && op.from.x == 1 && op.to.x == 6)
                ys.push_back(op.from.y);
            else if (op.kind == Op::Line && op.color == kRuler && op.from.x == op.to.x && op.to.y == 598 &&
                     op.from.y == 593)
                xs.push_back(op.from.x);
        const std::vector<int> rows = LandmarkRuns(v, true), columns = LandmarkRuns(v, false);
        ASSERT_GE(ys.size(), 2u);
        ASSERT_GE(xs.size(), 2u);
        EXPECT_NEAR(ys[1] - ys[0], rows[1] - rows[0], 1) << file;
        EXPECT_NEAR(xs[1] - xs[0], columns[1] - columns[0], 1) << file;
    }
}

TEST(PixelReadout, ShowsTheStoredPointAndTheShownValue)
{
    MeasurerScope measurer(7, 14);
    struct Case
    {
        const char* file;
        CPoint stored;
    };
    for (const Case& c : {Case{"tall.dcm", CPoint(83, 37)}, Case{"wide.dcm", CPoint(37, 83)}})
    {
        Viewer v(c.file);
        g_nMouseTool = TOOL_INTENSITY_PICKER;
        // The middle of the marked pixel's shown block.
        const CTile& t = v.Tile();
        MCImage* pImage = v.Series().GetFrame(0ul)->GetImage();
        std::vector<CPoint> at;
        for (unsigned y = 0; y < pImage->GetHeight(); ++y)
            for (unsigned x = 0; x < pImage->GetWidth(); ++x)
            {
                int value = 0;
                unsigned char r, g, b;
                pImage->GetPixelValue(int(x), int(y), value, r, g, b);
                if (value == 4000) at.push_back(CPoint(int(x), int(y)));
            }
        ASSERT_FALSE(at.empty()) << c.file;
        const CPoint shown = at[at.size() / 2];
        v.view.m_ptGlobal = CPoint(int(t.m_rcDest.left + (shown.x - t.m_rcSource.left + 0.5) * t.GetScale()),
                                   int(t.m_rcDest.top + (shown.y - t.m_rcSource.top + 0.5) * t.GetScale()));
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawPixelValueAndROIs(canvas, 0, 0);
        const auto texts = canvas.Texts();
        ASSERT_EQ(texts.size(), 4u) << c.file;
        int x = -1, y = -1;
        ASSERT_EQ(sscanf(Narrow(texts[1].text).c_str(), "x:%d y:%d", &x, &y), 2);
        EXPECT_NEAR(x, c.stored.x, 1) << c.file;
        EXPECT_NEAR(y, c.stored.y, 1) << c.file;
        EXPECT_EQ(Narrow(texts[3].text), "value:4000") << c.file;
    }
}

TEST(PixelReadout, RescaleInFullRangeAndPlacementByQuarter)
{
    MeasurerScope measurer(7, 14);
    {
        Viewer v("big_rescale.dcm");
        g_nMouseTool = TOOL_INTENSITY_PICKER;
        v.view.m_ptGlobal = v.Client(1, 1);
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawPixelValueAndROIs(canvas, 0, 0);
        ASSERT_EQ(canvas.Texts().size(), 4u);
        EXPECT_EQ(Narrow(canvas.Texts()[3].text), "value:60000"); // 1000 x 10 + 50000
    }
    Viewer v("ct5.dcm");
    v.Place(1.0, 0, 0, 0, 0);
    g_nMouseTool = TOOL_INTENSITY_PICKER;
    // Lower right quarter: above and left of the pointer; upper left: below and right.
    struct Case
    {
        CPoint pt, box; // top-left corner of the first text's box
    };
    // "value:-724" is the wider text: 10 characters, 70 pixels; lines are 14 high.
    for (const Case& c :
         {Case{{50, 50}, {50 - 70 - 1, 50 - 2 * 14 - 2}}, Case{{10, 10}, {10 + 12, 10 + 14 + 1}}})
    {
        v.view.m_ptGlobal = c.pt;
        RecordingCanvas canvas(measurer.Measurer());
        v.view.DrawPixelValueAndROIs(canvas, 2, 0);
        const auto texts = canvas.Texts();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(CPoint(texts[1].rect.left, texts[1].rect.top), c.box) << c.pt.x;
        EXPECT_EQ(Narrow(texts[3].text), "value:-724"); // frame 3 holds 300
    }
    // Without the picker, nothing.
    g_nMouseTool = TOOL_PAN_HAND;
    RecordingCanvas canvas(measurer.Measurer());
    v.view.DrawPixelValueAndROIs(canvas, 0, 0);
    EXPECT_TRUE(canvas.Ops().empty());
}
