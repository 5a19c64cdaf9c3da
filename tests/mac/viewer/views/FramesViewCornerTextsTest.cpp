// The corner texts of the frames view on the sample disc's CT and MR series: the patient, series and
// window lines, the modality's slots stacked in their corners, the zoom line and the edge letters.
#include "FramesViewTestSupport.h"

#include "Application.h"
#include "CDicomDir.h"
#include "CDicomSeries.h"
#include "NSDefaultAnnotation.h"
#include "NSMacTestDriver.h"
#include "NSUserOptions.h"
#include "NSViewSeries.h"

#include <gtest/gtest.h>
#include <array>
#include <map>
#include <QDir>
#include <QFile>
#include <QImage>

namespace
{
// The sample disc's CT (the first patient's second series) and MR (the second patient's) and a report
// file, opened in the shell's document with series loaded automatically as the program loads them; the
// switch is put back at the end.
struct DiscSeriesAndReport
{
    DiscSeriesAndReport(TestShell& shell, const QString& report)
    {
        g_bLoadSeriesAutomatically = true;
        disc = MakeSampleDisc();
        dir = ReadSampleDir(disc->path());
        if (!dir) return;
        ct = shell.document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 1);
        mr = shell.document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 1, 0, 0);
        sr = shell.document.openFile(report);
    }
    ~DiscSeriesAndReport() { g_bLoadSeriesAutomatically = autoLoad; }
    DiscSeriesAndReport(const DiscSeriesAndReport&) = delete;
    DiscSeriesAndReport& operator=(const DiscSeriesAndReport&) = delete;

    const bool autoLoad = g_bLoadSeriesAutomatically;
    std::unique_ptr<QTemporaryDir> disc;
    CDicomDir* dir = nullptr;
    DICOMSeries *ct = nullptr, *mr = nullptr, *sr = nullptr;
};

// The texts drawn in the annotation colour, by text: their top-left corners.
std::map<std::u16string, GfxPointF> CornerTexts(const RecordingCanvas& canvas, GfxColor colour)
{
    std::map<std::u16string, GfxPointF> at;
    for (const auto& op : canvas.OfKind(RecordingCanvas::Op::TextAt))
        if (op.color == colour) at[op.text] = op.at;
    return at;
}

// The point size of a drawn text, which is also its height under FixedTexts(1.0).
int TextSize(const RecordingCanvas& canvas, const std::u16string& text)
{
    for (const auto& op : canvas.OfKind(RecordingCanvas::Op::TextAt))
        if (op.text == text) return -op.font.height;
    return 0;
}
} // namespace

// Small tiles (2 x 2 and 4 x 4 of a window) keep their corner texts readable: none below the least
// size, and where the tile is too small for all of them, lines go rather than shrink or overlap.
TEST(FramesViewCornerTexts, SmallTilesShowFewerLinesNeverUnreadableOnes)
{
    TestShell shell;
    FixedTexts texts(1.0);
    NSDefaultAnnotation::readAllDefaultModalities();
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDir(disc->path());
    ASSERT_TRUE(dir);
    const GfxColor colour = NSGraphicsContext::toGfx(colorAnnotation);
    DICOMSeries* ct = shell.document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 1);
    ASSERT_TRUE(ct);
    shell.document.setActiveSeries(int32_t(shell.document.getSeriesCount() - 1));
    const size_t frames = ct->getDICOMSeries()->GetFrameCount();
    for (const uint32_t n : {1u, 2u, 4u})
    {
        SCOPED_TRACE(n);
        NSViewFrames view;
        LayOut(view, 800, 622, n, n);
        const auto canvas = Record(view);
        std::vector<std::array<double, 4>> boxes;
        for (const auto& op : canvas->OfKind(RecordingCanvas::Op::TextAt))
        {
            if (op.color != colour) continue;
            const double h = -op.font.height;
            EXPECT_GE(h, NSViewFrames::kMinimumTextPoints) << std::string(op.text.begin(), op.text.end());
            const std::array<double, 4> box{op.at.x, op.at.y, op.at.x + 0.5 * h * double(op.text.size()),
                                            op.at.y + h};
            for (const auto& o : boxes)
                EXPECT_FALSE(box[0] < o[2] && o[0] < box[2] && box[1] < o[3] && o[1] < box[3])
                    << std::string(op.text.begin(), op.text.end()) << " over another text";
            boxes.push_back(box);
        }
        // Every tile keeps at least its patient line.
        EXPECT_GE(boxes.size(), std::min(size_t(n * n), frames));
    }
}

