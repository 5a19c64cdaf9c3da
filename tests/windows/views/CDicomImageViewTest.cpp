/*
 * Opens small test files in a document, lays the view out at set window sizes and checks what it
 * then paints, fits, scrolls to and closes. Painting goes to a recording canvas, so a test reads
 * back the drawing operations with their rectangles and colours and needs no screen. A logging
 * subclass of the view gives the order of the overlay steps. Each test builds the document before
 * the view, because the view is constructed on it, and the tiles are laid out before a series is
 * added.
 */
#include "CDicomDoc.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CommandIds.h"
#include "FrameBitmaps.h"
#include "CDisplaySwitches.h"
#include "GuiTestSupport.h"
#include "ITextMeasurer.h"
#include "ImageInformation.h"
#include "RecordingCanvas.h"
#include "ViewTestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Gives back a bare pointer: OpenIn passes it on to the document, while the placeholder test,
// which has no document, wraps it in a unique_ptr.
CDicomSeries* OpenSeries(const char* name)
{
    return OpenViewTestSeries(name);
}

// Lays the view out as rows x columns tiles in a window of the size, then opens the file in the document.
void OpenIn(CDicomDoc& doc, CDicomImageView& view, unsigned rows, unsigned columns, int width, int height,
            const char* name)
{
    // The layout and the window size come first, so the series arrives in a view that already has
    // tiles to fit its frames into.
    view.OnCreate(rows, columns);
    view.OnSize(width, height);
    doc.AddSeries(OpenSeries(name));
}

// Logs the overlay steps of the cycle so their order can be checked.
class LoggingView : public CDicomImageView
{
  public:
    using CDicomImageView::CDicomImageView;
    // One entry for each step in call order, the step's name followed by its tile, such as
    // "image0"; the window rectangle is logged without a number.
    std::vector<std::string> log;

  protected:
    void Add(const char* what, int nTile) { log.push_back(std::string(what) + std::to_string(nTile)); }
    void DrawRulers(ICanvas&, int t) override { Add("rulers", t); }
    void DrawFrameImage(ICanvas& c, int t, int f, const CRect& d, const CRect& s) override
    {
        // This step alone also runs the base version, so the frame bitmaps reach the canvas and
        // can be counted. The other overrides only log, which keeps their own rectangles and texts
        // out of the recorded operations.
        Add("image", t);
        CDicomImageView::DrawFrameImage(c, t, f, d, s);
    }
    void DrawCornerTexts(ICanvas&, const CRect&, const CRect&, int, int t) override { Add("texts", t); }
    void DrawImageRulers(ICanvas&, const CRect&, int, int t) override { Add("imagerulers", t); }
    void DrawUSRegions(ICanvas&, int t) override { Add("us", t); }
    void DrawKeptSelections(ICanvas&, int, int t) override { Add("kept", t); }
    void DrawAnnotationsAndMeasurements(ICanvas&, int, int t) override { Add("annotations", t); }
    void DrawPixelValueAndROIs(ICanvas&, int, int t) override { Add("readout", t); }
    void DrawGrid(ICanvas&, int t) override { Add("grid", t); }
    void DrawWindowRectangle(ICanvas&, const CRect&, int) override { log.push_back("window"); }
    void DrawSelection(ICanvas&, int t) override { Add("selection", t); }
};

} // namespace

