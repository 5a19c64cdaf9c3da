// The usual overlay of a medical picture drawn into its pixels by NSUtilities: orientation letters,
// patient, series and window lines, the modality's corner texts, and two centimetre rulers.
#include "NSUtilities.h"

#include "CDicomFile.h"
#include "ICanvas.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "PixelShape.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace
{
// Draws two overlays straight into a picture's pixels: the annotation texts and a pair of
// centimetre rulers. Both entry points first ask Drawable, then hold a Focus for as long as they
// draw, since its canvas is what TextPainter and the line calls write to. The annotation texts are
// placed in order of priority, and each must claim its box from the painter before it is drawn, so
// earlier texts win the room on a small picture. The rulers take the largest whole number of
// centimetres that fits and draw their texts without claiming.
GfxColor ToGfx(const NSColor& c)
{
    // Components must lie in 0 to 1, as the cast to a byte does not clamp; 0.25 gives 63.75 and is
    // rounded to 64.
    const auto byte = [](double v) { return uint8_t(std::lround(v * 255)); };
    return {byte(c.redComponent()), byte(c.greenComponent()), byte(c.blueComponent()),
            byte(c.alphaComponent())};
}

// A point size drawn into a picture is that many pixels: the em height in pixels.
GfxFont ToGfx(const NSFont& font)
{
    GfxFont f;
    f.face = font.familyName().toStdU16String();
    // The minus sign marks the number as an em height. A size that rounds to 0 still gives -1.
    f.height = -std::max(1, int(std::lround(font.pointSize())));
    return f;
}

// The focus on the picture, flipped, released whichever way the drawing ends.
class Focus
{
  public:
    explicit Focus(NSImage* image) : m_image(image), m_canvas(image ? image->lockFocusFlipped(true) : nullptr)
    {
    }
    ~Focus()
    {
        // A null canvas covers both a null image and a focus that was not granted; neither has
        // anything to unlock.
        if (m_canvas) m_image->unlockFocus();
    }
    ICanvas* canvas() const { return m_canvas; }

  private:
    NSImage* m_image;
    ICanvas* m_canvas;
};

// The checks both drawings share: a file whose modality's annotations are shown, and a picture.
bool Drawable(CDicomFile* file, NSImage* image)
{
    if (!file || !image || !image->isValid()) return false;
    if (file->IsUSModality() && !GetShowAnnotationsInUS()) return false;
    if (file->IsOTModality() && !GetShowAnnotationsInOT()) return false;
    return true;
}

// The smallest text a picture gets, in its own pixels: below it the texts cannot be read.
constexpr long kLeastPicturePoints = 9;

// Measures with the NSFont and draws with the GfxFont made from it, so both must stem from the
// same font. It keeps only a reference to the canvas and must not outlive the Focus that supplied
// it.
class TextPainter
{
  public:
    // The default bounds are so large that they stand for no limit; they matter to claim alone.
    TextPainter(ICanvas& canvas, const NSFont& font, double width = 1e9, double height = 1e9)
        : m_canvas(canvas), m_font(font), m_gfx(ToGfx(font)), m_width(width), m_height(height)
    {
    }
    NSSize measure(const NSString& text) const { return NSStringDrawing::sizeWithFont(text, m_font); }
    void draw(const NSString& text, double x, double y, GfxColor colour)
    {
        m_canvas.DrawTextAt(text.toStdU16String(), GfxPointF{x, y}, m_gfx, colour, 0);
    }
    // Takes the text's box when it lies inside the picture and covers none taken before: texts raised to
    // a readable size on a small picture lose the lines that no longer fit beside the others.
    bool claim(const NSString& text, double x, double y)
    {
        const NSSize s = measure(text);
        const double r = x + s.width(), b = y + s.height();
        // The slack lets a text stick out slightly, as rounding may cause: on a picture 512 wide a
        // box may end at 513.5 but not beyond.
        if (x < -0.5 || y < -0.5 || r > m_width + 1.5 || b > m_height + 1.5) return false;
        // The comparisons are strict, so boxes that merely touch do not collide: a line from 0 to
        // 12 leaves room for one starting at 12.
        for (const auto& [l, t, rr, bb] : m_taken)
            if (x < rr && l < r && y < bb && t < b) return false;
        // Only an accepted box is recorded; a refused text blocks nothing that comes after it.
        m_taken.push_back({x, y, r, b});
        return true;
    }

  private:
    ICanvas& m_canvas;
    NSFont m_font;
    GfxFont m_gfx;
    double m_width, m_height;
    std::vector<std::array<double, 4>> m_taken;
};
} // namespace

