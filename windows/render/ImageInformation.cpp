/*
 * Turns a frame's text model into placed texts and draws them on a canvas, along one path for
 * bitmaps and one for the screen. Both check that the texts are to be shown, fit a font size to
 * sample lines, build the model, lay it out through a measuring callback in the font that is then
 * drawn, and paint the result. The bitmap path measures each text unwrapped and drops texts that
 * overlap; the screen path measures them wrapped to the tile's width and draws every placed text.
 * Nothing is kept between calls, since the options are read afresh each time.
 */
#include "ImageInformation.h"

#include "CDicomHeader.h"
#include "CTile.h"
#include "FontFitting.h"
#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "OverlayTextModel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Measures through a canvas, whose own measurer is the one its texts are drawn with.
class CanvasMeasurer : public ITextMeasurer
{
  public:
    explicit CanvasMeasurer(ICanvas& canvas) : m_canvas(canvas) {}
    CSize MeasureText(std::u16string_view text, const GfxFont& font) override
    {
        return m_canvas.MeasureText(text, font);
    }

  private:
    // Held by reference, so the measurer must not outlive the canvas; the drawing functions keep
    // it as a local.
    ICanvas& m_canvas;
};

// The annotation style of the options at a size; the screen leaves underlining out.
GfxFont InformationFont(int px, bool underline)
{
    FontFitStyle style = GetFontFitOptions().annotation;
    // Underlining needs both the option and the caller's consent; the options themselves stay
    // unchanged because style is a copy.
    style.underline = style.underline && underline;
    return FontFitFont(style, px);
}

void DrawLaidOut(ICanvas& canvas, const std::vector<PlacedOverlayText>& texts, const GfxFont& font,
                 GfxColor color, const GfxColor* shadow)
{
    for (const PlacedOverlayText& t : texts)
    {
        const GfxPointF at{static_cast<double>(t.at.x), static_cast<double>(t.at.y)};
        // The shadow goes first so that the text lies on top of it. A null shadow draws the text
        // alone.
        if (shadow) canvas.DrawTextAt(t.text, {at.x + 1, at.y + 1}, font, *shadow, 0);
        canvas.DrawTextAt(t.text, at, font, color, 0);
    }
}

// Lines of the text as a layout of that width breaks them: at blanks where a line would grow wider,
// inside a word only when the word alone is wider.
std::vector<std::u16string_view> WrapLines(ITextMeasurer& measurer, std::u16string_view text,
                                           const GfxFont& font, int width)
{
    // The lines are views into the caller's text and are valid only as long as that text is.
    // Blanks at a break belong to no line, so joining the lines does not give the text back.
    std::vector<std::u16string_view> lines;
    auto fits = [&](std::u16string_view s) { return measurer.MeasureText(s, font).cx <= width; };
    while (!text.empty())
    {
        if (fits(text))
        {
            lines.push_back(text);
            break;
        }
        // The longest prefix that fits, preferring one that ends before a blank.
        size_t good = 0;
        // Binary search, which relies on a longer prefix never being narrower. Starting at 1 keeps
        // mid at least 1, so hi = mid - 1 cannot wrap below zero.
        size_t lo = 1, hi = text.size();
        while (lo <= hi)
        {
            const size_t mid = (lo + hi) / 2;
            if (fits(text.substr(0, mid)))
                good = mid, lo = mid + 1;
            else
                hi = mid - 1;
        }
        size_t cut = std::max<size_t>(good, 1); // at least one character per line
        // Looks one character past the cut, so a word that ends exactly at the limit stays whole.
        // With one unit per character and width 4, "AB CDE" has good = 4, finds the blank at 2 and
        // gives "AB", then "CDE". A blank at 0 is ignored, because a cut of 0 would remove nothing
        // and the loop would not end.
        const size_t blank = text.substr(0, cut + 1).find_last_of(u' ');
        if (blank != std::u16string_view::npos && blank > 0 && cut < text.size()) cut = blank;
        lines.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == u' ')
            text.remove_prefix(1);
    }
    return lines;
}
// The texts in layout order, less each one that would cover one kept before it. The fitted size keeps
// the corners apart; a picture whose texts were raised to a readable size loses the lines that no
// longer fit beside the others rather than showing them over each other.
std::vector<PlacedOverlayText> WithoutOverlaps(std::vector<PlacedOverlayText> texts,
                                               const std::vector<CRect>& avoid = {})
{
    std::vector<PlacedOverlayText> kept;
    kept.reserve(texts.size());
    const auto box = [](const PlacedOverlayText& t)
    { return CRect(t.at.x, t.at.y, t.at.x + t.size.cx, t.at.y + t.size.cy); };
    // Strict comparisons let boxes share an edge: one from 0 to 10 and one from 10 to 20 do not
    // meet, so stacked lines all stay.
    const auto meet = [](const CRect& r, const CRect& o)
    { return r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom; };
    for (PlacedOverlayText& t : texts)
    {
        const CRect r = box(t);
        // Only texts already kept are compared, so a dropped text does not push out a later one.
        // The order of the input is thus the order of priority.
        const bool covers =
            std::any_of(kept.begin(), kept.end(),
                        [&](const PlacedOverlayText& k) { return meet(r, box(k)); }) ||
            std::any_of(avoid.begin(), avoid.end(), [&](const CRect& o) { return meet(r, o); });
        if (!covers) kept.push_back(std::move(t));
    }
    return kept;
}
} // namespace