TEST(FramesView, PaintsTitleBordersAndFramesInOrder)
{
    FixedTextMeasurer measurer(7, 14);
    CDicomDoc doc;
    LoggingView view(&doc);
    // Four tiles for three frames, so the last tile stays empty and shows which steps run without
    // a frame.
    OpenIn(doc, view, 2, 2, 808, 630, "ct3.dcm");
    ASSERT_EQ(doc.GetActiveSeries()->GetFrameCount(), 3u);
    EXPECT_EQ(view.GetTitleHeight(), 22);

    RecordingCanvas canvas(measurer);
    view.OnDraw(canvas);

    // A tile with a frame goes through nine steps, image before overlays, and is finished before
    // the next tile starts. The empty fourth tile logs its rulers only. The window rectangle and
    // the selection of tile 0 come once, after all tiles, so they lie on top.
    const std::vector<std::string> expected = {
        "rulers0", "image0", "texts0",    "imagerulers0", "us0", "kept0", "annotations0", "readout0", "grid0",
        "rulers1", "image1", "texts1",    "imagerulers1", "us1", "kept1", "annotations1", "readout1", "grid1",
        "rulers2", "image2", "texts2",    "imagerulers2", "us2", "kept2", "annotations2", "readout2", "grid2",
        "rulers3", "window", "selection0"};
    EXPECT_EQ(view.log, expected);

    std::vector<RecordingCanvas::Op> borders, bitmaps;
    bool bTitle = false, bBand = false;
    for (const auto& op : canvas.Ops())
    {
        // The pen width of 2 picks the tile borders out of the other rectangles on the canvas.
        if (op.kind == RecordingCanvas::Op::Rectangle && op.width == 2) borders.push_back(op);
        if (op.kind == RecordingCanvas::Op::Bitmap) bitmaps.push_back(op);
        if (op.kind == RecordingCanvas::Op::Text && op.text == u"Image Window - DOE JOHN") bTitle = true;
        if (op.kind == RecordingCanvas::Op::FillRect && op.rect == CRect(0, 0, 808, 22) &&
            op.color == CDicomImageView::kBlue)
            bBand = true;
    }
    EXPECT_TRUE(bTitle);
    EXPECT_TRUE(bBand);
    // The empty tile has a border too, hence four borders beside three bitmaps. Tile 0 is the
    // active one and is magenta, the rest are blue.
    ASSERT_EQ(borders.size(), 4u);
    EXPECT_EQ(borders[0].color, CDicomImageView::kMagenta);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(borders[i].color, CDicomImageView::kBlue) << i;
    // Three frames drawn whole: the source of a 4 x 4 frame runs to 4, so its last column and row show.
    ASSERT_EQ(bitmaps.size(), 3u);
    for (const auto& op : bitmaps)
    {
        EXPECT_EQ(op.source, CRect(0, 0, 4, 4));
        EXPECT_EQ(op.bitmapWidth, 4);
    }
    // The border lies one pixel outside the tile's image area.
    CRect rcBorder = view.GetMode().GetTile(0)->GetInnerRect();
    rcBorder.InflateRect(1, 1);
    EXPECT_EQ(borders[0].rect, rcBorder);
}

TEST(FramesView, LayoutFitsAgainOnResizeUntilZoomedAndFollowsTheActiveFrame)
{
    CDicomDoc doc;
    CDicomImageView view(&doc);
    OpenIn(doc, view, 1, 1, 1008, 830, "ct3.dcm");
    // A 4 x 4 frame in a 1000 x 800 tile fills it: trunc((800 - 4) x 1000 / 4) / 1000.
    EXPECT_DOUBLE_EQ(view.GetMode().GetTile(0)->GetScale(), 199.0);
    // Fitted, a new size fits again (a window manager maximising after the first paint); zoomed by the
    // user, the scale stays.
    view.OnSize(500, 400);
    // The first check shows that the scale really changed, the second that it is the fit for the
    // new size, without writing that number down here.
    const double fitted = view.GetMode().GetTile(0)->GetScale();
    EXPECT_LT(fitted, 199.0);
    EXPECT_DOUBLE_EQ(fitted, view.GetFitScale(0));
    view.SendMessage(WM_COMMAND, ID_ZOOM_IN);
    const double zoomed = view.GetMode().GetTile(0)->GetScale();
    EXPECT_NE(zoomed, fitted);
    // This is the first size again, where a new fit would give 199.0; the scale must stay at the
    // zoomed value instead.
    view.OnSize(1008, 830);
    EXPECT_DOUBLE_EQ(view.GetMode().GetTile(0)->GetScale(), zoomed);

    // With a single tile the first visible frame is the active one, so it runs 1, 2, 0 through the
    // three frames.
    doc.NextFrame();
    EXPECT_EQ(view.GetFirstVisible(), 1u);
    doc.LastFrame();
    EXPECT_EQ(view.GetFirstVisible(), 2u);
    doc.FirstFrame();
    EXPECT_EQ(view.GetFirstVisible(), 0u);
    EXPECT_EQ(view.GetActiveTile(), 0);
    EXPECT_GT(view.GetTileAtPoint(CPoint(250, 200)), -1);
    // The point (1, 1) lies in the title band above the tiles, and -1 stands for no tile.
    EXPECT_EQ(view.GetTileAtPoint(CPoint(1, 1)), -1);

    view.SetTilesLayout(2, 3, 5);
    uint32_t r, c, f;
    view.GetMode().GetLayout(r, c, f);
    EXPECT_EQ(f, 2u);
    EXPECT_EQ(view.GetTileCount(), 3);
}

