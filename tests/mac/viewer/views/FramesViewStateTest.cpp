// The frames view's tiles: layout from the stored keys, which tile shows which frame, the tile under a
// point, the pictures of report files, and the frames drawn round the tiles.
#include "FramesViewTestSupport.h"

#include "CDicomSeries.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSUserDefaults.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace
{
// Collects only outlines of width 1 in the given colour and keeps their order, so callers can
// check which was drawn first.
std::vector<CRect> FramesIn(const RecordingCanvas& canvas, GfxColor colour)
{
    std::vector<CRect> rects;
    for (const auto& op : canvas.OfKind(RecordingCanvas::Op::Rectangle))
        if (op.color == colour && op.width == 1) rects.push_back(op.rect);
    return rects;
}
} // namespace

TEST(FramesViewState, StartsWithEveryMemberClearedAndALayoutFromTheStoredKeys)
{
    TestShell shell;
    struct Case
    {
        // The user keys count only when userDefined is 1: {0, 2, 3, 5, 5} gives 2 x 3, while {1,
        // 2, 3, 4, 5} gives 4 x 5.
        NSInteger userDefined, rows, columns, userRows, userColumns;
        uint32_t wantRows, wantColumns;
    };
    // Missing keys read 0 and, like 1, give a single row or column.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, 1}, {0, 1, 0, 3, 3, 1, 1}, {0, 2, 3, 5, 5, 2, 3}, {1, 2, 3, 4, 5, 4, 5}};
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    for (const Case& c : cases)
    {
        defaults.setInteger_forKey(c.userDefined, QStringLiteral("FramesView User Defined"));
        defaults.setInteger_forKey(c.rows, QStringLiteral("FramesView Rows"));
        defaults.setInteger_forKey(c.columns, QStringLiteral("FramesView Columns"));
        defaults.setInteger_forKey(c.userRows, QStringLiteral("FramesView User Rows"));
        defaults.setInteger_forKey(c.userColumns, QStringLiteral("FramesView User Columns"));
        // Built anew for each case, after its keys are stored, because the starting layout comes
        // from them.
        NSViewFrames view;
        uint32_t rows = 0, columns = 0, first = 0;
        view.getTilesLayoutWithRows_andColumns_andFirstSize(&rows, &columns, &first);
        EXPECT_EQ(rows, c.wantRows);
        EXPECT_EQ(columns, c.wantColumns);
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(view.nChangedPoint, -1);
        EXPECT_FALSE(view.bScroll || view.bFrameBrowser || view.timerIsOn || view.pAnnotation ||
                     view.pActiveRoi);
        EXPECT_TRUE(view.isFlipped());
    }
}

TEST(FramesViewState, TilesMapToFramesAndPointsOnRulerStripsHitNoTile)
{
    ShellOnImage on(QStringLiteral("f.dcm"),
                    {QStringLiteral("frames=16"), QStringLiteral("rows=32"), QStringLiteral("cols=32")});
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    ASSERT_EQ(series->GetFrameCount(), 16u);
    NSViewFrames view;
    LayOut(view, 800, 622, 2, 2);
    ASSERT_EQ(view.getTilesCount(), 4);
    // Four tiles from frame 8 show frames 8 to 11, so tile 3 holds 8 + 3 = 11. An active frame 9
    // is tile 9 - 8 = 1, while 7 and 12 fall just off either end.
    view.setFirstVisibleFrame(8);
    EXPECT_EQ(view.getFrameOfTile(3), 11);
    // The active frame off screen either way gives no active tile.
    for (const auto& [active, tile] : std::vector<std::pair<int, int>>{{7, -1}, {12, -1}, {9, 1}, {8, 0}})
    {
        series->SetActiveFrame((unsigned long)active);
        EXPECT_EQ(view.getActiveTile(), tile) << active;
    }
    EXPECT_EQ(view.getSeriesIDOfTile(2), int(series->GetSeriesID()));
    EXPECT_TRUE(view.hasManyFrames(0));

    on.shell.rulers = true;
    // The tile rectangles are stored, so they must be computed again before the ruler strips show
    // up in m_rcInner.
    view.calculateTileSizesAndScales(false);
    const CTile* tile = view.getTile(0);
    ASSERT_TRUE(tile);
    int rulerW = 0, rulerH = 0;
    view.calculateRulerWidth_andHeight(&rulerW, &rulerH);
    // "9999" at 9 points is 1.2 x 9 high, truncated.
    EXPECT_EQ(rulerW, 10);
    EXPECT_EQ(rulerH, 10);
    EXPECT_EQ(tile->m_rcInner.left, tile->m_rcTile.left + 10);
    // Five points in from the tile's edge lies within the 10-point strip, so it belongs to no tile
    // even though it is inside m_rcTile.
    EXPECT_EQ(view.getTileOfPoint(NSPoint(tile->m_rcTile.left + 5, tile->m_rcTile.top + 100)), -1);
    EXPECT_EQ(view.getTileOfPoint(NSPoint(tile->m_rcInner.left + 5, tile->m_rcInner.top + 5)), 0);
    // The edge of the inner rectangle itself is outside it, as is the gap between tiles.
    EXPECT_EQ(view.getTileOfPoint(NSPoint(tile->m_rcInner.left, tile->m_rcInner.top + 5)), -1);
    EXPECT_EQ(view.getTileOfPoint(NSPoint(tile->m_rcTile.right + 2, tile->m_rcInner.top + 5)), -1);
}