TEST(FramesViewCornerTexts, TheSampleDiscsCTAndMRTextsLandInTheirModalitysSlots)
{
    TestShell shell;
    FixedTexts texts(1.0);
    NSDefaultAnnotation::readAllDefaultModalities();
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDir(disc->path());
    ASSERT_TRUE(dir);
    const GfxColor colour = NSGraphicsContext::toGfx(colorAnnotation);

    DICOMSeries* ct = shell.document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 0, 0, 1);
    ASSERT_TRUE(ct);
    shell.document.setActiveSeries(int32_t(shell.document.getSeriesCount() - 1));
    NSViewFrames view;
    LayOut(view, 800, 622);
    const CTile* tile = view.getTile(0);
    const double L = tile->m_rcTile.left, R = tile->m_rcTile.right;
    auto canvas = Record(view);
    auto at = CornerTexts(*canvas, colour);
    const int h = TextSize(*canvas, u"kV: 120");
    ASSERT_GT(h, 0);

    // Top left: patient, series and window lines under the top edge's letter.
    ASSERT_TRUE(at.count(u"Phantom^Carla, F, 1965/04/12"));
    ASSERT_TRUE(at.count(u"Axial 2.5 mm, 2025/03/10"));
    ASSERT_TRUE(at.count(u"Fr: 0, WL: 40, WW: 400"));
    const double top = at[u"Phantom^Carla, F, 1965/04/12"].y;
    EXPECT_EQ(at[u"Phantom^Carla, F, 1965/04/12"].x, L);
    EXPECT_EQ(top, std::trunc(tile->m_rcTile.top + h));
    EXPECT_EQ(at[u"Axial 2.5 mm, 2025/03/10"].y, top + h);
    EXPECT_EQ(at[u"Fr: 0, WL: 40, WW: 400"].y, top + 2 * h);
    // Edge letters of an axial slice, each over its black shadow.
    EXPECT_TRUE(at.count(u"A") && at.count(u"P") && at.count(u"R") && at.count(u"L"));
    const auto shadows = CornerTexts(*canvas, kBlack);
    ASSERT_TRUE(shadows.count(u"A"));
    EXPECT_EQ(shadows.at(u"A").x, at[u"A"].x + 1);

    // CT slots: bottom left kV (slot 4) over the thickness (slot 6), the empty slot 5 taking no room.
    ASSERT_TRUE(at.count(u"kV: 120"));
    ASSERT_TRUE(at.count(u"2.50 mm"));
    EXPECT_EQ(at[u"kV: 120"].x, L);
    EXPECT_EQ(at[u"2.50 mm"].x, L);
    EXPECT_EQ(at[u"kV: 120"].y, at[u"2.50 mm"].y - h);
    // Bottom right: the field of view from the columns (128 x 1.5 mm) over the zoom line.
    ASSERT_TRUE(at.count(u"DFOV: 192 mm"));
    ASSERT_TRUE(at.count(u"Zoom: 100%"));
    EXPECT_EQ(at[u"DFOV: 192 mm"].y, at[u"Zoom: 100%"].y - h);
    EXPECT_EQ(at[u"Zoom: 100%"].x, R - 10 * 0.5 * h);
    // Top right: institution, referrer and manufacturer downwards from the top line.
    ASSERT_TRUE(at.count(u"Sample Hospital") && at.count(u"Referrer Rita") &&
                at.count(u"Quillmere sample disc"));
    EXPECT_EQ(at[u"Sample Hospital"].y, top);
    EXPECT_EQ(at[u"Referrer Rita"].y, top + h);
    EXPECT_EQ(at[u"Quillmere sample disc"].y, top + 2 * h);
    EXPECT_FALSE(at.count(u"TR: 500 ms"));

    // The MR series takes the MR list: TR over TE bottom left, slice thickness bottom right.
    DICOMSeries* mr = shell.document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, 1, 0, 0);
    ASSERT_TRUE(mr);
    shell.document.setActiveSeries(int32_t(shell.document.getSeriesCount() - 1));
    view.calculateTileSizesAndScales(false);
    canvas = Record(view);
    at = CornerTexts(*canvas, colour);
    ASSERT_TRUE(at.count(u"TR: 500 ms") && at.count(u"TE: 15 ms")) << "MR list";
    EXPECT_EQ(at[u"TR: 500 ms"].x, L);
    EXPECT_EQ(at[u"TR: 500 ms"].y, at[u"TE: 15 ms"].y - TextSize(*canvas, u"TE: 15 ms"));
    ASSERT_TRUE(at.count(u"Slice Thk: 3 mm"));
    EXPECT_GT(at[u"Slice Thk: 3 mm"].x, L + tile->m_rcTile.Width() / 2);
    EXPECT_FALSE(at.count(u"kV: 120"));
}

