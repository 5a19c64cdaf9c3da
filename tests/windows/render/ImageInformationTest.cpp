#include "ImageInformation.h"

#include "CDicomFile.h"
#include "CTile.h"
#include "FontFitting.h"
#include "OverlayTextModel.h"
#include "RecordingCanvas.h"
#include "TestSupport.h"
#include "Utility.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
// Half an em per character, lines 5/4 em high: sizes show in every measure.
class EmMeasurer : public ITextMeasurer
{
  public:
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override
    {
        const int px = font.height < 0 ? -font.height : font.height;
        return CSize(static_cast<int>(text.size()) * px / 2, px * 5 / 4);
    }
};

const testsupport::TempDir& OverlayFiles()
{
    static testsupport::TempDir dir;
    static bool made = false;
    if (!made)
    {
        const auto r = testsupport::Run(
            {testsupport::kPython, std::string(QM_SOURCE_DIR) + "/tests/windows/render/make_overlay_files.py",
             dir.Path()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        made = true;
    }
    return dir;
}

std::unique_ptr<CDicomFile> Load(const char* name)
{
    auto file = std::make_unique<CDicomFile>();
    EXPECT_TRUE(file->ReadFile(CStringA(OverlayFiles().File(name).c_str()), true)) << name;
    return file;
}

bool g_longSample = false;

// Detail lines 3 to 7 with 5 left empty, one line at the top right and one above the zoom line; the
// sample form of line 12 can be made the longest sample.
void FakeDetails(CDicomHeader*, int, bool sampleForm, std::array<std::u16string, kOverlayDetailLines>& lines)
{
    lines[0] = u"General";
    lines[3] = u"three";
    lines[4] = u"four";
    lines[6] = u"six";
    lines[7] = u"seven";
    lines[12] = sampleForm && g_longSample ? u"a sample line that is far longer than the others" : u"twelve";
}

class ImageInformation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetFontFitOptions({});
        SetOverlayTextOptions({});
        SetOverlayDetailSource(&FakeDetails);
        SetShortDatePattern("dd.MM.yyyy");
        tile.SetTileRect(CRect(0, 0, 512, 512));
    }
    void TearDown() override
    {
        SetOverlayDetailSource(nullptr);
        SetShortDatePattern("");
        g_longSample = false;
    }

    // The texts of a screen paint of the tile, as the frames view asks for them: the area inset by 2.
    std::vector<RecordingCanvas::Op> Screen(CDicomHeader* header, int frame, double zoom, int increment = 0)
    {
        RecordingCanvas canvas(measurer);
        DrawImageInformationD2D(canvas, tile, frame, header, 40, 400, 2, 2, 508, 508, zoom, 1.0, increment);
        return canvas.Texts();
    }
    // The texts at their own place (shadows left out), by text.
    static std::map<std::u16string, RecordingCanvas::Op> Placed(const std::vector<RecordingCanvas::Op>& ops,
                                                                GfxColor color)
    {
        std::map<std::u16string, RecordingCanvas::Op> out;
        for (const auto& op : ops)
            if (op.color == color) out[op.text] = op;
        return out;
    }

    EmMeasurer measurer;
    CTile tile;
};
} // namespace

TEST_F(ImageInformation, ModalitiesTheOptionsHideShowNothing)
{
    auto us = Load("us.dcm");
    auto ot = Load("ot.dcm");
    EXPECT_TRUE(Screen(us.get(), 0, 1.0).empty());
    EXPECT_FALSE(Screen(ot.get(), 0, 1.0).empty());
    EXPECT_TRUE(Screen(nullptr, 0, 1.0).empty());
    OverlayTextOptions options;
    options.showInUS = true;
    options.showInOT = false;
    SetOverlayTextOptions(options);
    EXPECT_FALSE(Screen(us.get(), 0, 1.0).empty());
    EXPECT_TRUE(Screen(ot.get(), 0, 1.0).empty());
    RecordingCanvas canvas(measurer);
    DrawImageInformation(canvas, 0, ot.get(), 40, 400, 0, 0, 512, 4, -0.01, 1.0, true);
    EXPECT_TRUE(canvas.Ops().empty());
}

