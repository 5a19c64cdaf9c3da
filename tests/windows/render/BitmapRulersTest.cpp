#include "BitmapRulers.h"

#include "BurnStyle.h"
#include "BurnTestSupport.h"
#include "FontFitting.h"
#include "OverlayTextModel.h"

namespace
{
using Op = RecordingCanvas::Op;
constexpr GfxColor kMain{255, 64, 64, 255};
constexpr GfxColor kShadow{128, 32, 32, 255};

struct Rulers
{
    std::vector<Op> lines; // main colour only
    std::vector<Op> all;
    Op vertical, horizontal;
};

Rulers Burn(const char* name, bool shadow = true)
{
    SetFontFitOptions({});
    auto file = LoadBurnFile(name);
    EmPointMeasurer measurer;
    RecordingCanvas canvas(measurer);
    BurnRulers(canvas, 0, file.get(), shadow);
    Rulers r;
    r.all = canvas.Ops();
    for (const Op& op : canvas.OfKind(Op::Line))
        if (op.color == kMain) r.lines.push_back(op);
    if (!r.lines.empty())
    {
        r.vertical = r.lines.front();
        for (const Op& op : r.lines)
            if (op.from.y == op.to.y && op.to.x - op.from.x > 6) r.horizontal = op;
    }
    return r;
}

int Ticks(const Rulers& r, bool vertical)
{
    int n = 0;
    for (const Op& op : r.lines)
        n += vertical ? (op.from.x == 1 && op.to.x == 6 && op.from.y == op.to.y)
                      : (op.from.x == op.to.x && op.to.y - op.from.y == 5);
    return n;
}

std::u16string Texts(const Rulers& r, GfxColor color)
{
    std::u16string s;
    for (const Op& op : r.all)
        if (op.kind == Op::TextAt && op.color == color) s += op.text + u"|";
    return s;
}
} // namespace

TEST(BitmapRulers, TenCentimetresOnA512FrameAtHalfAMillimetre)
{
    const Rulers r = Burn("ct512");
    // 200 pixels centred on 512: from 156 to 356, both ways, eleven ticks each.
    EXPECT_EQ(r.vertical.from, CPoint(1, 156));
    EXPECT_EQ(r.vertical.to, CPoint(1, 356));
    EXPECT_EQ(r.horizontal.from, CPoint(156, 510));
    EXPECT_EQ(r.horizontal.to, CPoint(356, 510));
    EXPECT_EQ(Ticks(r, true), 11);
    EXPECT_EQ(Ticks(r, false), 11);
    EXPECT_EQ(Texts(r, kMain), u"10cm|10|cm|");
    EXPECT_EQ(Texts(r, kShadow), u"10cm|10|cm|");
    // The shadow runs one pixel further and lies one pixel right of the main line or below it.
    const auto lines = OpsOfKind(r.all, Op::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().color, kShadow);
    EXPECT_EQ(lines.front().from, CPoint(0, 156));
    EXPECT_EQ(lines.front().to, CPoint(0, 357));
    // The labels never grow past 10 pixels (7.5 points at 96 dpi), however large the image.
    for (const Op& op : OpsOfKind(r.all, Op::TextAt))
    {
        EXPECT_EQ(op.font.pointSize10, 75);
        EXPECT_EQ(op.font.face, u"Verdana");
    }
    // Without shadow only the main colour is drawn.
    const Rulers plain = Burn("ct512", false);
    for (const Op& op : plain.all)
        EXPECT_EQ(op.color, kMain);
}

TEST(BitmapRulers, ShortenedToFitHalfTheImageAndNoneWithoutSpacing)
{
    // 64 x 64 at 2 mm: 10 cm (50 pixels) does not fit into 32, nor 9, 8 and 7 cm; 6 cm (30 pixels) does.
    const Rulers small = Burn("small64");
    EXPECT_EQ(small.vertical.from, CPoint(1, 17));
    EXPECT_EQ(small.vertical.to, CPoint(1, 47));
    EXPECT_EQ(Ticks(small, true), 7);
    EXPECT_EQ(Ticks(small, false), 7);
    EXPECT_EQ(Texts(small, kMain), u"6cm|6|cm|");
    // 256 at 1 mm: 10 cm fits.
    EXPECT_EQ(Texts(Burn("ct256"), kMain), u"10cm|10|cm|");
    EXPECT_TRUE(Burn("nospacing").all.empty());
    EmPointMeasurer measurer;
    RecordingCanvas canvas(measurer);
    BurnRulers(canvas, 0, nullptr, true);
    EXPECT_TRUE(canvas.Ops().empty());
}

TEST(BitmapRulers, UnequalSpacingsMeasureTheShownImageAsNumpyDoes)
{
    // numpy repeats the rows of the 1\0.5 file to show it and counts the pixels 100 mm take each way.
    const int shownHeight = BurnExpected("shownHeight"), x100 = BurnExpected("pixels100mmX"),
              y100 = BurnExpected("pixels100mmY");
    ASSERT_GT(x100, 0);
    const Rulers r = Burn("ratio2");
    EXPECT_EQ(r.vertical.to.y - r.vertical.from.y, y100);
    EXPECT_EQ(r.horizontal.to.x - r.horizontal.from.x, x100);
    // The horizontal ruler stands on the bottom row of the shown image, not of the stored one.
    EXPECT_EQ(r.horizontal.from.y, shownHeight - 2);
    EXPECT_EQ(Texts(r, kMain), u"10cm|10|cm|");
}

TEST(BitmapRulers, FontSizeFitsTheSampleLinesInTheFactorsShare)
{
    SetFontFitOptions({});
    SetOverlayDetailSource(nullptr);
    EmPointMeasurer measurer;
    RecordingCanvas canvas(measurer);
    EXPECT_EQ(GetRulerFontSize(canvas, nullptr, 0), 0);
    auto file = LoadBurnFile("ct512");
    // 40 % of 512 columns is 204 pixels: the size found is the last one at which the sample fits.
    const int n = GetRulerFontSize(canvas, file.get(), 0);
    EXPECT_LE(
        measurer.MeasureText(kFontFitSample, BurnStyle::Font(canvas, u"Verdana", n, 400, false, false)).cx,
        204);
    EXPECT_GT(
        measurer.MeasureText(kFontFitSample, BurnStyle::Font(canvas, u"Verdana", n + 1, 400, false, false))
            .cx,
        204);
    file->m_nColumns = 0;
    EXPECT_EQ(GetRulerFontSize(canvas, file.get(), 0), 12);
}