// The order of the output matters to WithoutOverlaps, which favours earlier texts: the labels, the
// patient, series and frame lines, then the stacks at bottom left, bottom right and top right.
// Each entry holds its own copy of the text, so the result does not depend on the model's
// lifetime.
std::vector<PlacedOverlayText> LayoutImageInformation(const OverlayTextModel& model, const CRect& area,
                                                      OverlayTarget target, const OverlayMeasure& measure)
{
    const bool bitmap = target == OverlayTarget::Bitmap;
    const int L = area.left, T = area.top, W = area.Width(), H = area.Height();
    std::vector<PlacedOverlayText> out;
    auto place = [&](const std::u16string& text, int x, int y, CSize size) {
        out.push_back({text, {x, y}, size});
    };

    // Where the texts at the top begin; moves down one line when there is a top label, so that
    // they start below it.
    int top = T;
    if (model.hasLabels)
    {
        const int lineHeight = measure(u"W").cy;
        using M = OverlayTextModel;
        if (const auto& s = model.labels[M::TopLabel]; !s.empty())
        {
            const CSize z = measure(s);
            // Centred by the measured width: in an area 500 wide a label of 20 starts at L + 240.
            place(s, L + (W - z.cx) / 2, T, z);
        }
        if (const auto& s = model.labels[M::LeftLabel]; !s.empty())
        {
            const CSize z = measure(s);
            place(s, L + 8, T + (H - z.cy) / 2, z);
        }
        if (const auto& s = model.labels[M::BottomLabel]; !s.empty())
        {
            const CSize z = measure(s);
            place(s, L + (W - z.cx) / 2, T + H - z.cy - (bitmap ? 9 : 8), z);
        }
        if (const auto& s = model.labels[M::RightLabel]; !s.empty())
        {
            const CSize z = measure(s);
            place(s, L + W - z.cx - (bitmap ? 1 : 0), T + (H - z.cy) / 2, z);
        }
        if (!model.labels[M::TopLabel].empty()) top = T + lineHeight;
    }

    // Fixed rows: an empty line leaves its row empty.
    if (!model.patientLine.empty()) place(model.patientLine, L, top, measure(model.patientLine));
    if (!model.seriesLine.empty())
    {
        const CSize z = measure(model.seriesLine);
        // The row offset is the line's own measured height, not that of the line above, so an
        // empty patient line does not pull this one up. With heights of 14 the series line is at
        // top + 14 and the frame line at top + 28.
        place(model.seriesLine, L, top + z.cy, z);
    }
    // Without a frame only the labels, the patient line and the series line are placed.
    if (!model.hasFrame) return out;
    if (!model.frameLine.empty())
    {
        const CSize z = measure(model.frameLine);
        place(model.frameLine, L, top + 2 * z.cy, z);
    }

    // Corner stacks: empty lines take no room.
    int y = T + H;
    for (int i = 7; i >= 3; --i)
        if (const auto& s = model.lines[i]; !s.empty())
        {
            const CSize z = measure(s);
            y -= z.cy;
            place(s, L, y, z);
        }
    y = T + H;
    // The same upward stack at the right edge, with the zoom line lowest; each text is
    // right-aligned by its own width.
    for (int i = OverlayTextModel::kZoomLine; i >= 8; --i)
        if (const auto& s = model.lines[i]; !s.empty())
        {
            const CSize z = measure(s);
            y -= z.cy;
            place(s, L + W - z.cx, y, z);
        }
    y = top;
    // This stack grows downwards, so y moves on after placing. It starts at top and therefore
    // clears the top label's row.
    for (int i = 0; i <= 2; ++i)
        if (const auto& s = model.lines[i]; !s.empty())
        {
            const CSize z = measure(s);
            place(s, L + W - z.cx, y, z);
            y += z.cy;
        }
    return out;
}