TEST_F(ImageInformation, ScreenCornersOfACt)
{
    auto ct = Load("ct.dcm");
    // Screen size: the 34-character sample in Arial reaches 40 % of 512 (204 px) at 12 px.
    EXPECT_EQ(GetOverlayFontSizeD2D(measurer, tile.GetTileRect(), ct.get(), 2, 1.0), 12);
    const auto ops = Screen(ct.get(), 2, 1.234);
    const auto texts = Placed(ops, kScreenInformationColor);
    const int L = 2, T = 2, W = 508, H = 508, h = 15; // 12 px lines are 15 high
    auto at = [&](const char16_t* text)
    {
        auto it = texts.find(text);
        return it == texts.end()
                   ? CPoint(-1, -1)
                   : CPoint(static_cast<int>(it->second.at.x), static_cast<int>(it->second.at.y));
    };
    auto width = [&](const char16_t* text) { return static_cast<int>(std::u16string_view(text).size()) * 6; };

    // Orientation letters at the edge middles; the top letter pushes the top blocks down one line.
    EXPECT_EQ(at(u"A"), CPoint(L + (W - 6) / 2, T));
    EXPECT_EQ(at(u"R"), CPoint(L + 8, T + (H - h) / 2));
    EXPECT_EQ(at(u"P"), CPoint(L + (W - 6) / 2, T + H - h - 8));
    EXPECT_EQ(at(u"L"), CPoint(L + W - 6, T + (H - h) / 2));
    const int top = T + h;
    EXPECT_EQ(at(u"DOE JOHN, M, 02/03/1965"), CPoint(L, top));
    EXPECT_EQ(at(u"Chest, 31/01/2024"), CPoint(L, top + h));
    EXPECT_EQ(at(u"Fr: 3, WL: 40, WW: 400"), CPoint(L, top + 2 * h));
    EXPECT_EQ(at(u"General"), CPoint(L + W - width(u"General"), top));
    // Bottom left stacks upwards from 7; the empty line 5 takes no room.
    EXPECT_EQ(at(u"seven"), CPoint(L, T + H - h));
    EXPECT_EQ(at(u"six"), CPoint(L, T + H - 2 * h));
    EXPECT_EQ(at(u"four"), CPoint(L, T + H - 3 * h));
    EXPECT_EQ(at(u"three"), CPoint(L, T + H - 4 * h));
    EXPECT_EQ(at(u"Zoom: 123%"), CPoint(L + W - width(u"Zoom: 123%"), T + H - h));
    EXPECT_EQ(at(u"twelve"), CPoint(L + W - width(u"twelve"), T + H - 2 * h));
    EXPECT_EQ(texts.size(), 14u);

    // Every text has its shadow drawn first, one pixel right and down, and all in the option font.
    ASSERT_EQ(ops.size(), 2 * texts.size());
    for (size_t i = 0; i < ops.size(); i += 2)
    {
        EXPECT_EQ(ops[i].color, kScreenInformationShadow);
        EXPECT_EQ(ops[i].text, ops[i + 1].text);
        EXPECT_EQ(ops[i].at.x, ops[i + 1].at.x + 1);
        EXPECT_EQ(ops[i].at.y, ops[i + 1].at.y + 1);
        EXPECT_EQ(ops[i + 1].font.face, u"Verdana");
        EXPECT_EQ(ops[i + 1].font.height, -12);
    }
    // The view's font increment adds to the fitted size.
    EXPECT_EQ(Screen(ct.get(), 2, 1.0, 3).front().font.height, -15);
}

TEST_F(ImageInformation, WithoutAFrameOnlyLabelsPatientAndSeries)
{
    auto ct = Load("ct.dcm");
    const auto texts = Placed(Screen(ct.get(), -1, 1.0), kScreenInformationColor);
    EXPECT_EQ(texts.size(), 6u);
    EXPECT_TRUE(texts.count(u"DOE JOHN, M, 02/03/1965"));
    EXPECT_FALSE(texts.count(u"General"));

    // No name or sex: the date alone; no series date: the study date. No orientation: no labels and
    // the top block starts at the top.
    auto dateOnly = Load("dateonly.dcm");
    const auto lines = Placed(Screen(dateOnly.get(), -1, 1.0), kScreenInformationColor);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.at(u"02/03/1965").at.y, 2);
    EXPECT_TRUE(lines.count(u"Head, 30/01/2024"));
}

