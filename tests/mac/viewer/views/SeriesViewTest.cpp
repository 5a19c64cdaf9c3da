// The series view: series placed in tiles by the shell and by drops from the thumbnail strip, kept
// across layout changes, the tile commands, and the cross-reference lines against a numpy reference.
#include "SeriesViewTestSupport.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "NSDragging.h"
#include "NSUserOptions.h"
#include "NSViewSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr GfxColor kYellow{255, 255, 0, 255};

struct AutoLoad
{
    explicit AutoLoad(bool on) : saved(g_bLoadSeriesAutomatically) { g_bLoadSeriesAutomatically = on; }
    ~AutoLoad() { g_bLoadSeriesAutomatically = saved; }
    bool saved;
};

std::vector<uint64_t> Shown(const NSViewSeries& view)
{
    std::vector<uint64_t> ids;
    for (const CTileContents& r : view.tileContents())
        ids.push_back(r.bFilled ? r.nSeriesID : 0);
    return ids;
}

uint64_t Id(DICOMSeries* s)
{
    return s->getDICOMSeries()->GetSeriesID();
}

NSPoint CentreOf(NSViewSeries& view, long tile)
{
    const CRect r = view.getTile(uint32_t(tile))->GetTileRect();
    return NSPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
}

// The yellow two-point strokes drawn inside the tile.
std::vector<RecordingCanvas::Op> YellowLinesIn(const RecordingCanvas& canvas, const CTile& tile)
{
    std::vector<RecordingCanvas::Op> lines;
    for (const auto& op : canvas.OfKind(RecordingCanvas::Op::LineF))
        if (op.color == kYellow && op.clip == tile.GetInnerRect()) lines.push_back(op);
    return lines;
}

// The reference's cut mapped onto the tile as the pixel-shape rule shows the stored pixels, clamped
// into the destination rectangle: what the view must stroke.
void ExpectLineOf(const RecordingCanvas& canvas, const CTile& tile, const QString& target, const QString& reference)
{
    const std::optional<PlaneCut> cut = ReferenceCut(target, reference);
    ASSERT_TRUE(cut);
    const double shown = std::min(cut->rowSpacing, cut->columnSpacing);
    const double sx = cut->columnSpacing / shown, sy = cut->rowSpacing / shown;
    const CRect d = tile.GetDestRect(), src = tile.GetSourceRect();
    const double s = tile.GetScale();
    const auto view = [&](double x, double y)
    {
        const double vx = d.left + (x * sx - src.left) * s;
        const double vy = d.top + (y * sy - (tile.m_nImageHeight - 1 - src.bottom)) * s;
        return GfxPointF{std::clamp(vx, double(d.left), double(d.right)), std::clamp(vy, double(d.top), double(d.bottom))};
    };
    GfxPointF a = view(cut->x1, cut->y1), b = view(cut->x2, cut->y2);
    const auto lines = YellowLinesIn(canvas, tile);
    ASSERT_EQ(lines.size(), 1u);
    GfxPointF p = lines[0].centre, q = lines[0].at;
    if (std::hypot(p.x - a.x, p.y - a.y) > std::hypot(p.x - b.x, p.y - b.y)) std::swap(p, q);
    EXPECT_NEAR(p.x, a.x, 1.0);
    EXPECT_NEAR(p.y, a.y, 1.0);
    EXPECT_NEAR(q.x, b.x, 1.0);
    EXPECT_NEAR(q.y, b.y, 1.0);
    EXPECT_EQ(lines[0].strokeWidth, 2.0);
}

QString FileOf(CDicomSeries* series, int frame)
{
    return QString::fromUtf8(series->GetFrame((unsigned long)frame)->GetDicomFile()->GetFullPath().GetString());
}
} // namespace