void DrawImageInformation(ICanvas& canvas, int frame, CDicomHeader* header, int windowCentre, int windowWidth,
                          int left, int top, int width, int height, double zoom, double scale, bool shadow,
                          const std::vector<CRect>& avoid)
{
    if (!OverlayTextModel::IsShown(header)) return;
    CanvasMeasurer measurer(canvas);
    const int px = GetOverlayFontSize(measurer, header, frame);
    if (px < 1) return;
    // The fitted size refers to the image's own columns; scale carries it over to the canvas,
    // rounded to nearest. A size of 15 at scale 1.5 gives 23, and a size of 1 at scale 0.4 gives
    // 0.
    const int size = static_cast<int>(px * scale + 0.5);
    if (size < 1) return; // a font of no size draws nothing
    const GfxFont font = InformationFont(size, true);
    const OverlayTextModel model = OverlayTextModel::Build(header, frame, windowCentre, windowWidth, zoom);
    const auto texts = WithoutOverlaps(
        LayoutImageInformation(model, CRect(left, top, left + width, top + height), OverlayTarget::Bitmap,
                               [&](std::u16string_view s) { return canvas.MeasureText(s, font); }),
        avoid);
    const GfxColor color = GfxColor::FromColorRef(GetOverlayTextOptions().textColor);
    // Integer halves, rounded down: 255 becomes 127 and 153 becomes 76.
    const GfxColor halved{static_cast<uint8_t>(color.r / 2), static_cast<uint8_t>(color.g / 2),
                          static_cast<uint8_t>(color.b / 2), 255};
    DrawLaidOut(canvas, texts, font, color, shadow ? &halved : nullptr);
}

void DrawImageInformationD2D(ICanvas& canvas, const CTile& tile, int frame, CDicomHeader* header,
                             int windowCentre, int windowWidth, int left, int top, int width, int height,
                             double zoom, double scale, int fontIncrement)
{
    if (!OverlayTextModel::IsShown(header)) return;
    CanvasMeasurer measurer(canvas);
    const CRect tileRect = tile.GetTileRect();
    const int fitted = GetOverlayFontSizeD2D(measurer, tileRect, header, frame, scale);
    if (fitted < 1) return;
    // A negative increment from the profile could leave no size at all; the smallest font still shows.
    const GfxFont font = InformationFont(std::max(1, fitted + fontIncrement), false);
    const OverlayTextModel model = OverlayTextModel::Build(header, frame, windowCentre, windowWidth, zoom);
    // Measured in the final font, increment included, so right-aligned and stacked texts match the
    // size they are drawn at.
    const auto texts = LayoutImageInformation(
        model, CRect(left, top, left + width, top + height), OverlayTarget::Screen,
        [&](std::u16string_view s) { return MeasureTextD2D(measurer, tileRect, s, font); });
    DrawLaidOut(canvas, texts, font, kScreenInformationColor, &kScreenInformationShadow);
}

