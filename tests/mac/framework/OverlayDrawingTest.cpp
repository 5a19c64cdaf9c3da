// Default annotations and rulers drawn into pictures: the geometry through a recording canvas, the pixels
// under the offscreen platform.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "DicomImage.h"
#include "MacTestSupport.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "RecordingCanvas.h"
#include "TextElements.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <climits>
#include <map>

namespace
{
// Drawing into pictures goes to a recording canvas; every character is 0.5 x size wide, 1.2 x size high.
class RecordingScope
{
  public:
    // Redirects two static hooks, the canvas for drawing into pictures and the text measurer, to
    // members of this object. While a scope lives, drawing ends up as recorded operations and text
    // sizes do not depend on installed fonts.
    RecordingScope() : m_fixed(6, 13), m_canvas(m_fixed), m_measurer(0.5, 1.2)
    {
        NSImage::setFocusCanvasForTesting(&m_canvas);
        NSStringDrawing::setMeasurer(&m_measurer);
    }
    // The hooks point into this object. The destructor body runs before the members are destroyed,
    // so no hook is left pointing at a dead one. They go back to null and not to an earlier value,
    // so scopes must not be nested.
    ~RecordingScope()
    {
        NSImage::setFocusCanvasForTesting(nullptr);
        NSStringDrawing::setMeasurer(nullptr);
    }
    const RecordingCanvas& canvas() const { return m_canvas; }

  private:
    // Declaration order counts: members are initialised in this order, and m_canvas is built from
    // m_fixed.
    FixedTextMeasurer m_fixed;
    RecordingCanvas m_canvas;
    NSFixedTextMeasurer m_measurer;
};

struct Ruler
{
    // Counts the rulers and their ticks together.
    int lines = 0;
    double top = 0, bottom = 0, left = 0, right = 0; // of the vertical and the horizontal ruler
    std::vector<std::u16string> labels;
};

// The red pass of the rulers: the first two lines are the rulers, the rest their ticks.
Ruler ReadRuler(const RecordingCanvas& canvas)
{
    Ruler r;
    for (const auto& op : canvas.Ops())
    {
        // The stroke width 1.4 tells this pass from lines of another width, which would otherwise
        // be counted as further rulers or ticks.
        if (op.kind == RecordingCanvas::Op::LineF && op.strokeWidth == 1.4)
        {
            // For a line, centre is the start and at the end. The first line must be the vertical
            // ruler and the second the horizontal one; drawing them the other way round would fill
            // the wrong fields.
            if (r.lines == 0) r.top = op.centre.y, r.bottom = op.at.y;
            if (r.lines == 1) r.left = op.centre.x, r.right = op.at.x;
            ++r.lines;
        }
        if (op.kind == RecordingCanvas::Op::TextAt && op.color == GfxColor{255, 0, 0, 255})
            r.labels.push_back(op.text);
    }
    return r;
}

// Filled with black, so that text and rulers drawn later stand out as pixels of another colour.
std::unique_ptr<NSImage> Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::black);
    return std::make_unique<NSImage>(image);
}

struct DataSet
{
    CDicomFile file;
    // Builds a data set from tags without reading a file. A null spacing leaves Pixel Spacing
    // (0028,0030) out altogether, which is not the same as an empty value.
    DataSet(const char* modality, const char* spacing, int columns)
    {
        Add(file, 0x0008, 0x0060, "CS", modality);
        if (spacing) Add(file, 0x0028, 0x0030, "DS", spacing);
        // Set by hand, because no file is read that would supply them.
        file.m_nColumns = columns;
        file.m_dSpacingRatio = 0;
    }
};
} // namespace