TEST(SeriesView, SeriesFillTilesInOrderAndComeBackAfterALayoutChange)
{
    TestShell shell;
    AutoLoad autoLoad(true);
    QTemporaryDir dir;
    std::vector<DICOMSeries*> series;
    for (int i = 0; i < 5; ++i)
        if (DICOMSeries* s = shell.document.openFile(WriteImage(dir, QStringLiteral("s%1.dcm").arg(i), {QStringLiteral("rows=%1").arg(20 + i)})))
            series.push_back(s);
    ASSERT_EQ(series.size(), 5u);
    NSViewSeries view;
    LayOut(view, 800, 622, 2, 2);
    for (int i = 0; i < 4; ++i)
        view.dropSeries_RedropInNewTile(series[size_t(i)], false);
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{Id(series[0]), Id(series[1]), Id(series[2]), Id(series[3])}));
    EXPECT_EQ(view.getActiveTile(), 3);
    EXPECT_EQ(shell.document.getSeries(), series[3]);
    EXPECT_EQ(view.getTile(2)->m_nImageHeight, 22) << "the tile takes its series' image size";

    // 2 x 2 -> 1 x 1 -> 2 x 2: the active tile falls back to the first filled one, and every tile
    // shows its series again.
    view.setTilesLayoutWithRows_andColumns_andFirstSize(1, 1, 1);
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{Id(series[0])}));
    EXPECT_EQ(view.getActiveTile(), 0);
    view.setTilesLayoutWithRows_andColumns_andFirstSize(2, 2, 1);
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{Id(series[0]), Id(series[1]), Id(series[2]), Id(series[3])}));
    EXPECT_EQ(view.getTile(3)->m_nImageHeight, 23);

    // Dropping a shown series again refreshes its tile; redropped it needs a new tile, and the wide
    // view grows by a column.
    view.dropSeries_RedropInNewTile(series[1], false);
    EXPECT_EQ(view.getActiveTile(), 1);
    view.dropSeries_RedropInNewTile(series[1], true);
    uint32_t rows = 0, columns = 0;
    view.getTilesLayoutWithRows_andColumns_andFirstSize(&rows, &columns, nullptr);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(columns, 3u);
    // Positions keep what they showed: the grown layout's first empty tile is 4.
    EXPECT_EQ(Shown(view)[4], Id(series[1])) << "the first empty tile of the grown layout";

    // Closing the active tile's series: the nearest filled tile before it becomes active.
    view.dropSeries_RedropInNewTile(series[4], false);
    const long active = view.getActiveTile();
    view.unloadSeries(series[4]);
    EXPECT_EQ(view.getActiveTile(), active - 1);
    EXPECT_EQ(shell.document.getSeries()->getDICOMSeries(), view.getDicomSeriesOfTile(uint32_t(active - 1)));

    // With automatic loading off, every series replaces what was shown.
    g_bLoadSeriesAutomatically = false;
    view.dropSeries_RedropInNewTile(series[2], false);
    view.dropSeries_RedropInNewTile(series[3], false);
    const std::vector<uint64_t> alone = Shown(view);
    EXPECT_EQ(std::count(alone.begin(), alone.end(), 0u), long(view.getTilesCount()) - 1);
    EXPECT_EQ(alone[0], Id(series[3]));
}

TEST(SeriesView, ADropFromThePaneFillsTheTileUnderThePointer)
{
    TestShell shell;
    QTemporaryDir dir;
    DICOMSeries* a = shell.document.openFile(WriteImage(dir, QStringLiteral("a.dcm"), {}));
    DICOMSeries* b = shell.document.openFile(WriteImage(dir, QStringLiteral("b.dcm"), {}));
    ASSERT_TRUE(a && b);
    NSViewSeries view;
    LayOut(view, 800, 622, 1, 3);
    const auto drop = [&](const QByteArray& text, NSPoint at)
    {
        NSDraggingPasteboard data;
        data.setDataProviderForType(NSViewFrames::kSeriesDragType, [text] { return text; });
        NSDraggingInfo info(&data, NSDragOperationCopy, at);
        EXPECT_EQ(view.draggingEntered(info), NSDragOperationCopy);
        EXPECT_TRUE(view.isDragOn());
        return view.performDragOperation(info);
    };
    EXPECT_TRUE(drop(QByteArray::number(qulonglong(Id(b))), CentreOf(view, 2)));
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{0, 0, Id(b)}));
    EXPECT_EQ(view.getActiveTile(), 2);
    EXPECT_EQ(shell.document.getSeries(), b);
    EXPECT_FALSE(view.isDragOn());
    EXPECT_TRUE(drop(QByteArray::number(qulonglong(Id(a))), CentreOf(view, 0)));
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{Id(a), 0, Id(b)}));
    // Refused: a negative number, text that is not one, a closed series; a point between tiles
    // changes nothing.
    EXPECT_FALSE(drop("-1", CentreOf(view, 1)));
    EXPECT_FALSE(drop("12x", CentreOf(view, 1)));
    EXPECT_FALSE(drop("999999", CentreOf(view, 1)));
    EXPECT_TRUE(drop(QByteArray::number(qulonglong(Id(a))), NSPoint(1, 1)));
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{Id(a), 0, Id(b)}));
    // A source that does not allow copying is not accepted.
    NSDraggingPasteboard data;
    NSDraggingInfo info(&data, NSDragOperationNone, CentreOf(view, 1));
    EXPECT_EQ(view.draggingEntered(info), NSDragOperationNone);
}