int GetOverlayFontSize(ITextMeasurer& measurer, CDicomHeader* header, int frame)
{
    if (!header) return 0;
    const int columns = header->m_nColumns;
    if (columns == 0) return 12;
    // A limit in pixels, rounded down: 512 columns give 168.
    const int limit = columns * 33 / 100;
    std::vector<std::u16string> lines;
    OverlayTextModel::GetOverlaySampleLines(header, frame, lines);
    const FontFitStyle style = GetFontFitOptions().annotation;
    // Counting down makes the first size that fits the largest one. Size 2 is the last one
    // measured; 1 is returned without a test, so lines may still be wider than the limit there.
    for (int size = 48; size > 1; --size)
    {
        const GfxFont font = FontFitFont(style, size);
        if (std::all_of(lines.begin(), lines.end(),
                        [&](const std::u16string& l) { return measurer.MeasureText(l, font).cx <= limit; }))
            return size;
    }
    return 1;
}

int GetOverlayFontSizeD2D(ITextMeasurer& measurer, const CRect& tileRect, CDicomHeader* header, int frame,
                          double scale)
{
    if (!header) return 0;
    if (tileRect.Width() == 0 || tileRect.Height() == 0) return 12;
    const int factor = GetFontFitOptions().annotation.factor;
    // The scaled side is cut to a whole number before the division. A tile of 800 x 600 at scale 1
    // with a factor of 20 gives 160 and 120, so the limit is 120.
    const int limit = std::min(static_cast<int>(tileRect.Width() * scale * factor) / 100,
                               static_cast<int>(tileRect.Height() * scale * factor) / 100);
    std::vector<std::u16string> lines;
    OverlayTextModel::GetOverlaySampleLines(header, frame, lines);
    // Needs at least one sample line, as front() of an empty vector is undefined. Longest means
    // most UTF-16 units, not widest in pixels, and the first of equally long lines is taken.
    const std::u16string* longest = &lines.front();
    for (const std::u16string& l : lines)
        if (l.size() > longest->size()) longest = &l;
    for (int size = 4; size <= 17; ++size)
    {
        // The fitting measures a fixed face and weight; of the annotation style only the factor
        // plays a part here.
        GfxFont font;
        font.face = u"Arial";
        font.height = -size;
        font.weight = 600;
        // Stops at the first size that reaches the limit, so the line may be somewhat wider than
        // the limit at the size returned.
        if (MeasureTextD2D(measurer, tileRect, *longest, font).cx >= limit) return size;
    }
    return 18;
}

CSize MeasureTextD2D(ITextMeasurer& measurer, const CRect& rect, std::u16string_view text,
                     const GfxFont& font)
{
    const int width = rect.Width();
    if (width <= 0 || rect.Height() <= 0) return CSize(1, 1);
    // An empty text yields no lines below, which would give no height; here it keeps the height of
    // one line.
    if (text.empty()) return CSize(0, measurer.MeasureText(u"", font).cy);
    CSize out(0, 0);
    for (std::u16string_view line : WrapLines(measurer, text, font, width))
    {
        // Trailing blanks do not count towards a line's width.
        while (!line.empty() && line.back() == u' ')
            line.remove_suffix(1);
        const CSize z = measurer.MeasureText(line, font);
        // Lines of 40 x 14 and 25 x 14 give 40 x 28.
        out.cx = std::max(out.cx, z.cx);
        out.cy += z.cy;
    }
    return out;
}
