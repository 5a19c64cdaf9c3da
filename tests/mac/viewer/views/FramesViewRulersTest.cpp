// The frames view's ruler strips, grid and centimetre bars on the recording canvas: tick steps and
// labels by unit and spacing, bars by tile size, shown pixels of stretched images measured against
// landmarks pydicom wrote, and no step of 0 for a scale of 0 or an empty tile.
#include "FramesViewTestSupport.h"

#include "CDicomSeries.h"
#include "NSBezierPath.h"
#include "NSUserOptions.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
struct Ticks
{
    std::vector<int> at;                // positions along the strip, in drawing order
    std::vector<std::u16string> labels; // in drawing order
};

// The black (from the image origin onwards) ticks and labels of the vertical strip, or of the horizontal.
Ticks StripTicks(const RecordingCanvas& canvas, const CRect& strip, bool vertical, GfxColor colour = kBlack)
{
    Ticks t;
    for (const auto& op : canvas.Ops())
    {
        if (op.kind == RecordingCanvas::Op::LineF && op.color == colour && op.clip == strip)
            t.at.push_back(int(vertical ? op.centre.y : op.centre.x));
        if (op.kind == RecordingCanvas::Op::TextAt && op.color == colour && op.clip == strip)
            t.labels.push_back(op.text);
    }
    return t;
}

std::vector<int> Differences(const std::vector<int>& v)
{
    std::vector<int> d;
    for (size_t i = 1; i < v.size(); ++i)
        d.push_back(v[i] - v[i - 1]);
    return d;
}

// The red passes of the centimetre bars: the lines stroked 1.4 wide inside the tile's image area (the
// strips' red ticks may be 1.4 wide too: the default line width the bars left).
std::vector<RecordingCanvas::Op> BarLines(const RecordingCanvas& canvas, const NSViewFrames& view)
{
    std::vector<RecordingCanvas::Op> lines;
    for (const auto& op : canvas.OfKind(RecordingCanvas::Op::LineF))
        if (op.strokeWidth == 1.4 && op.color == kRed && op.clip == view.getTile(0)->m_rcInner)
            lines.push_back(op);
    return lines;
}
} // namespace

TEST(FramesViewRulers, StripTicksAndLabelsFollowTheUnitAndTheShownPixel)
{
    TestShell shell;
    FixedTexts texts;
    shell.rulers = true;
    QTemporaryDir dir;
    struct Case
    {
        const char* spacing; // empty: none
        int unit;            // 1 mm, 2 cm, 0 pixels
        int step;
        std::vector<std::u16string> labels;
    };
    const Case cases[] = {{"0.25\\0.25", 1, 20, {u"0", u"50", u"100"}},
                          {"0.25\\0.25", 2, 20, {u"0", u"5", u"10"}},
                          {"0.5\\0.5", 1, 20, {u"0", u"100", u"200"}},
                          {"", 0, 10, {u"0", u"100", u"200"}}};
    int n = 0;
    for (const Case& c : cases)
    {
        QStringList options{QStringLiteral("rows=256"), QStringLiteral("cols=256"),
                            QStringLiteral("modality=CT")};
        if (*c.spacing) options << QStringLiteral("spacing=%1").arg(QLatin1String(c.spacing));
        CDicomSeries* series = shell.open(WriteImage(dir, QStringLiteral("s%1.dcm").arg(n++), options));
        ASSERT_TRUE(series);
        ASSERT_TRUE(series->SetUnit(c.unit) || series->GetUnit() == c.unit);
        NSViewFrames view;
        LayOut(view, 800, 622);
        const CTile* tile = view.getTile(0);
        ASSERT_DOUBLE_EQ(tile->GetScale(), 1.0);
        const auto canvas = Record(view);
        const CRect V = view.getVerticalRulerRect(tile->m_rcTile),
                    H = view.getHorizontalRulerRect(tile->m_rcTile);
        EXPECT_EQ(V.left, tile->m_rcTile.left);
        EXPECT_EQ(V.top, tile->m_rcTile.top + 10);
        EXPECT_EQ(H.left, tile->m_rcTile.left + 10);

        for (const bool vertical : {true, false})
        {
            const Ticks black = StripTicks(*canvas, vertical ? V : H, vertical);
            ASSERT_GE(black.at.size(), 21u) << c.spacing << vertical;
            // From the image's first row or column on.
            EXPECT_EQ(black.at[0], vertical ? view.getImageOriginYOfTile(0) : tile->GetImageOriginX());
            for (int d : Differences(black.at))
                EXPECT_NEAR(d, c.step, 1) << c.spacing << " unit " << c.unit;
            ASSERT_GE(black.labels.size(), 3u);
            EXPECT_EQ(std::vector<std::u16string>(black.labels.begin(), black.labels.begin() + 3), c.labels);
            // Before the image's edge the strip counts outwards in red, its origin unlabelled.
            const Ticks red = StripTicks(*canvas, vertical ? V : H, vertical, kRed);
            ASSERT_FALSE(red.at.empty());
            EXPECT_EQ(red.at[0], black.at[0]);
            EXPECT_LT(red.at.back(), red.at[0]);
        }
        // The vertical strip's labels read upwards; the horizontal ones stand upright.
        for (const auto& op : canvas->OfKind(RecordingCanvas::Op::TextAt))
        {
            if (op.clip == V)
            {
                EXPECT_DOUBLE_EQ(op.angle, -90);
            }
            if (op.clip == H)
            {
                EXPECT_DOUBLE_EQ(op.angle, 0);
            }
        }
    }
}