TEST(FramesViewState, OneTileFillsTheClientAreaAndOnlyTheActiveTileOfManyIsMagenta)
{
    ShellOnImage on(QStringLiteral("f.dcm"),
                    {QStringLiteral("frames=6"), QStringLiteral("rows=32"), QStringLiteral("cols=32")});
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    NSViewFrames view;
    LayOut(view, 800, 622);
    // The header strip takes 22 pixels; then 2 for the layout's margin and 2 for the tile's.
    EXPECT_EQ(view.getTile(0)->m_rcTile, CRect(4, 26, 796, 618));
    const GfxColor magenta{255, 0, 255, 255};
    // A single tile is the active one too, but it gets no magenta frame; the marking appears only
    // with several tiles.
    EXPECT_TRUE(FramesIn(*Record(view), magenta).empty());

    LayOut(view, 800, 622, 2, 2);
    series->SetActiveFrame(2);
    const auto canvas = Record(view);
    // The active frame is two nested one-pixel outlines around the tile, 2 and 1 pixels out. The
    // comparison also fixes their order, outer first.
    CRect outer = view.getTile(2)->m_rcTile, inner = outer;
    outer.InflateRect(2, 2);
    inner.InflateRect(1, 1);
    EXPECT_EQ(FramesIn(*canvas, magenta), (std::vector<CRect>{outer, inner}));
    // Every tile is framed in blue first, the three inactive ones again.
    EXPECT_EQ(FramesIn(*canvas, GfxColor{64, 128, 255, 255}).size(), 4u * 2 + 3u * 2);
    // The header strip and its title.
    const auto fills = canvas->OfKind(RecordingCanvas::Op::FillRect);
    // Stops here if there are too few fills, since the next lines index the first two.
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0].color, kBlack);
    EXPECT_EQ(fills[1].rect, CRect(2, 1, 798, 23));
    const auto texts_ = canvas->OfKind(RecordingCanvas::Op::Text);
    ASSERT_FALSE(texts_.empty());
    EXPECT_EQ(texts_[0].text, u"Image Window - No patient name");
    // Only the centring bit is tested, so other format flags may be set beside it.
    EXPECT_EQ(texts_[0].format & GFX_CENTER, unsigned(GFX_CENTER));
}

TEST(FramesViewState, TilesPastTheLastFrameStayEmptyAndALiveResizeDrawsOnlyTheBackground)
{
    ShellOnImage on(QStringLiteral("f.dcm"),
                    {QStringLiteral("frames=7"), QStringLiteral("rows=16"), QStringLiteral("cols=16")});
    ASSERT_TRUE(on.series);
    NSViewFrames view;
    // Nine tiles for seven frames leave the last two without a picture.
    LayOut(view, 900, 622, 3, 3);
    const auto canvas = Record(view);
    // One picture per frame below the header strip (which shows its two buttons): tiles 7 and 8 stay empty.
    std::vector<RecordingCanvas::Op> pictures;
    // The header strip ends at y = 23, so a bitmap starting above that is one of its buttons and
    // not a frame.
    for (const RecordingCanvas::Op& op : canvas->OfKind(RecordingCanvas::Op::Bitmap))
        if (op.rect.top >= 23) pictures.push_back(op);
    ASSERT_EQ(pictures.size(), 7u);
    EXPECT_EQ(pictures[6].rect, view.getTile(6)->m_rcDest);
    // The whole 16 x 16 picture, counted from its lower edge.
    EXPECT_EQ(pictures[0].source, CRect(0, 0, 16, 16));

    view.viewWillStartLiveResize();
    const auto resizing = Record(view);
    // The flag set by the call above cuts drawing down to a single background fill, with no
    // header, frames or pictures.
    ASSERT_EQ(resizing->Ops().size(), 1u);
    EXPECT_EQ(resizing->Ops()[0].kind, RecordingCanvas::Op::FillRect);
    view.viewDidEndLiveResize();
    EXPECT_FALSE(view.bIsResizing);

    // With the document emptied the view must still paint: the grey background comes first and no
    // frame picture follows.
    on.shell.document.clear();
    const auto empty = Record(view);
    EXPECT_EQ(empty->Ops()[0].color, (GfxColor{85, 85, 85, 255}));
    for (const RecordingCanvas::Op& op : empty->OfKind(RecordingCanvas::Op::Bitmap))
        EXPECT_LT(op.rect.top, 23) << "only the header strip's buttons";
}