TEST(SeriesView, TileCommandsEmptyLockAndUnlock)
{
    TestShell shell;
    AutoLoad autoLoad(true);
    QTemporaryDir dir;
    DICOMSeries* a = shell.document.openFile(WriteImage(dir, QStringLiteral("a.dcm"), {QStringLiteral("frames=4")}));
    DICOMSeries* b = shell.document.openFile(WriteImage(dir, QStringLiteral("b.dcm"), {}));
    ASSERT_TRUE(a && b);
    NSViewSeries view;
    LayOut(view, 800, 622, 1, 2);
    view.dropSeries_RedropInNewTile(a, false);
    view.dropSeries_RedropInNewTile(b, false);
    ASSERT_EQ(view.getActiveTile(), 1);

    view.performAction(QStringLiteral("emptyTile:"), nullptr);
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{Id(a), 0}));
    EXPECT_EQ(view.getActiveTile(), 0);
    EXPECT_EQ(shell.document.getSeries(), a);

    // Locked at frame 1, the tile keeps showing it while the series moves on; filling unlocks it.
    a->getDICOMSeries()->SetActiveFrame(1);
    view.performAction(QStringLiteral("lockSeries:"), nullptr);
    a->getDICOMSeries()->SetActiveFrame(3);
    EXPECT_TRUE(view.tileContents()[0].bLocked);
    EXPECT_EQ(view.getShownFrameOfTile(0), 1);
    EXPECT_EQ(view.getFrameOfTile(0), 3);
    view.performAction(QStringLiteral("lockSeries:"), nullptr);
    EXPECT_FALSE(view.tileContents()[0].bLocked);
    view.performAction(QStringLiteral("lockSeries:"), nullptr);
    view.dropSeries_RedropInNewTile(a, false);
    EXPECT_FALSE(view.tileContents()[0].bLocked);

    view.performAction(QStringLiteral("emptyAllTiles:"), nullptr);
    EXPECT_EQ(Shown(view), (std::vector<uint64_t>{0, 0}));
    EXPECT_EQ(view.getActiveTile(), -1);
    EXPECT_EQ(shell.document.getActiveSeries(), -1);
    view.unloadAllSeries();
    uint32_t rows = 0, columns = 0;
    view.getTilesLayoutWithRows_andColumns_andFirstSize(&rows, &columns, nullptr);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(columns, 2u) << "the default layout";
}

// The sample disc's CT scout and a pydicom-made sagittal series of the CT's study: the yellow line of
// the active axial image lies on each as numpy computes it from the files.
TEST(SeriesView, CrossReferenceLinesMatchAPlaneIntersectionReference)
{
    TestShell shell;
    AutoLoad autoLoad(true);
    auto disc = MakeSampleDisc();
    const QString ct = disc->path() + QStringLiteral("/DICOM/P0001/S0001/SE0002");
    QTemporaryDir sagittalDir;
    SeriesFixture({QStringLiteral("sagittal"), sagittalDir.path(), ct + QStringLiteral("/IM000001"),
                   QStringLiteral("5"), QStringLiteral("60"), QStringLiteral("90"), QStringLiteral("1.5")});
    const std::vector<DICOMSeries*> scoutAndAxial = OpenFolder(shell.document, disc->path() + QStringLiteral("/DICOM/P0001/S0001/SE0001"));
    const std::vector<DICOMSeries*> axial = OpenFolder(shell.document, ct);
    const std::vector<DICOMSeries*> sagittal = OpenFolder(shell.document, sagittalDir.path());
    ASSERT_EQ(scoutAndAxial.size(), 1u);
    ASSERT_EQ(axial.size(), 1u);
    ASSERT_EQ(sagittal.size(), 1u);
    CDicomSeries* scout = scoutAndAxial[0]->getDICOMSeries();
    CDicomSeries* A = axial[0]->getDICOMSeries();
    CDicomSeries* S = sagittal[0]->getDICOMSeries();
    ASSERT_GT(A->GetFrameCount(), 10u);

    NSViewSeries view;
    LayOut(view, 960, 500, 1, 3);
    view.dropSeries_RedropInNewTile(scoutAndAxial[0], false);
    view.dropSeries_RedropInNewTile(sagittal[0], false);
    view.dropSeries_RedropInNewTile(axial[0], false);
    ASSERT_EQ(shell.document.getSeries(), axial[0]);
    for (int frame : {3, 10})
    {
        SCOPED_TRACE(frame);
        A->SetActiveFrame((unsigned long)frame);
        auto canvas = Record(view);
        ExpectLineOf(*canvas, *view.getTile(0), FileOf(scout, 0), FileOf(A, frame));
        ExpectLineOf(*canvas, *view.getTile(1), FileOf(S, S->GetActiveFrame()), FileOf(A, frame));
        EXPECT_TRUE(YellowLinesIn(*canvas, *view.getTile(2)).empty()) << "none on the active series' own tile";
    }

    // The sagittal image active: its line on the scout and on the axial tile.
    S->SetActiveFrame(3);
    A->SetActiveFrame(6);
    view.activateSeries(sagittal[0]);
    ASSERT_EQ(shell.document.getSeries(), sagittal[0]);
    auto canvas = Record(view);
    ExpectLineOf(*canvas, *view.getTile(0), FileOf(scout, 0), FileOf(S, 3));
    ExpectLineOf(*canvas, *view.getTile(2), FileOf(A, 6), FileOf(S, 3));

    // Switched off, none is drawn.
    view.setDrawCrossReferenceLines(false);
    canvas = Record(view);
    for (long t = 0; t < 3; ++t)
        EXPECT_TRUE(YellowLinesIn(*canvas, *view.getTile(uint32_t(t))).empty());
}