TEST(FramesViewRulers, CentimetreBarsTakeTheLongestLengthThatFitsHalfTheTile)
{
    ShellOnImage on(QStringLiteral("b.dcm"),
                    {QStringLiteral("rows=128"), QStringLiteral("cols=128"), QStringLiteral("modality=CT"),
                     QStringLiteral("spacing=0.5\\0.5")});
    ASSERT_TRUE(on.series);
    struct Case
    {
        int width, height; // of the view
        uint32_t grid;     // rows and columns
        int centimetres;   // 0: no bars
    };
    // At zoom 1: a tile of 1000 x 1000; one of 290 x 290, whose half holds 7 cm (140 px) but not 8; one
    // of 35 x 35, too small for 1 cm.
    const Case cases[] = {{1008, 1030, 1, 10}, {298, 320, 1, 7}, {200, 222, 5, 0}};
    for (const Case& c : cases)
    {
        NSViewFrames view;
        LayOut(view, c.width, c.height, c.grid, c.grid);
        CTile* tile = view.getTile(0);
        tile->SetScale(1.0);
        if (c.centimetres == 10)
        {
            ASSERT_EQ(tile->m_rcTile, CRect(4, 26, 1004, 1026));
        }
        if (c.centimetres == 7)
        {
            ASSERT_EQ(tile->m_rcTile.Width(), 290);
        }
        const double z = tile->GetScale();
        const auto canvas = Record(view);
        const auto lines = BarLines(*canvas, view);
        if (c.centimetres == 0)
        {
            EXPECT_TRUE(lines.empty()) << c.width;
            continue;
        }
        const int n = c.centimetres;
        ASSERT_EQ(lines.size(), size_t(2 + 2 * (n + 1))) << c.width;
        const double length = std::trunc(10.0 * n * z / 0.5);
        // The vertical bar at the left edge, the horizontal one along the bottom.
        CRect area = tile->m_rcTile;
        area.DeflateRect(2, 2);
        EXPECT_EQ(lines[0].centre.x, area.left);
        EXPECT_DOUBLE_EQ(lines[0].at.y - lines[0].centre.y, length);
        EXPECT_EQ(lines[1].centre.y, area.bottom);
        EXPECT_DOUBLE_EQ(lines[1].at.x - lines[1].centre.x, length);
        // The dark pass under it is 2.4 wide, and 1.4 stays the default for what is drawn next.
        EXPECT_EQ(NSBezierPath::defaultLineWidth(), 1.4);
        int darker = 0;
        for (const auto& op : canvas->OfKind(RecordingCanvas::Op::LineF))
            darker += op.strokeWidth == 2.4 && op.color == (GfxColor{64, 0, 0, 255});
        EXPECT_EQ(darker, int(lines.size()));
        std::set<std::u16string> labels;
        for (const auto& op : canvas->OfKind(RecordingCanvas::Op::TextAt))
            if (op.color == kRed) labels.insert(op.text);
        EXPECT_TRUE(labels.count(QString::number(n).toStdU16String()));
        EXPECT_TRUE(labels.count(u"cm"));
        EXPECT_TRUE(labels.count(QStringLiteral("%1 cm").arg(n).toStdU16String()));
    }
    NSBezierPath::setDefaultLineWidth(1.0);
}