TEST(FramesViewState, ReportAndPdfFilesShowTheirPictures)
{
    TestShell shell;
    QTemporaryDir dir;
    NSViewFrames view;
    // The expected picture is a pointer to a member, so the table names the view's field and the
    // check reads it from the view at hand.
    struct Case
    {
        const char* sop;
        const char* modality;
        NSImage* NSViewFrames::*picture;
    };
    QImage sr(8, 8, QImage::Format_RGB32), pdf(8, 8, QImage::Format_RGB32);
    NSImage srPicture(sr), pdfPicture(pdf);
    view.imageSR = &srPicture;
    view.imagePDF = &pdfPicture;
    // Either sign is enough for a report: the first case has a structured report class with
    // modality OT, the second a secondary capture class with modality SR. The PDF is known by its
    // class, as its modality is OT as well.
    const Case cases[] = {{"1.2.840.10008.5.1.4.1.1.88.33", "OT", &NSViewFrames::imageSR},
                          {"1.2.840.10008.5.1.4.1.1.7", "SR", &NSViewFrames::imageSR},
                          {"1.2.840.10008.5.1.4.1.1.104.1", "OT", &NSViewFrames::imagePDF}};
    int n = 0;
    for (const Case& c : cases)
    {
        const QString path = WriteImage(
            dir, QStringLiteral("r%1.dcm").arg(n++),
            {QStringLiteral("sop=1.2.3.%1").arg(n), QStringLiteral("modality=%1").arg(c.modality)});
        // The fixture writes secondary capture; the class under test goes in with dcmodify.
        QProcess p;
        // Tag (0008,0016) is the SOP class UID; -nb keeps dcmodify from leaving a backup file in
        // the folder.
        p.start(QStringLiteral("dcmodify"), {QStringLiteral("-nb"), QStringLiteral("-m"),
                                             QStringLiteral("(0008,0016)=%1").arg(c.sop), path});
        // The file must be fully rewritten before it is opened, or the old class could be read.
        p.waitForFinished();
        ASSERT_TRUE(shell.open(path)) << c.sop;
        // Compares addresses, not pixels: the view has to hand out the very object it was given.
        EXPECT_EQ(view.getImageOfTile(0), view.*c.picture) << c.sop;
    }
}

TEST(FramesViewState, RecomputingTheTilesShrinksAZoomToTheFitButNeverEnlargesIt)
{
    ShellOnImage on(QStringLiteral("f.dcm"), {QStringLiteral("rows=512"), QStringLiteral("cols=512")});
    ASSERT_TRUE(on.series);
    NSViewFrames view;
    LayOut(view, 800, 622);
    CTile* tile = view.getTile(0);
    const double fit = view.getFitFactorOfTile(0);
    // The 592-pixel inner rectangle less 2 a side holds 512 rows at 1.148.
    EXPECT_DOUBLE_EQ(fit, 1.148);
    // A zoom of 0.5 is below the fit and stays, 3.0 is above it and drops to 1.148, and a zoom
    // equal to the fit does not move.
    for (const auto& [zoom, kept] :
         std::vector<std::pair<double, double>>{{0.5, 0.5}, {3.0, fit}, {1.148, fit}})
    {
        // Set on the tile directly, so that the recomputation on the next line is the only thing
        // that can change it.
        tile->SetScale(zoom);
        view.calculateTileSizesAndScales(false);
        EXPECT_DOUBLE_EQ(tile->GetScale(), kept) << zoom;
    }
}

TEST(FramesViewState, MenuItemsAreAllDisabledWithoutAnActiveSeriesAndOtherwiseByTheSelection)
{
    TestShell shell;
    NSViewFrames view;
    NSMenuItem unrelated(QStringLiteral("Zoom"), QStringLiteral("onMenuImageZoomIn:"));
    NSMenuItem text(QStringLiteral("Properties"), QStringLiteral("onMenuTextProperties:"));
    NSMenuItem region(QStringLiteral("Next"), QStringLiteral("onMenuUSRegionEnableNextRegion:"));
    // With no series open, even an item that does not depend on a selection is disabled.
    EXPECT_FALSE(view.validateMenuItem(&unrelated));
    QTemporaryDir dir;
    ASSERT_TRUE(shell.open(WriteImage(dir, QStringLiteral("f.dcm"), {})));
    LayOut(view, 800, 622);
    // The same item becomes enabled once a series is open, although nothing is selected in the
    // view.
    EXPECT_TRUE(view.validateMenuItem(&unrelated));
    // No text is selected, and a file that is no ultrasound has no regions to step through.
    EXPECT_FALSE(view.validateMenuItem(&text));
    // The two items that need something to act on stay disabled, each for its own reason, so an
    // open series alone is not enough for them.
    EXPECT_FALSE(view.validateMenuItem(&region));
}