// A locked tile shows its locked frame: the line is that of the active image on that frame.
TEST(SeriesView, ALockedTilesLineIsComputedForTheFrameItShows)
{
    TestShell shell;
    AutoLoad autoLoad(true);
    QTemporaryDir ctDir, sagittalDir;
    // Each axial slice's origin moves 3 mm in x, so a sagittal plane cuts each at another column.
    SeriesFixture({QStringLiteral("ct"), ctDir.path(), QStringLiteral("8"), QStringLiteral("64"), QStringLiteral("3")});
    SeriesFixture({QStringLiteral("sagittal"), sagittalDir.path(), ctDir.filePath(QStringLiteral("CT0001.dcm")),
                   QStringLiteral("3"), QStringLiteral("40"), QStringLiteral("64"), QStringLiteral("1")});
    const auto axial = OpenFolder(shell.document, ctDir.path());
    const auto sagittal = OpenFolder(shell.document, sagittalDir.path());
    ASSERT_EQ(axial.size(), 1u);
    ASSERT_EQ(sagittal.size(), 1u);
    CDicomSeries* A = axial[0]->getDICOMSeries();
    CDicomSeries* S = sagittal[0]->getDICOMSeries();
    NSViewSeries view;
    LayOut(view, 800, 500, 1, 2);
    view.dropSeries_RedropInNewTile(axial[0], false);
    A->SetActiveFrame(2);
    view.performAction(QStringLiteral("lockSeries:"), nullptr);
    A->SetActiveFrame(6);
    view.dropSeries_RedropInNewTile(sagittal[0], false);
    ASSERT_EQ(shell.document.getSeries(), sagittal[0]);
    auto canvas = Record(view);
    ExpectLineOf(*canvas, *view.getTile(0), FileOf(A, 2), FileOf(S, S->GetActiveFrame()));
}

TEST(SeriesView, NoLinesBetweenParallelSeriesOrAcrossStudies)
{
    TestShell shell;
    AutoLoad autoLoad(true);
    QTemporaryDir one, two, other;
    SeriesFixture({QStringLiteral("ct"), one.path(), QStringLiteral("4"), QStringLiteral("32"), QStringLiteral("0")});
    SeriesFixture({QStringLiteral("sagittal"), two.path(), one.filePath(QStringLiteral("CT0001.dcm")), QStringLiteral("2"),
                   QStringLiteral("20"), QStringLiteral("32"), QStringLiteral("1")});
    // Another study of its own: a sagittal series that would cut the axial images.
    SeriesFixture({QStringLiteral("ct"), other.path(), QStringLiteral("1"), QStringLiteral("32"), QStringLiteral("0")});
    QTemporaryDir otherSagittal;
    SeriesFixture({QStringLiteral("sagittal"), otherSagittal.path(), other.filePath(QStringLiteral("CT0001.dcm")),
                   QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("32"), QStringLiteral("1")});
    const auto axial = OpenFolder(shell.document, one.path());
    const auto axialAgain = OpenFolder(shell.document, one.path());
    const auto foreign = OpenFolder(shell.document, otherSagittal.path());
    ASSERT_TRUE(axial.size() == 1 && axialAgain.size() == 1 && foreign.size() == 1);
    NSViewSeries view;
    LayOut(view, 900, 400, 1, 3);
    view.dropSeries_RedropInNewTile(axialAgain[0], false);
    view.dropSeries_RedropInNewTile(foreign[0], false);
    view.dropSeries_RedropInNewTile(axial[0], false);
    auto canvas = Record(view);
    for (long t = 0; t < 3; ++t)
        EXPECT_TRUE(YellowLinesIn(*canvas, *view.getTile(uint32_t(t))).empty()) << t;
}