// A frame of ULONG_MAX means no particular frame: the frame and window line is left out and the
// font size is asked for with -1. A null patientText or window falls back to the file's own
// values, whereas a patientText that is empty suppresses its line.
void NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(CDicomFile* file, unsigned long frame,
                                                                     NSImage* image,
                                                                     unsigned long frameNumber,
                                                                     const NSString* patientText,
                                                                     const std::array<int, 2>* window)
{
    if (!Drawable(file, image) || file->m_nColumns <= 0) return;
    const int w = image->CGImage().width(), h = image->CGImage().height();
    const long fitted = getFontSize_Frame_tileWidth(file, frame == ULONG_MAX ? -1 : long(frame), 0);
    if (fitted <= 0) return;
    // The fitted size counts in the file's columns and is scaled to the picture's width: 12 for
    // 512 columns becomes 24 on a picture 1024 wide, while at 256 it would be 6 and is raised to
    // 9.
    const long size = std::max(fitted * w / file->m_nColumns, kLeastPicturePoints);
    Focus focus(image);
    if (!focus.canvas()) return;
    TextPainter painter(*focus.canvas(), NSFont::fontWithName_size(GetAnnotationFontName(), double(size)), w,
                        h);
    const GfxColor colour = ToGfx(colorAnnotation);
    const GfxColor shadow = ToGfx(NSColor::blackColor());
    const double left = 0, top = 0, W = w - 1, H = h - 1;
    // T is where the text columns start and Hc the height left to them; the letters below change
    // both. With H = 511 and letters 12 high at top and bottom, T becomes 12 and Hc 487.
    double T = top, Hc = H;

    CStringA labels[4];
    if (file->GetImageOrientation(frame, labels))
    {
        // An empty letter returns before place runs and so reserves no height. A letter that fails
        // its claim has already moved T and Hc, because place runs first. The shadow goes down
        // before the colour, which must lie on top.
        const auto label = [&](int k, auto place)
        {
            const NSString text = QString::fromLatin1(labels[k].GetString());
            if (text.isEmpty()) return;
            const NSSize s = painter.measure(text);
            const auto [x, y] = place(s.width(), s.height());
            if (!painter.claim(text, x, y)) return;
            painter.draw(text, x + 1, y + 1, shadow);
            painter.draw(text, x, y, colour);
        };
        label(2,
              [&](double tw, double th)
              {
                  const std::pair<double, double> at{left + (W - tw) / 2, top};
                  T += th;
                  Hc -= th;
                  return at;
              });
        label(0, [&](double, double th) { return std::pair<double, double>{left + 10, top + (H - th) / 2}; });
        label(3,
              [&](double tw, double th)
              {
                  const std::pair<double, double> at{left + (W - tw) / 2, top + H - th - 10};
                  Hc -= th;
                  return at;
              });
        label(1,
              [&](double tw, double th) {
                  return std::pair<double, double>{left + W - tw - 1, top + (H - th) / 2};
              });
    }

    const NSString lines[3] = {patientText ? *patientText : patientLine(file), seriesLine(file),
                               frame == ULONG_MAX ? NSString()
                                                  : QString::asprintf("Fr: %lu, WL: %d, WW: %d", frameNumber,
                                                                      window ? (*window)[0] : file->GetWindowCenter(frame),
                                                                      window ? (*window)[1] : file->GetWindowWidth(frame))
                                                        .trimmed()};
    for (int k = 0; k < 3; ++k)
        if (!lines[k].isEmpty())
        {
            // Each line keeps its slot: when the second is empty, the third still stands two line
            // heights below T.
            const double y = T + k * painter.measure(lines[k]).height();
            if (painter.claim(lines[k], left, y)) painter.draw(lines[k], left, y, colour);
        }

    const auto corner = defaultAnnotationTexts(file, frame);
    double y = T;
    // The top right column closes up instead: an empty text takes no height, though one that is
    // refused still does.
    for (int k : {0, 1, 2})
    {
        if (corner[k].isEmpty()) continue;
        const NSSize s = painter.measure(corner[k]);
        const double x = std::trunc(left + W - s.width());
        if (painter.claim(corner[k], x, std::trunc(y))) painter.draw(corner[k], x, std::trunc(y), colour);
        y += s.height();
    }
    // The top letter's height cancels out here: 12 + 487 gives 499, which is H less the bottom
    // letter's height alone.
    const double bottom = T + Hc;
    // Stacks from the bottom, so the first index listed becomes the lowest line. The indices are
    // passed in falling order to read in rising order downwards, and when room runs out the lower
    // lines have claimed theirs first.
    const auto upwards = [&](std::initializer_list<int> order, bool right)
    {
        double at = bottom;
        for (int k : order)
        {
            if (corner[k].isEmpty()) continue;
            const NSSize s = painter.measure(corner[k]);
            at -= s.height();
            const double x = std::trunc(right ? left + W - s.width() : left);
            if (painter.claim(corner[k], x, std::trunc(at)))
                painter.draw(corner[k], x, std::trunc(at), colour);
        }
    };
    upwards({7, 6, 5, 4, 3}, false);
    upwards({12, 11, 10, 9, 8}, true);
}

