/*
 * Composes still images and movie frames from opened test files and checks their size, format,
 * layers and what the frame keeps cached afterwards. The fixture installs a recording canvas, so
 * drawn texts are read back through LastBurntOps(), while outlines, centre marks and overlay
 * planes are checked as pixels. That list is shared by successive compositions, so a test clears
 * it before it looks for a text that must be absent. Several tests call GetFrameBitmap before or
 * after composing, because the frame holds one cached bitmap and the order decides what is in it.
 */
#include "FrameComposition.h"

#include "BurnStyle.h"
#include "BurnTestSupport.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FontFitting.h"
#include "FrameBitmaps.h"
#include "ITextMeasurer.h"
#include "OverlayTextModel.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <memory>

namespace
{
using Op = RecordingCanvas::Op;

class Composition : public ::testing::Test
{
  protected:
    // Canvas factory, measurer and options are global settings, so they are put back to known
    // values here. A test that changes the burn options, say, need not undo it: the next test
    // starts from the defaults again.
    void SetUp() override
    {
        InstallFrameBitmapServices();
        SetBitmapCanvasFactory(&KeptRecordingCanvas::Make);
        SetTextMeasurer(&KeptRecordingCanvas::Measurer());
        SetFontFitOptions({});
        SetOverlayTextOptions({});
        SetOverlayDetailSource(nullptr);
        SetBurnOptions({});
        LastBurntOps().clear();
    }
    void TearDown() override
    {
        SetBitmapCanvasFactory(nullptr);
        SetTextMeasurer(nullptr);
    }
    // A failed open is recorded but does not stop the test. The reference points into `series` and
    // ends when that pointer is given a new object.
    CDicomSeries& Open(const char* name)
    {
        CStringA path(BurnTestFiles().File(std::string(name) + ".dcm").c_str());
        EXPECT_TRUE(series->OpenFile(path)) << name;
        return *series;
    }
    std::unique_ptr<CDicomSeries> series = std::make_unique<CDicomSeries>();
};

// Gives 0xRRGGBB from bytes stored blue first: 00 00 FF reads as 0xFF0000. A fourth byte is left
// out, so Bgr24 and Bgrx32 pixels compare directly. The caller keeps x and y inside the bitmap.
uint32_t Pixel(const GfxBitmap& b, int x, int y)
{
    const uint8_t* p = b.Row(y) + x * b.BytesPerPixel();
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Looks for the part inside one drawn text at a time; words spread over two draw calls are not
// joined.
bool HasText(const std::vector<Op>& ops, std::u16string_view part)
{
    for (const Op& op : ops)
        if (op.kind == Op::TextAt && op.text.find(part) != std::u16string::npos) return true;
    return false;
}
} // namespace

TEST_F(Composition, MovieFramesLoseAnOddLastColumnAndRow)
{
    CDicomSeries& s = Open("odd");
    const auto image = CreateAnnotatedImage(&s, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 513);
    EXPECT_EQ(image->GetHeight(), 301);
    EXPECT_EQ(image->GetFormat(), GfxBitmap::Format::Bgr24);
    const auto movie = CreateAnnotatedMovieFrame(&s, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->GetWidth(), 512);
    EXPECT_EQ(movie->GetHeight(), 300);
    EXPECT_EQ(movie->GetFormat(), GfxBitmap::Format::Bgrx32);
    // The movie frame is the frame's own rendering, cut.
    const GfxBitmap* cached = GetFrameBitmap(&s, 0, 0);
    ASSERT_TRUE(cached);
    // The last kept pixel has the same place in both bitmaps, which would not hold for a picture
    // scaled from 513 x 301 down to 512 x 300.
    EXPECT_EQ(Pixel(*movie, 511, 299), Pixel(*cached, 511, 299));
    EXPECT_EQ(Pixel(*movie, 100, 7), Pixel(*image, 100, 7));

    // Starts over as a new test would, with a second series. The old one is destroyed by the
    // assignment below, so `s` must not be used from there on.
    Composition::TearDown();
    SetUp();
    series = std::make_unique<CDicomSeries>();
    const auto even = CreateAnnotatedMovieFrame(&Open("ct256"), 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(even);
    EXPECT_EQ(even->GetWidth(), 256);
    EXPECT_EQ(even->GetHeight(), 256);
    EXPECT_EQ(CreateAnnotatedImage(nullptr, 0, 1, 1, 1, 1, 1), nullptr);
    // The series is open and valid here, so the null results come from frame index 7 alone.
    EXPECT_EQ(CreateAnnotatedImage(series.get(), 7, 1, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(CreateAnnotatedMovieFrame(series.get(), 7, 1, 1, 1, 1, 1), nullptr);
}

TEST_F(Composition, CornerTextsOfAFrameShowItsOwnWindow)
{
    CDicomSeries& s = Open("frames");
    ASSERT_EQ(s.GetFrameCount(), 4u);
    s.SetActiveFrame(0);
    // Frame 3 given a window of its own, as the level/window tools leave it.
    s.GetFrame(3ul)->SetWindow(700, 800);
    // HasText finds parts of a line, so with equal windows the search for frame 0's values would
    // match inside frame 3's own line.
    ASSERT_NE(s.GetCurrentCenter(3), s.GetCurrentCenter(0));
    const auto image = CreateAnnotatedImage(&s, 3, 1, 0, 0, 0, 2);
    ASSERT_TRUE(image);
    const auto& ops = LastBurntOps();
    char line[64];
    // Frame numbers are shown from one: index 3 reads "Fr: 4".
    std::snprintf(line, sizeof line, "Fr: 4, WL: %d, WW: %d", s.GetCurrentCenter(3), s.GetCurrentWidth(3));
    EXPECT_TRUE(HasText(ops, std::u16string(line, line + strlen(line)))) << line;
    std::snprintf(line, sizeof line, "WL: %d, WW: %d", s.GetCurrentCenter(0), s.GetCurrentWidth(0));
    EXPECT_FALSE(HasText(ops, std::u16string(line, line + strlen(line))));
    // The rulers follow the corner texts (1 mm pixels: 96 x 64 shows 3 cm).
    EXPECT_TRUE(HasText(ops, u"3cm"));
    // Without the annotations layer neither appears.
    LastBurntOps().clear();
    // The other three layer switches are on, so a missing corner text or ruler is the work of the
    // first switch alone.
    ASSERT_TRUE(CreateAnnotatedImage(&s, 3, 0, 1, 1, 1, 2));
    EXPECT_FALSE(HasText(LastBurntOps(), u"Fr: "));
    EXPECT_FALSE(HasText(LastBurntOps(), u"cm"));
}

TEST_F(Composition, LayersFollowTheirSwitchesAndTheScreenBitmapStaysUntouched)
{
    CDicomSeries& s = Open("ct256");
    CDicomFrame* frame = s.GetFrame(0ul);
    CAnnotation* text = frame->CreateTextAnnotation("note");
    text->SetOffsetX(5);
    text->SetOffsetY(6);
    frame->CreateDistanceAnnotation(CPoint(10, 40), CPoint(110, 40));
    CRect selected(100, 100, 120, 130);
    frame->NewRegion(selected);
    // Selection colours hold red in the lowest byte, the reverse of Pixel(): 0x0000FF here is
    // expected as 0xFF0000 below.
    unsigned colour = 0x0000FF; // red
    ASSERT_TRUE(frame->KeepSelection(&colour));
    // The frame keeps this bitmap as its cached one, and the pointer is only borrowed. Composing
    // has to work on a bitmap of its own, or the layers would show up on screen.
    GfxBitmap* shown = GetFrameBitmap(&s, 0, 2);
    ASSERT_TRUE(shown);
    const uint32_t before = Pixel(*shown, 100, 100);

    const auto all = CreateAnnotatedImage(&s, 0, 1, 1, 1, 1, 2);
    ASSERT_TRUE(all);
    EXPECT_NE(all.get(), shown);
    EXPECT_EQ(frame->GetCachedUIImage(), shown);
    EXPECT_EQ(Pixel(*shown, 100, 100), before);
    // The kept selection's outline is set into the composed pixels.
    MCRegion* kept = nullptr;
    ASSERT_TRUE(frame->GetSelection(0, &kept));
    // Guards the read of the first outline point, which is used again below to show that the
    // outline is gone when its layer is off.
    ASSERT_GT(kept->m_nPointsNum, 0);
    const CPoint p = kept->m_lpPoint[0];
    EXPECT_EQ(Pixel(*all, p.x, p.y), 0xFF0000u);
    EXPECT_TRUE(HasText(LastBurntOps(), u"note"));
    EXPECT_TRUE(HasText(LastBurntOps(), u"mm "));

    LastBurntOps().clear();
    // The last argument, 2, asks for no overlay planes, just as 0 does.
    const auto none = CreateAnnotatedImage(&s, 0, 0, 0, 0, 0, 2);
    ASSERT_TRUE(none);
    EXPECT_NE(Pixel(*none, p.x, p.y), 0xFF0000u);
    EXPECT_TRUE(OpsOfKind(LastBurntOps(), Op::TextAt).empty());
    // Texts without measurements, and the other way round.
    ASSERT_TRUE(CreateAnnotatedImage(&s, 0, 0, 1, 0, 0, 2));
    EXPECT_TRUE(HasText(LastBurntOps(), u"note"));
    EXPECT_FALSE(HasText(LastBurntOps(), u"mm "));
    ASSERT_TRUE(CreateAnnotatedImage(&s, 0, 0, 0, 1, 0, 2));
    EXPECT_FALSE(HasText(LastBurntOps(), u"note"));
    EXPECT_TRUE(HasText(LastBurntOps(), u"mm "));
}

TEST_F(Composition, KeptSelectionsOfTheWholeImageAndCentreMarks)
{
    CDicomSeries& s = Open("plain256");
    CDicomFrame* frame = s.GetFrame(0ul);
    CRect part(10, 20, 22, 32);
    frame->NewRegion(part);
    unsigned colour = 0x00FF00;
    ASSERT_TRUE(frame->KeepSelection(&colour));
    MCRegion* kept = nullptr;
    ASSERT_TRUE(frame->GetSelection(0, &kept));
    const CRect rc = kept->GetRegionRect();
    // Halves the width from the left edge: a rectangle from 10 to 22 has its centre at 10 + 12 / 2
    // = 16.
    const int cx = rc.left + (rc.right - rc.left) / 2, cy = rc.top + (rc.bottom - rc.top) / 2;
    GfxBitmap plain(256, 256, GfxBitmap::Format::Bgr24);
    BurnKeptSelections(plain, &s, 0);
    // The bitmap starts out black, and the default options draw no centre mark.
    EXPECT_EQ(Pixel(plain, cx, cy), 0u);
    BurnOptions options;
    options.drawShapeCenter = true;
    SetBurnOptions(options);
    GfxBitmap marked(256, 256, GfxBitmap::Format::Bgr24);
    BurnKeptSelections(marked, &s, 0);
    // The mark is a plus of five pixels: the centre and its four direct neighbours. Green reads
    // the same in both colour orders.
    for (const CPoint q :
         {CPoint(cx, cy), CPoint(cx + 1, cy), CPoint(cx, cy - 1), CPoint(cx - 1, cy), CPoint(cx, cy + 1)})
        EXPECT_EQ(Pixel(marked, q.x, q.y), 0x00FF00u);
    // A selection of every pixel draws nothing.
    frame->GetSelections().clear();
    CRect whole(0, 0, 256, 256);
    frame->NewRegion(whole);
    if (frame->KeepSelection(&colour) && frame->GetSelectionCount() == 1)
    {
        MCRegion* all = nullptr;
        frame->GetSelection(0, &all);
        // Only a region that holds every pixel of its own dimensions is the case wanted here; for
        // 256 x 256 that is 65536. The cast makes the product 64 bits wide.
        if (static_cast<long long>(all->GetXDim()) * all->GetYDim() == all->GetPixelNumber())
        {
            GfxBitmap untouched(256, 256, GfxBitmap::Format::Bgr24);
            BurnKeptSelections(untouched, &s, 0);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    ASSERT_EQ(Pixel(untouched, x, y), 0u);
        }
    }
}

TEST_F(Composition, OverlayPlanesOnlyWhenAskedWithOne)
{
    CDicomSeries& s = Open("overlay");
    BurnOptions options;
    // Red and blue are equal, so the value looks the same whichever order the option uses.
    options.overlayColor = 0xFF80FF;
    SetBurnOptions(options);
    auto count = [](const GfxBitmap& b, int& left, int& top, int& right, int& bottom)
    {
        int n = 0;
        // The bounds start beyond every pixel, so the first match sets all four. With no match
        // they stay as they are and the count is 0.
        left = top = 1 << 20, right = bottom = -1;
        for (int y = 0; y < b.GetHeight(); ++y)
            for (int x = 0; x < b.GetWidth(); ++x)
                if (Pixel(b, x, y) == 0xFF80FFu)
                {
                    ++n;
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        return n;
    };
    int l, t, r, b;
    const auto with = CreateAnnotatedImage(&s, 0, 0, 0, 0, 0, 1);
    ASSERT_TRUE(with);
    // The plane as pydicom reads it from the file.
    EXPECT_EQ(count(*with, l, t, r, b), BurnExpected("count"));
    // The four bounds were filled by the count call just above; the next call overwrites them.
    EXPECT_EQ(l, BurnExpected("left"));
    EXPECT_EQ(t, BurnExpected("top"));
    EXPECT_EQ(r, BurnExpected("right"));
    EXPECT_EQ(b, BurnExpected("bottom"));
    for (const int overlays : {0, 2})
    {
        const auto without = CreateAnnotatedImage(&s, 0, 0, 0, 0, 0, overlays);
        ASSERT_TRUE(without);
        EXPECT_EQ(count(*without, l, t, r, b), 0) << overlays;
    }
    // The frame's own bitmap keeps what it was made with: planes only when they were asked for then.
    const GfxBitmap* cached = GetFrameBitmap(&s, 0, 2);
    ASSERT_TRUE(cached);
    // The composition with planes ran first, so a count of 0 also shows that it left no bitmap
    // with planes in the frame.
    EXPECT_EQ(count(*cached, l, t, r, b), 0);
    EXPECT_EQ(GetFrameBitmap(&s, 0, 1), cached);
}

TEST_F(Composition, SingleImageModeLeavesTheFrameWithoutImageAndBitmap)
{
    // Multi-frame ultrasound files keep no more than the frame in use when memory is to be spared.
    CDicomFile::SetDisableUndoInUS(true);
    CDicomSeries& s = Open("usframes");
    // The flag is static and matters while the file is opened. It is switched off before the skip
    // below, so that no later test inherits it.
    CDicomFile::SetDisableUndoInUS(false);
    if (!s.GetCreateSingleImage()) GTEST_SKIP() << "the series keeps its images";
    CDicomFrame* frame = s.GetFrame(1ul);
    // Gives the frame a cached bitmap first, so that the composition has something to drop.
    ASSERT_TRUE(GetFrameBitmap(&s, 1, 0));
    ASSERT_TRUE(CreateAnnotatedImage(&s, 1, 1, 1, 1, 1, 0));
    EXPECT_FALSE(frame->HasImage());
    EXPECT_EQ(frame->GetCachedUIImage(), nullptr);
    // The image was dropped above, so this also proves that the frame can be drawn again
    // afterwards.
    ASSERT_TRUE(GetFrameBitmap(&s, 1, 0));
    ASSERT_TRUE(CreateAnnotatedMovieFrame(&s, 1, 1, 1, 1, 1, 0));
    EXPECT_FALSE(frame->HasImage());
    EXPECT_EQ(frame->GetCachedUIImage(), nullptr);
}

TEST_F(Composition, MovieFrameOfAnUndrawnFrameKeepsNoBitmapAndMatchesADrawnOne)
{
    // A movie renders every frame: the frames the viewer never drew must not all end up holding a
    // display bitmap, and the picture must be the one a drawn frame gives.
    CDicomSeries& s = Open("frames");
    for (unsigned long n : {0ul, 1ul})
    {
        CDicomFrame* frame = s.GetFrame(n);
        ASSERT_TRUE(frame);
        // Puts the frame into the undrawn state whatever happened before. The first movie frame
        // must be made before GetFrameBitmap, which caches a bitmap.
        frame->DiscardUIImage();
        const auto undrawn = CreateAnnotatedMovieFrame(&s, n, 1, 1, 1, 1, 1);
        ASSERT_TRUE(undrawn);
        EXPECT_EQ(frame->GetCachedUIImage(), nullptr) << n;
        ASSERT_TRUE(GetFrameBitmap(&s, n, 1));
        const auto drawn = CreateAnnotatedMovieFrame(&s, n, 1, 1, 1, 1, 1);
        ASSERT_TRUE(drawn);
        // A bitmap that was there before the movie frame stays: composing removes only what it
        // made itself.
        EXPECT_NE(frame->GetCachedUIImage(), nullptr) << n;
        // Equal sizes must be certain first, as memcmp reads the drawn width, at 4 bytes a pixel,
        // from both rows.
        ASSERT_EQ(undrawn->GetWidth(), drawn->GetWidth());
        ASSERT_EQ(undrawn->GetHeight(), drawn->GetHeight());
        for (int y = 0; y < drawn->GetHeight(); ++y)
            ASSERT_EQ(std::memcmp(undrawn->Row(y), drawn->Row(y), size_t(drawn->GetWidth()) * 4), 0)
                << "frame " << n << ", row " << y;
    }
}