TEST(FramesViewCornerTexts, ZoomLinesRoundToWholePercentsAndRulersMoveTheTexts)
{
    TestShell shell;
    FixedTexts texts(1.0);
    NSDefaultAnnotation::readAllDefaultModalities();
    QTemporaryDir dir;
    CDicomSeries* series =
        shell.open(WriteImage(dir, QStringLiteral("z.dcm"),
                              {QStringLiteral("rows=64"), QStringLiteral("cols=64"),
                               QStringLiteral("modality=CT"), QStringLiteral("name=Doe^Jo")}));
    ASSERT_TRUE(series);
    const GfxColor colour = NSGraphicsContext::toGfx(colorAnnotation);
    NSViewFrames view;
    LayOut(view, 800, 622);
    const CTile* tile = view.getTile(0);
    struct Case
    {
        double scale;
        const char16_t* zoom; // null: no zoom line
    };
    for (const Case& c :
         {Case{1.0, u"Zoom: 100%"}, Case{0.333, u"Zoom: 33%"}, Case{0.0, nullptr}, Case{-2.0, u"Zoom: 200%"}})
    {
        RecordingCanvas canvas(CanvasMeasurer());
        NSGraphicsContext context(canvas);
        NSGraphicsContextScope scope(context);
        view.drawDefaultAnnotationsOnTile_andFrame_andScale_andFontScale(0, 0, c.scale, 1.0);
        std::vector<std::u16string> zooms;
        for (const auto& op : canvas.OfKind(RecordingCanvas::Op::TextAt))
            if (op.text.rfind(u"Zoom", 0) == 0) zooms.push_back(op.text);
        EXPECT_EQ(zooms, c.zoom ? std::vector<std::u16string>{c.zoom} : std::vector<std::u16string>{})
            << c.scale;
    }
    // With the rulers shown, the block starts past both strips; frame -1 leaves out the window line.
    shell.rulers = true;
    RecordingCanvas canvas(CanvasMeasurer());
    NSGraphicsContext context(canvas);
    NSGraphicsContextScope scope(context);
    view.drawDefaultAnnotationsOnTile_andFrame_andScale_andFontScale(0, -1, 1.0, 1.0);
    const auto at = CornerTexts(canvas, colour);
    ASSERT_TRUE(at.count(u"Doe^Jo"));
    EXPECT_EQ(at.at(u"Doe^Jo").x, tile->m_rcTile.left + 9);
    EXPECT_EQ(at.at(u"Doe^Jo").y, tile->m_rcTile.top + 9);
    for (const auto& [text, point] : at)
        EXPECT_NE(text.rfind(u"Fr:", 0), 0u);
}