void NSUtilities::drawRulers_OfFrame_OnImage(CDicomFile* file, unsigned long frame, NSImage* image)
{
    if (!Drawable(file, image)) return;
    double sx = 0, sy = 0;
    if (!file->GetPixelSpacing(frame, sx, sy)) return;
    // Pixels shown square measure the smaller spacing both ways.
    if (file->m_dSpacingRatio != 0) sx = sy = PixelShape::ShownPixelSize(sy, sx);
    // Written as a negated comparison so that a spacing that is not a number is turned away as
    // well as zero and negative ones.
    if (!(sx > 0) || !(sy > 0)) return;
    const int left = 0, top = 0, W = image->CGImage().width() - 1, H = image->CGImage().height() - 1;
    int n = 10, px = 0, py = 0;
    // Looks for the longest ruler, from 10 cm down, that fits half the picture both ways. At 0.5
    // mm a pixel on a picture 256 square, the half is 127: 7 cm needs 140 pixels, 6 cm needs 120
    // and is taken.
    for (; n >= 1; --n)
    {
        px = int(10.0 * n / sx);
        py = int(10.0 * n / sy);
        if (px <= W / 2 && py <= H / 2) break;
    }
    // Covers n = 0, where no length fitted, and n = 1, so the shortest ruler drawn is 2 cm.
    if (n <= 1) return;

    Focus focus(image);
    ICanvas* canvas = focus.canvas();
    if (!canvas) return;
    const double y0 = top + (H - py) / 2, y1 = y0 + py;
    const double x0 = left + (W - px) / 2, x1 = x0 + px, base = top + H;
    const GfxColor darkRed = ToGfx(NSColor::colorWithCalibratedRed_green_blue_alpha(0.25, 0, 0, 1));
    const GfxColor red = ToGfx(NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0, 0, 1));
    // All dark lines are drawn before any red one; the narrower red then leaves a dark edge of 0.5
    // on either side, and no dark tick crosses a red axis.
    for (const auto& [colour, width] : {std::pair{darkRed, 2.4}, std::pair{red, 1.4}})
    {
        canvas->DrawLine({double(left), y0}, {double(left), y1}, colour, width);
        canvas->DrawLine({x0, base}, {x1, base}, colour, width);
        // Both ends get a tick, so 6 cm has 7 of them, 20 pixels apart when the ruler is 120 long.
        for (int i = 0; i <= n; ++i)
        {
            const double yi = y0 + i * (y1 - y0) / n, xi = x0 + i * (x1 - x0) / n;
            canvas->DrawLine({double(left), yi}, {double(left + 8), yi}, colour, width);
            canvas->DrawLine({xi, base - 8}, {xi, base}, colour, width);
        }
    }

    TextPainter painter(*canvas, NSFont::fontWithName_size(QStringLiteral("Geneva"), 10));
    const GfxColor black = ToGfx(NSColor::blackColor());
    const NSString count = QString::number(n), cm = QStringLiteral("cm"),
                   length = QStringLiteral("%1 cm").arg(n);
    const double th = painter.measure(cm).height();
    painter.draw(count, left + 1, y1 + 4, black);
    painter.draw(count, left, y1 + 4, red);
    painter.draw(cm, left + 1, y1 + 1 + th, black);
    painter.draw(cm, left, y1 + th, red);
    painter.draw(length, x1 + 5, base - th + 2, black);
    painter.draw(length, x1 + 4, base - th + 2, red);
}