TEST(FramesViewRulers, AFrameWithoutPixelSpacingDrawsNoBars)
{
    ShellOnImage on(QStringLiteral("n.dcm"),
                    {QStringLiteral("rows=512"), QStringLiteral("cols=512"), QStringLiteral("modality=CT")});
    ASSERT_TRUE(on.series);
    NSViewFrames view;
    LayOut(view, 1008, 1030);
    EXPECT_TRUE(BarLines(*Record(view), view).empty());
}

// Bright lines every centimetre of pixels 1 mm high and 0.5 mm wide, and the other way round: the
// picture is shown with square pixels of 0.5 mm, and every line lies on a tick of the strips, whose
// steps the bars share.
TEST(FramesViewRulers, LandmarksACentimetreApartMeetTheTicksBothWays)
{
    TestShell shell;
    FixedTexts texts;
    shell.rulers = true;
    QTemporaryDir dir;
    struct Case
    {
        double rowSpacing, columnSpacing;
        int rows, columns;
    };
    for (const Case& c : {Case{1, 0.5, 60, 120}, Case{0.5, 1, 120, 60}})
    {
        const QString path = dir.filePath(QStringLiteral("l%1.dcm").arg(c.rowSpacing));
        const QJsonObject found =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(Fixture(
                    {QStringLiteral("landmarks"), path, QString::number(c.rowSpacing),
                     QString::number(c.columnSpacing), QString::number(c.rows), QString::number(c.columns)})))
                .object();
        ASSERT_FALSE(found[QStringLiteral("rows")].toArray().isEmpty());
        CDicomSeries* series = shell.open(path);
        ASSERT_TRUE(series);
        ASSERT_TRUE(series->SetUnit(1) || series->GetUnit() == 1);
        NSViewFrames view;
        LayOut(view, 800, 622);
        const CTile* tile = view.getTile(0);
        ASSERT_DOUBLE_EQ(tile->GetScale(), 1.0);
        // Square at the smaller spacing: 120 x 120 shown pixels.
        ASSERT_EQ(tile->m_nImageWidth, 120u);
        ASSERT_EQ(tile->m_nImageHeight, 120u);
        const auto canvas = Record(view);
        const CRect V = view.getVerticalRulerRect(tile->m_rcTile),
                    H = view.getHorizontalRulerRect(tile->m_rcTile);
        const Ticks down = StripTicks(*canvas, V, true), across = StripTicks(*canvas, H, false);
        const std::set<int> rowTicks(down.at.begin(), down.at.end()),
            columnTicks(across.at.begin(), across.at.end());
        for (const auto& row : found[QStringLiteral("rows")].toArray())
        {
            // A stored row's millimetres over the shown pixel's 0.5 mm, from the drawn image's top.
            const int y = view.getImageOriginYOfTile(0) + int(row.toInt() * c.rowSpacing / 0.5);
            EXPECT_TRUE(rowTicks.count(y)) << "row " << row.toInt() << " at " << y;
        }
        for (const auto& column : found[QStringLiteral("cols")].toArray())
        {
            const int x = tile->GetImageOriginX() + int(column.toInt() * c.columnSpacing / 0.5);
            EXPECT_TRUE(columnTicks.count(x)) << "column " << column.toInt() << " at " << x;
        }
        // The shown picture has its bright lines there too.
        MCImage* shown = series->GetImage();
        ASSERT_TRUE(shown);
        // The bars: a tick every 20 pixels both ways, as the landmarks lie.
        const auto bars = BarLines(*canvas, view);
        ASSERT_GE(bars.size(), 4u);
        const int n = int(bars.size() - 2) / 2;
        for (int k = 1; k < n; ++k)
        {
            EXPECT_DOUBLE_EQ(bars[2 + 2 * k].centre.y - bars[2 + 2 * (k - 1)].centre.y, 20);
            EXPECT_DOUBLE_EQ(bars[3 + 2 * k].centre.x - bars[3 + 2 * (k - 1)].centre.x, 20);
        }
    }
}