// The series view at one, two and four tiles over a CT, an MR and a structured report: every corner
// text lies inside its tile, no two overlap, and the report's tile says nothing of a window.
TEST(FramesViewCornerTexts, TextsStayInsideTheirTilesAtOneTwoAndFourTilesAndReportsShowNoWindow)
{
    const QString report = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/test-SR.dcm");
    if (!QFile::exists(report)) GTEST_SKIP() << "pydicom's corpus is not installed";
    NSMacTestDriver driver; // a file that does not open warns without waiting
    TestShell shell;
    TextIconBundle bundle;  // the report's picture
    FixedTexts texts(1.0); // a character is half its point size wide, a line its point size high
    NSDefaultAnnotation::readAllDefaultModalities();
    const DiscSeriesAndReport opened(shell, report);
    ASSERT_TRUE(opened.dir);
    DICOMSeries *ct = opened.ct, *mr = opened.mr, *sr = opened.sr;
    DICOMSeries* other =
        shell.document.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(opened.dir, 0, 0, 0);
    ASSERT_TRUE(ct && mr && sr && other);
    const GfxColor colour = NSGraphicsContext::toGfx(colorAnnotation);
    struct Layout
    {
        uint32_t rows, columns;
        std::vector<DICOMSeries*> shown;
    };
    for (const Layout& layout : {Layout{1, 1, {ct}}, Layout{1, 2, {ct, mr}}, Layout{1, 2, {mr, sr}},
                                 Layout{2, 2, {ct, mr, sr, other}}})
    {
        NSViewSeries view;
        LayOut(view, 800, 622, layout.rows, layout.columns);
        for (DICOMSeries* series : layout.shown)
            view.dropSeries_RedropInNewTile(series, false);
        const std::string name = std::to_string(layout.rows) + "x" + std::to_string(layout.columns) + " with " +
                                 std::to_string(layout.shown.size()) + " series";
        auto canvas = Record(view);
        std::vector<std::vector<CRect>> boxes(size_t(view.getTilesCount()));
        size_t frameLines = 0;
        for (const auto& op : canvas->OfKind(RecordingCanvas::Op::TextAt))
        {
            if (op.color != colour || op.text.empty()) continue;
            const double size = -op.font.height;
            const CRect box(int(std::floor(op.at.x)), int(std::floor(op.at.y)),
                            int(std::ceil(op.at.x + double(op.text.size()) * 0.5 * size)),
                            int(std::ceil(op.at.y + size)));
            long tile = -1;
            for (long t = 0; t < view.getTilesCount() && tile < 0; ++t)
            {
                const CRect& r = view.getTile(uint32_t(t))->m_rcTile;
                if (op.at.x >= r.left && op.at.x < r.right && op.at.y >= r.top && op.at.y < r.bottom) tile = t;
            }
            const std::string text = QString::fromStdU16String(op.text).toStdString();
            ASSERT_GE(tile, 0) << name << ": \"" << text << "\" starts in no tile";
            const CRect& r = view.getTile(uint32_t(tile))->m_rcTile;
            EXPECT_LE(box.right, r.right) << name << ": \"" << text << "\" leaves its tile on the right";
            EXPECT_LE(box.bottom, r.bottom) << name << ": \"" << text << "\" leaves its tile at the bottom";
            for (const CRect& drawn : boxes[size_t(tile)])
                EXPECT_FALSE(box.left < drawn.right && drawn.left < box.right && box.top < drawn.bottom &&
                             drawn.top < box.bottom)
                    << name << ": \"" << text << "\" overlaps another text of its tile";
            boxes[size_t(tile)].push_back(box);
            if (op.text.rfind(u"Fr: ", 0) == 0)
            {
                ++frameLines;
                EXPECT_NE(view.getDicomSeriesOfTile(uint32_t(tile)), sr->getDICOMSeries())
                    << name << ": the report's tile shows \"" << text << "\"";
            }
        }
        const size_t images = size_t(std::count_if(layout.shown.begin(), layout.shown.end(),
                                                   [&](DICOMSeries* s) { return s != sr; }));
        EXPECT_EQ(frameLines, images) << name;
    }
}

namespace
{
// A pixel of a corner text drawn in pure green: a grey picture, the black shadow and the tile frames
// are never that green, and the glyphs' smoothed edges keep a clear tint of it.
bool IsTextPixel(QRgb p)
{
    return qGreen(p) >= 90 && qGreen(p) - std::max(qRed(p), qBlue(p)) >= 60;
}

// The runs of pixel rows that hold text pixels in the rectangle: one per drawn line of a stack.
int TextLinesIn(const QImage& shot, const QRect& r)
{
    int lines = 0;
    bool inLine = false;
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        bool any = false;
        for (int x = r.left(); x <= r.right() && !any; ++x)
            any = IsTextPixel(shot.pixel(x, y));
        if (any && !inLine) ++lines;
        inLine = any;
    }
    return lines;
}
} // namespace

