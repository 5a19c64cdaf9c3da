/*
 * Checks the canvas that keeps drawing calls as a list of operations instead of painting them, and
 * the table that maps Windows font names to installed fonts. Clip and dash are state of the
 * canvas: each operation holds the values in force when it was recorded, so the tests change the
 * state between calls and compare the entries. The measurer gives every character a fixed size,
 * which keeps the results independent of the fonts on the machine.
 */
#include "FontAliases.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

TEST(RecordingCanvas, KeepsCallsWithTheClipInForce)
{
    FixedTextMeasurer measurer(7, 15);
    RecordingCanvas canvas(measurer);
    // A COLORREF holds blue in its high byte: 0xB98700 is blue 185, green 135, red 0, which the
    // first operation must show as {0, 135, 185}.
    canvas.FillRect(CRect(0, 0, 10, 10), GfxColor::FromColorRef(0xB98700));
    canvas.PushClip(CRect(0, 0, 100, 50));
    canvas.PushClip(CRect(50, 20, 200, 200));
    canvas.DrawText(u"Band", CRect(4, 7, 96, 22), GFX_CENTER, GfxFont{u"MS Shell Dlg", -12},
                    GfxColor{255, 255, 255}, GfxColor{0, 135, 185});
    canvas.PopClip();
    canvas.Line(CPoint(1, 2), CPoint(3, 4), GfxColor{}, 1);
    canvas.PopClip();
    const auto& ops = canvas.Ops();
    // Pushing and popping a clip is recorded too: fill, push, push, text, pop, line, pop make
    // seven, with the text at index 3 and the line at 5.
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[0].color, (GfxColor{0, 135, 185}));
    // Nested clips intersect: (0,0,100,50) with (50,20,200,200) leaves (50,20,100,50). The pop
    // brings back the outer one for the line.
    EXPECT_EQ(ops[3].clip, CRect(50, 20, 100, 50));
    EXPECT_EQ(ops[5].clip, CRect(0, 0, 100, 50));
    ASSERT_EQ(canvas.Texts().size(), 1u);
    EXPECT_EQ(canvas.Texts()[0].text, u"Band");
    // Four characters of 7 by 15 give 28 by 15.
    EXPECT_EQ(canvas.MeasureText(u"Test", GfxFont{}), CSize(28, 15));
}

// Names match whatever their case, and a name without an alias comes back unchanged.
TEST(FontAliases, MapsWindowsNamesOntoInstalledFonts)
{
    EXPECT_EQ(FontAliases::Resolve(u"MS Shell Dlg"), u"Liberation Sans");
    EXPECT_EQ(FontAliases::Resolve(u"ms sans serif"), u"Liberation Sans");
    EXPECT_EQ(FontAliases::Resolve(u"Arial"), u"Liberation Sans");
    EXPECT_EQ(FontAliases::Resolve(u"Helvetica Neue"), u"Liberation Sans");
    EXPECT_EQ(FontAliases::Resolve(u"Geneva"), u"DejaVu Sans");
    EXPECT_EQ(FontAliases::Resolve(u"Verdana"), u"DejaVu Sans");
    EXPECT_EQ(FontAliases::Resolve(u"Lucida Console"), u"DejaVu Sans Mono");
    EXPECT_EQ(FontAliases::Resolve(u"Lucida Sans Unicode"), u"DejaVu Sans");
    EXPECT_EQ(FontAliases::Resolve(u"Courier New"), u"DejaVu Sans Mono");
    EXPECT_EQ(FontAliases::Resolve(u"Noto Serif"), u"Noto Serif");
}

TEST(RecordingCanvas, KeepsTheDashOfEachOutlineAndTextsAtPoints)
{
    FixedTextMeasurer measurer(7, 15);
    RecordingCanvas canvas(measurer);
    const GfxDash ants{{4, 4}, 11};
    canvas.SetDash(ants);
    canvas.DrawPolygon(std::vector<GfxPointF>{{0, 0}, {10, 0}, {10, 10}}, GfxColor{}, 1);
    canvas.SetDash(GfxDash{});
    canvas.DrawLine({1.5, 2}, {3, 4.25}, GfxColor{255}, 2);
    canvas.DrawTextAt(u"5.00 cm", {20, 30}, GfxFont{u"Arial", -12}, GfxColor{}, -90);
    const auto& ops = canvas.Ops();
    // Setting a dash adds no operation of its own; only the polygon, the line and the text count.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].dash, ants);
    EXPECT_TRUE(ops[1].dash.IsSolid());
    EXPECT_EQ(ops[1].kind, RecordingCanvas::Op::LineF);
    // A line with fractional ends keeps its start in centre and its end in at.
    EXPECT_EQ(ops[1].centre, (GfxPointF{1.5, 2}));
    EXPECT_EQ(ops[1].at, (GfxPointF{3, 4.25}));
    ASSERT_EQ(canvas.Texts().size(), 1u);
    EXPECT_EQ(canvas.Texts()[0].kind, RecordingCanvas::Op::TextAt);
    EXPECT_EQ(canvas.Texts()[0].at, (GfxPointF{20, 30}));
    EXPECT_EQ(canvas.Texts()[0].angle, -90);
}