TEST(OverlayDrawing, RulersOfWholeCentimetres)
{
    MacHomeScope home;
    LoadOtherOptions();
    // The expected length n is in whole centimetres. 512 pixels of 0.5 mm are 256 mm and get 10
    // cm; 100 pixels of 2 mm are 200 mm and get 9 cm; 20 pixels of 2 mm are 40 mm, too little for
    // a ruler.
    struct Case
    {
        const char* spacing;
        int size, n;
    } cases[] = {{"0.5\\0.5", 512, 10}, {"2\\2", 100, 9}, {"2\\2", 20, 0}};
    for (const Case& c : cases)
    {
        RecordingScope scope;
        DataSet ds("CT", c.spacing, c.size);
        auto picture = Picture(c.size, c.size);
        NSUtilities::drawRulers_OfFrame_OnImage(&ds.file, 0, picture.get());
        const Ruler r = ReadRuler(scope.canvas());
        if (c.n == 0)
        {
            EXPECT_TRUE(scope.canvas().Ops().empty()) << c.size;
            continue;
        }
        // 10 cm at 0.5 mm per pixel are 200 pixels. With H = 511 the ruler starts at (511 - 200) /
        // 2 = 155 in whole numbers and ends at 355. For 9 cm at 2 mm it is 45 pixels long and
        // starts at 27.
        const int px = int(10.0 * c.n / std::atof(c.spacing)), H = c.size - 1;
        // Two rulers, each with a tick at both ends and at the centimetres between: 2 + 2 x 11 =
        // 24 lines for 10 cm.
        EXPECT_EQ(r.lines, 2 + 2 * (c.n + 1)) << c.size;
        EXPECT_EQ(r.top, (H - px) / 2);
        EXPECT_EQ(r.bottom - r.top, px);
        EXPECT_EQ(r.right - r.left, px);
        // One ruler has its label in two texts, the number and cm, and the other has both in one,
        // which makes three. The size is asserted because the labels are indexed next.
        ASSERT_EQ(r.labels.size(), 3u);
        EXPECT_EQ(r.labels[0], QString::number(c.n).toStdU16String());
        EXPECT_EQ(r.labels[1], u"cm");
        EXPECT_EQ(r.labels[2], QStringLiteral("%1 cm").arg(c.n).toStdU16String());
    }

    // Ultrasound with its annotations switched off, and no spacing: nothing.
    RecordingScope scope;
    // The option is a global that other tests see as well, so it is saved here and put back at the
    // end. Between the two there are no assertions that could leave the test early.
    const bool showInUS = g_bShowAnnotationsInUS;
    g_bShowAnnotationsInUS = false;
    // The ultrasound set has the size and spacing that gave the CT a 10 cm ruler, so an empty
    // canvas comes from the modality and its option, not from a lack of room.
    DataSet us("US", "0.5\\0.5", 512), none("CT", nullptr, 512);
    auto picture = Picture(512, 512);
    NSUtilities::drawRulers_OfFrame_OnImage(&us.file, 0, picture.get());
    NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(&us.file, 0, picture.get(), 1);
    NSUtilities::drawRulers_OfFrame_OnImage(&none.file, 0, picture.get());
    EXPECT_TRUE(scope.canvas().Ops().empty());
    g_bShowAnnotationsInUS = showInUS;
}

TEST(OverlayDrawing, RulersOfPhantomsWithUnequalSpacingsMeasureTheSmallerOne)
{
    MacHomeScope home;
    QTemporaryDir dir;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QM_SOURCE_DIR "/tests/mac/framework/ruler_phantoms.py"), dir.path()});
    // The script writes its DICOM files into the temporary directory and prints one line for each.
    // Those lines are the expected values, so it must have ended before anything is read.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
    {
        // The fields are the file name without its extension, the ruler's centimetres, the length
        // of the horizontal ruler and that of the vertical one, both in pixels.
        const QStringList f = line.split(' ');
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(CStringA((dir.path() + "/" + f[0] + ".dcm").toUtf8().constData()), true));
        std::unique_ptr<NSImage> picture(
            DicomImage::fillUIImage(&file, file.GetImage(0), 0, false, 0, false, false, 0));
        ASSERT_TRUE(picture) << f[0].toStdString();
        // Opened after the picture is made, so the canvas holds nothing but the rulers.
        RecordingScope scope;
        NSUtilities::drawRulers_OfFrame_OnImage(&file, 0, picture.get());
        const Ruler r = ReadRuler(scope.canvas());
        EXPECT_EQ(r.labels.empty() ? 0 : QString::fromStdU16String(r.labels[0]).toInt(), f[1].toInt())
            << f[0].toStdString();
        EXPECT_EQ(r.bottom - r.top, f[3].toInt()) << f[0].toStdString();
        EXPECT_EQ(r.right - r.left, f[2].toInt()) << f[0].toStdString();
    }
}