TEST(FramesViewCornerTexts, ScreenshotsKeepEveryTextPixelInsideItsTileAndDocumentsShowNoWindowLine)
{
    const QString report = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files/test-SR.dcm");
    if (!QFile::exists(report)) GTEST_SKIP() << "pydicom's corpus is not installed";
    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(WriteFileBytes(pdfFile, "%PDF-1.4\n%%EOF\n"));
    const QString pdfDicom = dir.filePath(QStringLiteral("pdf.dcm"));
    ASSERT_EQ(RunProcess(QStringLiteral("pdf2dcm"), {pdfFile, pdfDicom}).exitCode, 0) << "DCMTK's pdf2dcm";
    NSMacTestDriver driver;
    TestShell shell;
    TextIconBundle bundle;
    NSDefaultAnnotation::readAllDefaultModalities();
    struct GreenTexts
    {
        NSColor kept = colorAnnotation;
        GreenTexts() { colorAnnotation = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 1, 0, 1); }
        ~GreenTexts() { colorAnnotation = kept; }
    } green;
    const DiscSeriesAndReport opened(shell, report);
    ASSERT_TRUE(opened.dir);
    DICOMSeries *ct = opened.ct, *mr = opened.mr, *sr = opened.sr;
    DICOMSeries* pdf = shell.document.openFile(pdfDicom);
    ASSERT_TRUE(ct && mr && sr && pdf);
    struct Layout
    {
        uint32_t rows, columns;
        std::vector<DICOMSeries*> shown;
    };
    for (const Layout& layout : {Layout{1, 1, {ct}}, Layout{1, 2, {ct, mr}}, Layout{1, 2, {mr, sr}},
                                 Layout{1, 2, {pdf, ct}}, Layout{2, 2, {ct, mr, sr, pdf}}})
    {
        NSViewSeries view;
        LayOut(view, 800, 622, layout.rows, layout.columns);
        for (DICOMSeries* series : layout.shown)
            view.dropSeries_RedropInNewTile(series, false);
        std::string name = std::to_string(layout.rows) + "x" + std::to_string(layout.columns) + " of";
        for (DICOMSeries* series : layout.shown)
            name += series == ct ? " CT" : series == mr ? " MR" : series == sr ? " SR" : " PDF";
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), QSize(800, 622)) << name;
        std::vector<QRect> tiles;
        for (long t = 0; t < view.getTilesCount(); ++t)
        {
            const CRect& r = view.getTile(uint32_t(t))->m_rcTile;
            tiles.push_back(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
        }
        std::vector<int> inTile(tiles.size(), 0);
        int outside = 0, onEdge = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
            {
                if (!IsTextPixel(shot.pixel(x, y))) continue;
                const auto it = std::find_if(tiles.begin(), tiles.end(), [&](const QRect& r) { return r.contains(x, y); });
                if (it == tiles.end())
                {
                    ++outside;
                    continue;
                }
                ++inTile[size_t(it - tiles.begin())];
                // A text too long or too large for its tile runs into the clip at the tile's right or
                // bottom edge and leaves glyph pixels on its last column or row. (The left stacks start
                // at the left edge by design; that none starts before it the recorded pass shows.)
                if (x >= it->right() - 1 || y >= it->bottom() - 1) ++onEdge;
            }
        EXPECT_EQ(outside, 0) << name << ": text pixels outside every tile";
        EXPECT_EQ(onEdge, 0) << name << ": texts cut at a tile's edge";
        for (size_t t = 0; t < tiles.size() && t < layout.shown.size(); ++t)
        {
            EXPECT_GT(inTile[t], 50) << name << ": tile " << t << " shows no texts";
            // The top left stack: patient, series and, for pictures only, the window line.
            const QRect& r = tiles[t];
            const QRect topLeft(r.left() + 1, r.top() + 1, r.width() * 2 / 5, r.height() / 4);
            // The lines keep their places, so a window line would add a run below the others: the
            // report has a patient and a series line, the PDF only its "No patient name".
            const int lines = layout.shown[t] == sr ? 2 : layout.shown[t] == pdf ? 1 : 3;
            EXPECT_EQ(TextLinesIn(shot, topLeft), lines) << name << ": tile " << t;
        }
    }
}