// The placeholder is chosen from the series alone, so no view or document is built here.
TEST(FramesView, PlaceholdersFollowClassModalityAndHeader)
{
    const struct
    {
        const char* file;
        CDicomImageView::Placeholder expected;
    } cases[] = {
        {"basic_sr.dcm", CDicomImageView::Placeholder::StructuredReport},
        {"other_sr.dcm", CDicomImageView::Placeholder::StructuredReport},
        {"doc.dcm", CDicomImageView::Placeholder::NonImage},
    };
    for (const auto& c : cases)
    {
        // The series never joins a document, so the loop owns it and frees it after each case.
        std::unique_ptr<CDicomSeries> pSeries(OpenSeries(c.file));
        EXPECT_EQ(CDicomImageView::ChoosePlaceholder(*pSeries), c.expected) << c.file;
    }
    // A series without any file must still get an answer, and it is the general one.
    CDicomSeries empty;
    EXPECT_EQ(CDicomImageView::ChoosePlaceholder(empty), CDicomImageView::Placeholder::NonImage);
    // These are MPEG-2, H.264 and H.265 syntaxes, which hold video streams.
    for (const char* uid : {"1.2.840.10008.1.2.4.100", "1.2.840.10008.1.2.4.102", "1.2.840.10008.1.2.4.106",
                            "1.2.840.10008.1.2.4.107", "1.2.840.10008.1.2.4.108"})
        EXPECT_TRUE(IsVideoTransferSyntax(CStringA(uid))) << uid;
    // The last UID is the beginning of .100 to .108, so a comparison by prefix would fail here.
    // The first two are still image syntaxes on either side of the video numbers.
    for (const char* uid : {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.201", "1.2.840.10008.1.2.4.10"})
        EXPECT_FALSE(IsVideoTransferSyntax(CStringA(uid))) << uid;
}

TEST(FramesView, DocumentCollectsPrintSeriesAndClosesSeries)
{
    CDicomDoc doc;
    CDicomImageView view(&doc);
    OpenIn(doc, view, 1, 1, 400, 400, "ct3.dcm");
    // The same file again gives a second series, and adding it leaves the first one active.
    doc.AddSeries(OpenSeries("ct3.dcm"));
    EXPECT_EQ(doc.GetActiveSeriesIndex(), 0);
    CDicomSeries* pSecond = doc.GetSeries(1);
    // Both series come from one file, so the lookup works only if their IDs differ.
    EXPECT_EQ(doc.FindSeriesByID(pSecond->GetSeriesID()), pSecond);

    std::vector<int> vFrames;
    std::vector<CDicomSeries*> vSeries;
    doc.CollectPrintSeries(0, vFrames, vSeries);
    EXPECT_EQ(vFrames, (std::vector<int>{0, 1, 2}));
    // The vectors still hold the three entries of the first call, and the two series add three
    // each: 3 + 6 = 9.
    doc.CollectPrintSeries(2, vFrames, vSeries);
    EXPECT_EQ(vFrames.size(), 9u); // not cleared: 3 more for each series of the patient

    doc.SetActiveSeriesByID(pSecond->GetSeriesID(), false);
    EXPECT_EQ(doc.GetActiveSeries(), pSecond);
    // Closing the first series moves the second down to index 0 and leaves it active, so the next
    // CloseSeries(0) closes that one and no series is left.
    doc.CloseSeries(0);
    EXPECT_EQ(doc.GetSeriesCount(), 1);
    EXPECT_EQ(doc.GetActiveSeries(), pSecond);
    doc.CloseSeries(0);
    EXPECT_EQ(doc.GetActiveSeries(), nullptr);
    FixedTextMeasurer measurer(7, 14);
    RecordingCanvas canvas(measurer);
    view.OnDraw(canvas); // no series: blue borders only, nothing in the tiles
    for (const auto& op : canvas.Ops())
        EXPECT_NE(op.kind, RecordingCanvas::Op::Bitmap);
}

TEST(FramesView, TilesShowTheirCornerTexts)
{
    MeasurerScope measurer(7, 14);
    CDicomDoc doc;
    CDicomImageView view(&doc);
    // Two tiles show two of the three frames, so two patient lines are expected and not three.
    OpenIn(doc, view, 1, 2, 808, 630, "ct3.dcm");
    RecordingCanvas canvas(measurer.Measurer());
    view.OnDraw(canvas);
    std::vector<std::string> patient;
    // The window title can hold the patient's name as well; the colour keeps it out of the count.
    for (const auto& op : canvas.Texts())
        if (op.color == kScreenInformationColor && op.text.find(u"DOE") != std::u16string::npos)
            patient.push_back(std::string(op.text.begin(), op.text.end()));
    // One patient line in each of the two tiles.
    EXPECT_EQ(patient.size(), 2u);

    // The switch is global, so it is set back right after the drawing and before the checks, and
    // later tests find it on.
    g_DisplaySwitches.bShowAnnotations = false;
    // A canvas of its own, since the first one still holds the texts drawn with the switch on.
    RecordingCanvas hidden(measurer.Measurer());
    view.OnDraw(hidden);
    g_DisplaySwitches.bShowAnnotations = true;
    for (const auto& op : hidden.Texts())
        EXPECT_NE(op.color, kScreenInformationColor);
}