TEST_F(ImageInformation, BitmapsUseTheOptionColourAndTheirOwnOffsets)
{
    auto ct = Load("ct.dcm");
    g_longSample = true;
    // Bitmap size: every sample line within a third of 512 columns (168 px); the longest detail sample
    // (48 characters) allows 7 px.
    EXPECT_EQ(GetOverlayFontSize(measurer, ct.get(), 0), 7);
    EXPECT_EQ(GetOverlayFontSize(measurer, ct.get(), -1), 9); // no details: the 34-character sample

    const GfxColor orange = GfxColor::FromColorRef(33023);
    const GfxColor halved{127, 64, 0};
    RecordingCanvas canvas(measurer);
    DrawImageInformation(canvas, 0, ct.get(), 40, 400, 0, 0, 512, 400, -0.01, 2.0, true);
    const auto ops = canvas.Texts();
    const auto texts = Placed(ops, orange);
    ASSERT_EQ(ops.size(), 2 * texts.size());
    EXPECT_EQ(ops[0].color, halved);
    EXPECT_EQ(ops[1].font.height, -14); // 7 px times the scale
    const int h = 17;
    EXPECT_FALSE(texts.count(u"Zoom: 1%"));
    EXPECT_EQ(texts.at(u"P").at.y, 400 - h - 9);
    EXPECT_EQ(texts.at(u"L").at.x, 512 - 7 - 1);
    EXPECT_EQ(texts.at(u"seven").at.y, 400 - h);

    // No shadow: each text once. Zoom -0.5: no detail lines 3-12, the zoom line shows 50 %.
    RecordingCanvas plain(measurer);
    DrawImageInformation(plain, 0, ct.get(), 40, 400, 0, 0, 512, 400, -0.5, 1.0, false);
    const auto once = Placed(plain.Texts(), orange);
    EXPECT_EQ(plain.Texts().size(), once.size());
    EXPECT_TRUE(once.count(u"Zoom: 50%"));
    EXPECT_TRUE(once.count(u"General"));
    EXPECT_FALSE(once.count(u"seven"));
    EXPECT_FALSE(once.count(u"twelve"));
}

TEST_F(ImageInformation, FittedSizes)
{
    auto ct = Load("ct.dcm");
    auto bare = Load("bare.dcm");
    g_longSample = true;
    EXPECT_EQ(GetOverlayFontSize(measurer, nullptr, 0), 0);
    EXPECT_EQ(GetOverlayFontSize(measurer, bare.get(), 0), 12); // no columns
    EXPECT_EQ(GetOverlayFontSizeD2D(measurer, CRect(0, 0, 0, 300), ct.get(), 0, 1.0), 12);
    EXPECT_EQ(GetOverlayFontSizeD2D(measurer, CRect(0, 0, 512, 512), nullptr, 0, 1.0), 0);
    // Screen sizes stay within 4 and 18 whatever the tile.
    EXPECT_EQ(GetOverlayFontSizeD2D(measurer, CRect(0, 0, 20, 20), ct.get(), 0, 1.0), 4);
    EXPECT_EQ(GetOverlayFontSizeD2D(measurer, CRect(0, 0, 4000, 4000), ct.get(), 0, 1.0), 18);
    // The longest line (48 characters) reaches 40 % of 300 (120 px) at 5 px; the smaller side rules.
    EXPECT_EQ(GetOverlayFontSizeD2D(measurer, CRect(0, 0, 900, 300), ct.get(), 0, 1.0), 5);
}

TEST_F(ImageInformation, MeasureWrapsAtTheRectangleWidth)
{
    FixedTextMeasurer fixed(6, 13);
    const GfxFont font;
    EXPECT_EQ(MeasureTextD2D(fixed, CRect(0, 0, 100, 50), u"abcd efgh", font), CSize(54, 13));
    EXPECT_EQ(MeasureTextD2D(fixed, CRect(0, 0, 30, 50), u"abcd efgh", font), CSize(24, 26));
    EXPECT_EQ(MeasureTextD2D(fixed, CRect(0, 0, 30, 50), u"abcdefghij", font), CSize(30, 26));
    EXPECT_EQ(MeasureTextD2D(fixed, CRect(0, 0, 0, 50), u"abcd", font), CSize(1, 1));
}