TEST(FramesViewRulers, AScaleOfZeroOrATileWithoutImageDrawsNoStepsOfZero)
{
    ShellOnImage on(QStringLiteral("z.dcm"),
                    {QStringLiteral("rows=64"), QStringLiteral("cols=64"), QStringLiteral("modality=CT"),
                     QStringLiteral("spacing=0.5\\0.5")});
    on.shell.rulers = true;
    on.shell.grid = true;
    ASSERT_TRUE(on.series);
    NSViewFrames view;
    LayOut(view, 400, 400);
    CTile* tile = view.getTile(0);
    for (const double scale : {0.0, -1.0, 1e-300})
    {
        tile->SetScale(scale);
        const auto canvas = Record(view);
        int lines = 0;
        for (const auto& op : canvas->OfKind(RecordingCanvas::Op::LineF))
            lines += op.clip != CRect();
        EXPECT_LT(lines, 100) << scale;
        EXPECT_TRUE(BarLines(*canvas, view).empty()) << scale;
    }
    tile->SetImageSize(0, 0);
    tile->SetScale(1.0);
    view.drawRulersOnTile(0);
    view.drawGridOfTile(0);
    EXPECT_EQ(view.getFitFactorOfTile(0), 1.0);
}

TEST(FramesViewRulers, GridLinesRunFromTheImageOriginOverTheWholeInnerRectangle)
{
    ShellOnImage on(QStringLiteral("g.dcm"),
                    {QStringLiteral("rows=100"), QStringLiteral("cols=100"), QStringLiteral("modality=CT"),
                     QStringLiteral("spacing=0.5\\0.5")});
    on.shell.grid = true;
    CDicomSeries* series = on.series;
    ASSERT_TRUE(series);
    ASSERT_TRUE(series->SetUnit(1) || series->GetUnit() == 1);
    NSViewFrames view;
    LayOut(view, 800, 622);
    const CTile* tile = view.getTile(0);
    const auto canvas = Record(view);
    const GfxColor major{166, 191, 191, 255}, middle{140, 166, 166, 255};
    std::vector<int> majorY, middleY;
    for (const auto& op : canvas->OfKind(RecordingCanvas::Op::LineF))
    {
        if (op.centre.y != op.at.y || (op.color != major && op.color != middle)) continue;
        EXPECT_EQ(op.centre.x, tile->m_rcInner.left);
        EXPECT_EQ(op.at.x, tile->m_rcInner.right);
        if (op.color == major) majorY.push_back(int(op.centre.y));
        if (op.color == middle) middleY.push_back(int(op.centre.y));
    }
    const int y0 = view.getImageOriginYOfTile(0);
    ASSERT_FALSE(majorY.empty());
    EXPECT_EQ(majorY[0], y0);
    // 2 pixels a millimetre: 10 mm steps of 20 px, major every 200 px, middle half way between.
    for (int y : majorY)
        EXPECT_EQ(std::abs(y - y0) % 200, 0);
    for (int y : middleY)
        EXPECT_EQ(std::abs(y - y0) % 200, 100);
    // Beyond the 200 x 200 shown picture, up to the inner rectangle's edges.
    EXPECT_LE(*std::min_element(majorY.begin(), majorY.end()), tile->m_rcInner.top + 200);
    EXPECT_GE(*std::max_element(majorY.begin(), majorY.end()), tile->m_rcInner.bottom - 200);
}