TEST(OverlayDrawing, TextsStackFromTheirCorners)
{
    MacHomeScope home;
    LoadOtherOptions();
    LoadAnnotationProperties();
    LoadDefaultAnnotations();
    const int factor = nAnnotationFontFactor;
    nAnnotationFontFactor = 20;
    // Only slots 3 and 7 say something in this list.
    const auto saved = g_arDefaultAnnotation[0];
    // The loaded list is replaced, not edited, so that saved can put it back unchanged at the end.
    g_arDefaultAnnotation[0] = NSMutableArrayNew<NSDefaultAnnotation>();
    g_arDefaultAnnotation[0]->resize(kDefaultAnnotationSlots);
    (*g_arDefaultAnnotation[0])[3].strSuffix = QStringLiteral("three");
    (*g_arDefaultAnnotation[0])[7].strSuffix = QStringLiteral("seven");

    DataSet ds("CT", nullptr, 512);
    Add(ds.file, 0x0010, 0x0010, "PN", "DOE^JOHN");
    Add(ds.file, 0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0");
    for (bool oriented : {false, true})
    {
        // The first pass takes away the orientation added above, the second adds it again. Rows
        // towards the patient's left and columns towards the back put A at the top, R at the left
        // and L at the right.
        if (!oriented)
            ds.file.RemoveTag(0x0020, 0x0037);
        else
            Add(ds.file, 0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0");
        RecordingScope scope;
        auto picture = Picture(512, 512);
        NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(&ds.file, 0, picture.get(), 4);
        // Keeps the position of each text by its content. The black shadows are passed over,
        // because they carry the same text and would replace its position.
        std::map<std::u16string, GfxPointF> at;
        for (const auto& op : scope.canvas().Texts())
            if (op.color != GfxColor{0, 0, 0, 255}) at[op.text] = op.at;
        // Size: the sample's 17 x size within 102 gives 6, raised to the least readable 9; lines 10.8 high.
        const double th = 10.8, T = oriented ? th : 0, bottom = 511 - (oriented ? 2 * th : 0) + T;
        // The orientation letters take a line of their own at the top. Without them T is 0 and
        // bottom is 511; with them T is 10.8 and bottom is 511 - 21.6 + 10.8 = 500.2.
        EXPECT_DOUBLE_EQ(at[u"DOE^JOHN"].y, T) << oriented;
        EXPECT_EQ(at[u"DOE^JOHN"].x, 0);
        // Found by its beginning, as the window values after it depend on the data. The 4 is the
        // frame number passed to the drawing call.
        const auto window = std::find_if(at.begin(), at.end(),
                                         [](const auto& e) { return e.first.starts_with(u"Fr: 4, WL: "); });
        ASSERT_NE(window, at.end());
        EXPECT_NEAR(window->second.y, T + 2 * th, 1e-9);
        // The lower texts stack upwards and are cut to whole pixels. Without orientation seven
        // stands at 500 (500.2) and three at 489 (489.4); with it they stand at 489 and 478.
        EXPECT_EQ(at[u"seven"].y, std::trunc(bottom - th)) << oriented;
        EXPECT_EQ(at[u"three"].y, std::trunc(bottom - 2 * th)) << oriented;
        EXPECT_EQ(at[u"three"].x, 0);
        if (oriented)
        {
            EXPECT_EQ(at[u"A"].y, 0); // top edge: anterior
            EXPECT_EQ(at[u"R"].x, 10);
            // One letter at size 9 is 4.5 wide, so it starts at 505.5 and ends one pixel short of
            // 511.
            EXPECT_EQ(at[u"L"].x, 511 - 0.5 * 9 - 1);
        }
    }
    g_arDefaultAnnotation[0] = saved;
    nAnnotationFontFactor = factor;
}

// A picture smaller than the frame (Frames to PNG at 256 pixels of a 512-column CT) keeps its texts
// readable: none below 9 pixels, and lines that no longer fit beside the others are left out rather
// than drawn over them or past the picture's edge.
TEST(OverlayDrawing, TextsOfASmallPictureStayReadableAndApart)
{
    MacHomeScope home;
    LoadOtherOptions();
    LoadAnnotationProperties();
    LoadDefaultAnnotations();
    DataSet ds("CT", nullptr, 512);
    Add(ds.file, 0x0010, 0x0010, "PN", "DOE^JOHN");
    Add(ds.file, 0x0008, 0x103E, "LO", "CHEST WITH CONTRAST ARTERIAL PHASE");
    Add(ds.file, 0x0008, 0x0080, "LO", "SAMPLE HOSPITAL OF THE NORTHERN DISTRICT");
    Add(ds.file, 0x0018, 0x0060, "DS", "120");
    Add(ds.file, 0x0018, 0x0050, "DS", "2.5");
    Add(ds.file, 0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0");
    for (const int size : {256, 128, 64})
    {
        SCOPED_TRACE(size);
        RecordingScope scope;
        auto picture = Picture(size, size);
        NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(&ds.file, 0, picture.get(), 1);
        // The boxes of the texts accepted so far, against which the next one is compared.
        std::vector<std::array<double, 4>> boxes;
        int drawn = 0;
        for (const auto& op : scope.canvas().Texts())
        {
            if (op.color == GfxColor{0, 0, 0, 255}) continue; // the letters' shadows
            ++drawn;
            // The font height is recorded as a negative number: -9 stands for letters of 9 pixels.
            const double h = -op.font.height;
            EXPECT_GE(h, 9) << std::string(op.text.begin(), op.text.end());
            // Must use the factors that RecordingScope gives its measurer. Eight characters at
            // size 9 make a box of 36 x 10.8.
            const double w = 0.5 * h * double(op.text.size()), lh = 1.2 * h;
            const std::array<double, 4> box{op.at.x, op.at.y, op.at.x + w, op.at.y + lh};
            EXPECT_GE(box[0], -0.5);
            EXPECT_GE(box[1], -0.5);
            EXPECT_LE(box[2], size + 1.5) << std::string(op.text.begin(), op.text.end());
            EXPECT_LE(box[3], size + 1.5) << std::string(op.text.begin(), op.text.end());
            // Two boxes overlap when they do so in both directions. The strict comparisons allow
            // boxes that merely touch, as stacked lines do.
            for (const auto& o : boxes)
                EXPECT_FALSE(box[0] < o[2] && o[0] < box[2] && box[1] < o[3] && o[1] < box[3])
                    << std::string(op.text.begin(), op.text.end()) << " covers another text";
            boxes.push_back(box);
        }
        // The patient's line stays where anything fits.
        if (size >= 128)
        {
            // Not asked at 64 pixels, where leaving out every text is acceptable.
            EXPECT_GT(drawn, 0);
        }
    }
}

// No recording scope here: the drawing goes through the real painter into the picture, which the
// other tests do not show.
TEST(OverlayDrawing, TextsAndRulersReachThePixels)
{
    MacHomeScope home;
    LoadOtherOptions();
    LoadAnnotationProperties();
    LoadDefaultAnnotations();
    DataSet ds("CT", "0.5\\0.5", 256);
    Add(ds.file, 0x0010, 0x0010, "PN", "DOE^JOHN");
    auto picture = Picture(256, 256);
    NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(&ds.file, 0, picture.get(), 1);
    NSUtilities::drawRulers_OfFrame_OnImage(&ds.file, 0, picture.get());
    const QImage& pixels = picture->CGImage();
    int inText = 0, inRuler = 0;
    // Looks at the top left, where the patient's name stands on the first line.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 120; ++x)
            inText += pixels.pixel(x, y) != qRgb(0, 0, 0);
    // The horizontal ruler lies on the bottom row. Strong red with little green picks its pixels
    // and passes over white or grey ones.
    for (int x = 0; x < 256; ++x)
        inRuler += qRed(pixels.pixel(x, 255)) > 100 && qGreen(pixels.pixel(x, 255)) < 60;
    // Lower limits and not exact counts, because the letters' pixels depend on the font in use.
    EXPECT_GT(inText, 20);
    EXPECT_GT(inRuler, 80);
}
