/*
 * Draws a frame's stored markings in the pixel grid of its shown image. Each burner of a frame's
 * items first builds a FrameItems, which looks up the frame, its image and its pixel shape and
 * tests false when a needed part is missing. It then maps stored points with Shown and draws the
 * dark copy of a shape before the coloured one, so that the colour stays on top. Texts, arrows,
 * distances and angles carry their own colour, while ROIs, Cobb angles and polylines take theirs
 * from the global burn options. The burners share nothing but the canvas, whose smoothing setting
 * outlasts a call.
 */
#include "BitmapAnnotations.h"
#include "SamePoint.h"

#include "BurnStyle.h"
#include "CAnnotation.h"
#include "CCobbAngle.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CPolyline.h"
#include "CRoi.h"
#include "ClipLineToRect.h"
#include "DicomUnicode.h"
#include "DistanceLabels.h"
#include "FontFitting.h"
#include "ICanvas.h"
#include "MCImage.h"
#include "PixelShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr double kRadian = 0.017453277777777776;

// Cuts towards zero, so callers that want the nearest pixel add 0.5 first: 7.6 + 0.5 = 8.1 gives
// 8.
int Trunc(double v)
{
    return static_cast<int>(v);
}

// Holds up to 255 characters; snprintf cuts off the rest and still ends the string. Each char is
// widened on its own, which suits ASCII only, so the degree and square signs are appended by the
// callers as UTF-16.
template <typename... Args> std::u16string Format(const char* format, Args... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

GfxPointF F(CPoint p)
{
    return GfxPointF{double(p.x), double(p.y)};
}

CPoint Moved(CPoint p, int d = 1)
{
    return CPoint(p.x + d, p.y + d);
}

// The ellipse inside the box (x, y, w, h), filled.
void FillBox(ICanvas& canvas, double x, double y, double w, double h, GfxColor color)
{
    // The centre is kept in doubles because an odd size puts it between pixels: x = 10 and w = 5
    // give 12.5.
    canvas.FillEllipse(GfxPointF{x + w / 2, y + h / 2}, w / 2, h / 2, color);
}

// The dots of angles, Cobb angles and polylines, 6 pixels across.
void Dot(ICanvas& canvas, CPoint p, GfxColor color, bool shadow)
{
    // The shadow box starts at -2 where the dot starts at -3, which puts it one pixel right and
    // down; it goes first so that the dot covers it.
    if (shadow) FillBox(canvas, p.x - 2, p.y - 2, 6, 6, BurnStyle::Shadow(color));
    FillBox(canvas, p.x - 3, p.y - 3, 6, 6, color);
}

GfxColor AnnotationColor(const CAnnotation& annotation)
{
    // The alpha is set to 255 whatever the fourth byte of the stored colour holds.
    const _MRGBQUAD c = annotation.GetColor();
    return GfxColor{c.rgbRed, c.rgbGreen, c.rgbBlue, 255};
}

// What every burner needs of frame n: the frame, its shown image and the shape that maps stored points
// onto that image.
struct FrameItems
{
    CDicomFrame* frame = nullptr;
    MCImage* image = nullptr;
    PixelShape shape;

    // The frame pointer is set only after the image check, as operator bool tests nothing else. An
    // early return can leave image set while frame is null, so test the object before using its
    // members. Without needImage the image stays null and the sizes read 0.
    FrameItems(CDicomSeries* series, unsigned long n, bool needImage)
    {
        if (!series) return;
        CDicomFrame* f = series->GetFrame(n);
        if (!f) return;
        if (needImage)
        {
            image = f->GetImage();
            if (!image || !image->GetImage()) return;
        }
        frame = f;
        if (CDicomFile* file = f->GetDicomFile()) shape = PixelShape::Of(*file);
    }
    explicit operator bool() const { return frame != nullptr; }
    CPoint Shown(CPoint p) const
    {
        // ToDisplayed changes its arguments in place, so it works on copies of the coordinates.
        int x = p.x, y = p.y;
        shape.ToDisplayed(x, y);
        return CPoint(x, y);
    }
    int ImageWidth() const { return image ? static_cast<int>(image->GetWidth()) : 0; }
    int ImageHeight() const { return image ? static_cast<int>(image->GetHeight()) : 0; }
    // The label size of measurements, fitted to the width of the shown image.
    int LabelPixels() const { return GetMeasurementFontSize(ImageWidth()); }
};

// The data set whose character set decodes annotation texts: the active frame's file, else the first.
CDicomFile* TextDataSet(CDicomSeries& series)
{
    CDicomFrame* active = series.GetFrame();
    if (active && active->GetDicomFile()) return active->GetDicomFile();
    return series.GetDicomFile(0ul);
}

std::u16string AnnotationText(CDicomSeries& series, const char* text)
{
    // A null text becomes an empty string, and without any file the text is converted with an
    // empty character set name.
    CDicomFile* file = TextDataSet(series);
    const CString unicode =
        DicomStringToUnicode(CStringA(text ? text : ""), file ? file->GetCodePageString() : CStringA());
    return std::u16string(unicode.GetString(), static_cast<size_t>(unicode.GetLength()));
}

GfxFont AnnotationFont(ICanvas& canvas, const CAnnotation& annotation, double px)
{
    // A null or empty face name falls back to Verdana.
    const char* face = annotation.GetFontName();
    const CString name(face && *face ? face : "Verdana");
    return BurnStyle::Font(canvas, name.str(), px, annotation.GetFontWeight(), annotation.GetItalics(),
                           annotation.GetUnderline());
}

GfxFont MeasurementFont(ICanvas& canvas, double px)
{
    const FontFitStyle style = GetFontFitOptions().measurement;
    return BurnStyle::Font(canvas, style.face.empty() ? u"Verdana" : style.face, px, style.weight,
                           style.italic, style.underline);
}

// Text turned clockwise by angle degrees about its origin o, drawn at (x, y) of the turned frame.
void TurnedText(ICanvas& canvas, const std::u16string& text, CPoint o, double x, double y, double angle,
                const GfxFont& font, GfxColor color)
{
    // Only the origin is turned here; DrawTextAt turns the letters by the same angle. With y
    // pointing down this is a clockwise turn: at 90 degrees the point (0, 10) lands 10 pixels to
    // the left of o.
    const double a = angle * kRadian, c = std::cos(a), s = std::sin(a);
    canvas.DrawTextAt(text, GfxPointF{o.x + x * c - y * s, o.y + x * s + y * c}, font, color, angle);
}

// Visits in index order, so later annotations are drawn over earlier ones; null slots are passed
// over.
template <typename Visit> void ForEachAnnotation(CDicomFrame& frame, _MANNOTATION::TYPE type, Visit visit)
{
    for (unsigned long i = 0; i < frame.GetAnnotationCount(); ++i)
        if (CAnnotation* a = frame.GetAnnotation(i); a && a->GetType() == type) visit(*a);
}
} // namespace

void BurnTextAnnotations(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow)
{
    const FrameItems items(series, n, true);
    if (!items) return;
    canvas.SetSmoothing(true);
    ForEachAnnotation(*items.frame, _MANNOTATION::TEXT,
                      [&](CAnnotation& a)
                      {
                          if (!a.GetText() || !*a.GetText()) return;
                          // The stored size counts pixels of the image, as on screen at zoom 1.
                          const GfxFont font = AnnotationFont(canvas, a, a.GetFontSize());
                          const CPoint at = items.Shown(CPoint(a.GetOffsetX(), a.GetOffsetY()));
                          // Lines of the text one under the other, as the point drawing lays them out.
                          const std::u16string text = AnnotationText(*series, a.GetText());
                          int y = at.y;
                          size_t begin = 0;
                          // The test includes text.size(), so a text ending in a line feed yields
                          // one last empty line. After the final line begin becomes size + 1,
                          // which ends the loop.
                          while (begin <= text.size())
                          {
                              size_t end = text.find(u'\n', begin);
                              if (end == std::u16string::npos) end = text.size();
                              std::u16string line = text.substr(begin, end - begin);
                              // Texts with CR LF line ends would otherwise hand the carriage
                              // return to the canvas.
                              if (!line.empty() && line.back() == u'\r') line.pop_back();
                              BurnStyle::Text(canvas, line, GfxPointF{double(at.x), double(y)}, font,
                                              AnnotationColor(a), shadow);
                              // An empty line is measured as a space, so that it still takes up
                              // the height of a line.
                              y += canvas.MeasureText(line.empty() ? u" " : line, font).cy;
                              begin = end + 1;
                          }
                      });
}

void BurnArrowAnnotations(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow)
{
    // No image is asked for, because arrows need only the frame's file and pixel shape; the head
    // size comes from the stored column count.
    const FrameItems items(series, n, false);
    if (!items) return;
    canvas.SetSmoothing(true);
    // Heads grow with the image: 4 pixels for every 256 columns beyond the first 256.
    int h = 4;
    if (CDicomFile* file = items.frame->GetDicomFile(); file && file->m_nColumns > 256)
        h = Trunc(file->m_nColumns * (1.0 / 256) * 4);
    // Half the width of the head's base: 512 columns give h = 8 and s = 3.67.
    const double s = h / 3.0 + 1;
    ForEachAnnotation(
        *items.frame, _MANNOTATION::ARROW,
        [&](CAnnotation& a)
        {
            const CPoint offset(a.GetOffsetX(), a.GetOffsetY());
            const CPoint a0 = a.GetPoint(0), a1 = a.GetPoint(1);
            // The points are stored relative to the offset, so it is added before the pixel shape
            // is applied; the shape may scale the axes, and the sum has to be scaled as a whole.
            const CPoint P0 = items.Shown(CPoint(a0.x + offset.x, a0.y + offset.y));
            const CPoint P1 = items.Shown(CPoint(a1.x + offset.x, a1.y + offset.y));
            // Taken between the shown points, since a pixel shape that stretches one axis changes
            // the angle.
            const double g = CAnnotation::CalculateAngle(P0, P1) * kRadian;
            // The middle of the head's base, h pixels from the tip P0 towards P1. The sine is
            // subtracted because angles count with y up while the image has y down.
            const CPoint B(Trunc(P0.x + h * std::cos(g) + 0.5), Trunc(P0.y - h * std::sin(g) + 0.5));
            // The two corners lie s pixels to either side of B, at right angles to the shaft. With
            // P0 (100, 50), P1 to its right and h = 8, B is (108, 50) and the corners are (108,
            // 46) and (108, 54).
            const std::array<CPoint, 3> head{
                P0, CPoint(Trunc(B.x - s * std::sin(g) + 0.5), Trunc(B.y - s * std::cos(g) + 0.5)),
                CPoint(Trunc(B.x + s * std::sin(g) + 0.5), Trunc(B.y + s * std::cos(g) + 0.5))};
            const GfxColor color = AnnotationColor(a);
            auto draw = [&](int d, GfxColor c)
            {
                const std::array<GfxPointF, 3> figure{F(Moved(head[0], d)), F(Moved(head[1], d)),
                                                      F(Moved(head[2], d))};
                canvas.Line(Moved(P0, d), Moved(P1, d), c, 1);
                canvas.DrawPolygon(figure, c, 1);
                canvas.FillPolygon(figure, c, GfxFillRule::Alternate);
            };
            // The whole dark figure with its end dot is finished before any colour, or the dot's
            // shadow would lie on the coloured shaft.
            if (shadow)
            {
                draw(1, BurnStyle::Shadow(color));
                FillBox(canvas, P1.x - 1, P1.y - 1, 4, 4, BurnStyle::Shadow(color));
            }
            draw(0, color);
            FillBox(canvas, P1.x - 2, P1.y - 2, 4, 4, color);
        });
}

void BurnDistanceMeasurements(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow)
{
    const FrameItems items(series, n, true);
    if (!items) return;
    const int m = items.LabelPixels();
    ForEachAnnotation(
        *items.frame, _MANNOTATION::DISTANCE,
        [&](CAnnotation& a)
        {
            const CPoint offset(a.GetOffsetX(), a.GetOffsetY());
            const CPoint p0 = a.GetPoint(0), p1 = a.GetPoint(1);
            const CPoint A = items.Shown(CPoint(p0.x + offset.x, p0.y + offset.y));
            const CPoint B = items.Shown(CPoint(p1.x + offset.x, p1.y + offset.y));
            // Face and style come from the annotation, but the size is the one fitted to the image
            // width, unlike text annotations, which use their stored size.
            const GfxFont font = AnnotationFont(canvas, a, m);
            std::u16string label1, label2;
            // Worked out from the points as stored; the offset shifts both ends alike and leaves
            // the length as it is.
            GetDistanceLabels(*series, static_cast<int>(n), a, p0, p1, false, label1, label2);
            const CSize z1 = canvas.MeasureText(label1, font), z2 = canvas.MeasureText(label2, font);
            // Both labels are measured beforehand because the places depend on their sizes. The
            // result also holds the line, in at.pieces segments, so the line must be drawn from
            // there and not from A to B.
            const DistanceLabelPlaces at = PlaceDistanceLabels(A, B, z1, z2, !label2.empty(), 0, z1.cy + 2);
            const CPoint S = at.start, E = at.end;
            const GfxColor color = AnnotationColor(a), dark = BurnStyle::Shadow(color);
            if (shadow)
                for (int i = 0; i < at.pieces; ++i)
                    canvas.Line(Moved(at.segments[i].first), Moved(at.segments[i].second), dark, 1);
            for (int i = 0; i < at.pieces; ++i)
                canvas.Line(at.segments[i].first, at.segments[i].second, color, 1);
            if (shadow)
            {
                FillBox(canvas, S.x - 2, S.y - 2, 5, 5, dark);
                FillBox(canvas, E.x - 2, E.y - 2, 5, 5, dark);
            }
            FillBox(canvas, S.x - 3, S.y - 3, 5, 5, color);
            FillBox(canvas, E.x - 3, E.y - 3, 5, 5, color);

            auto label = [&](const std::u16string& text, CPoint O)
            {
                // The shadow's step of (1, 1) is taken in the turned frame, so it turns along with
                // the text. The angle is negated because TurnedText counts clockwise.
                if (shadow) TurnedText(canvas, text, O, 1, 1, -at.theta, font, dark);
                TurnedText(canvas, text, O, 0, 0, -at.theta, font, color);
            };
            label(label1, at.first);
            if (!label2.empty()) label(label2, at.second);
        });
}

void BurnAngleArc(ICanvas& canvas, CPoint v, CPoint p, CPoint q, GfxColor color, bool shadow)
{
    const double t1 = CAnnotation::CalculateAngle(v, p), t2 = CAnnotation::CalculateAngle(v, q);
    // Each ray counts for 30 pixels at most, so the radius runs from -4 to 26: rays of 20 and 100
    // pixels give min(16, 26) = 16.
    const double d1 = std::min(std::hypot(p.x - v.x, p.y - v.y), 30.0);
    const double d2 = std::min(std::hypot(q.x - v.x, q.y - v.y), 30.0);
    // The radius stays small near the vertex; a signed byte holds it.
    const int rad = static_cast<signed char>(Trunc(std::min(d1 - 4, d2 - 4)));
    // The ends of the arc in whole pixels serve only for the test below: when both rays hit the
    // same pixel at this radius there is no arc to show.
    const CPoint e1(Trunc(v.x + rad * std::cos(t1 * kRadian) + 0.5),
                    Trunc(v.y - rad * std::sin(t1 * kRadian) + 0.5));
    const CPoint e2(Trunc(v.x + rad * std::cos(t2 * kRadian) + 0.5),
                    Trunc(v.y - rad * std::sin(t2 * kRadian) + 0.5));
    if (rad <= 6 || SamePoint(e1, e2)) return;
    // Clockwise degrees with y down, as box arcs count them; the arc spans the inner angle.
    const double g1 = 360 - (t1 < 0 ? t1 + 360 : t1), g2 = 360 - (t2 < 0 ? t2 + 360 : t2);
    auto within = [](double a, double from, double to, bool closed)
    { return a >= from && (closed ? a <= to : a < to); };
    // The arc may start at either ray, and the start is the one from which the clockwise way to
    // the other is at most 180 degrees. Rays to the right and straight up have t = 0 and 90, so g1
    // = 360 and g2 = 270. As 360 - 270 lies within 180, the arc starts at 270 and sweeps 90.
    const bool g1Low = within(g1, 0, 180, false);
    double start, sweep;
    if ((g1Low && within(g2 - g1, 0, 180, true)) || (!g1Low && !within(g1 - g2, 0, 180, true)))
        start = g1, sweep = g2 - g1;
    else
        start = g2, sweep = g1 - g2;
    // An arc that passes 360 comes out negative: g1 = 350 and g2 = 10 start at 350 with -340,
    // which becomes 20.
    if (sweep < 0) sweep += 360;
    if (shadow)
        canvas.DrawArc(GfxRectF{double(v.x - rad + 1), double(v.y - rad + 1), 2.0 * rad, 2.0 * rad}, start,
                       sweep, BurnStyle::Shadow(color), 1);
    canvas.DrawArc(GfxRectF{double(v.x - rad), double(v.y - rad), 2.0 * rad, 2.0 * rad}, start, sweep, color,
                   1);
}

void BurnAngleMeasurements(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow)
{
    const FrameItems items(series, n, true);
    if (!items) return;
    canvas.SetSmoothing(true);
    const int m = items.LabelPixels();
    ForEachAnnotation(*items.frame, _MANNOTATION::ANGLE,
                      [&](CAnnotation& a)
                      {
                          // Point 0 is the vertex and the other two end the rays. The offset is
                          // not added here, unlike arrows and distances, as it places the text.
                          const CPoint V = items.Shown(a.GetPoint(0)), P = items.Shown(a.GetPoint(1)),
                                       Q = items.Shown(a.GetPoint(2));
                          const GfxColor color = AnnotationColor(a), dark = BurnStyle::Shadow(color);
                          if (shadow)
                          {
                              canvas.Line(Moved(V), Moved(P), dark, 1);
                              canvas.Line(Moved(V), Moved(Q), dark, 1);
                          }
                          // Drawn after the shadows of the rays and before their coloured lines,
                          // so the arc's own shadow cannot darken those lines.
                          BurnAngleArc(canvas, V, P, Q, color, shadow);
                          canvas.Line(V, P, color, 1);
                          canvas.Line(V, Q, color, 1);
                          Dot(canvas, P, color, shadow);
                          Dot(canvas, Q, color, shadow);
                          // The core writes the measured value into the text when the points are set.
                          const std::u16string text = AnnotationText(*series, a.GetText()) + u"\u00b0";
                          BurnStyle::Text(canvas, text,
                                          F(items.Shown(CPoint(a.GetOffsetX(), a.GetOffsetY()))),
                                          AnnotationFont(canvas, a, m), color, shadow);
                      });
}

void BurnROIs(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow)
{
    const FrameItems items(series, n, true);
    if (!items) return;
    canvas.SetSmoothing(true);
    // Read once, so all ROIs of the frame share one colour and one font.
    const BurnOptions options = GetBurnOptions();
    const GfxColor color = GfxColor::FromColorRef(options.roiColor), dark = BurnStyle::Shadow(color);
    const GfxFont font = MeasurementFont(canvas, items.LabelPixels());
    for (unsigned long i = 0; i < items.frame->GetRoiCount(); ++i)
    {
        const CRoi* roi = items.frame->GetRoi(i);
        if (!roi) continue;
        const CRect stored = roi->GetROIRect();
        // Both corners are mapped before the width and height are taken, so rw and rh count shown
        // pixels and follow a stretched axis.
        const CPoint lt = items.Shown(CPoint(stored.left, stored.top)),
                     rb = items.Shown(CPoint(stored.right, stored.bottom));
        const int l = lt.x, t = lt.y, r = rb.x, b = rb.y, rw = r - l, rh = b - t;
        auto outline = [&](int d, GfxColor c)
        {
            // A ROI that is no rectangle is drawn as the full ellipse inside the same box.
            if (roi->IsRectangle())
            {
                const std::array<GfxPointF, 4> box{
                    GfxPointF{double(l + d), double(t + d)}, GfxPointF{double(r + d), double(t + d)},
                    GfxPointF{double(r + d), double(b + d)}, GfxPointF{double(l + d), double(b + d)}};
                canvas.DrawPolygon(box, c, 1);
            }
            else
                canvas.DrawArc(GfxRectF{double(l + d), double(t + d), double(rw), double(rh)}, 0, 360, c, 1);
        };
        if (shadow) outline(1, dark);
        outline(0, color);
        if (options.drawShapeCenter)
        {
            if (shadow) FillBox(canvas, l + rw / 2 - 2, t + rh / 2 - 2, 5, 5, dark);
            FillBox(canvas, l + rw / 2 - 3, t + rh / 2 - 3, 5, 5, color);
        }
        // The number shown is the index plus 1, so a null slot still uses up a number and the
        // others keep theirs.
        const int k = static_cast<int>(i) + 1;
        const std::u16string s1 = Format("%d: Min/Max: %d/%d", k, static_cast<int>(roi->GetROIMinValue()),
                                         static_cast<int>(roi->GetROIMaxValue()));
        const std::u16string s2 =
            Format("%d: Mean/SD: %.2f/%.2f", k, roi->GetROIMeanValue(), roi->GetROIStdDeviation());
        const std::u16string s3 = Format("%d: Area: %.2f cm", k, roi->GetROIArea()) + u"\u00b2";
        const std::u16string s4 = Format("%d", k);
        const CSize z1 = canvas.MeasureText(s1, font), z2 = canvas.MeasureText(s2, font),
                    z3 = canvas.MeasureText(s3, font), z4 = canvas.MeasureText(s4, font);
        // The tallest of the four labels sets the line step, which keeps the three lines of values
        // evenly spaced at 0, H and 2H.
        const int H = std::max({z1.cy, z2.cy, z3.cy, z4.cy});
        const CPoint at = items.Shown(roi->GetROITextPoint());
        BurnStyle::Text(canvas, s1, F(at), font, color, shadow);
        BurnStyle::Text(canvas, s2, GfxPointF{double(at.x), double(at.y + H)}, font, color, shadow);
        BurnStyle::Text(canvas, s3, GfxPointF{double(at.x), double(at.y + 2 * H)}, font, color, shadow);
        // The number beside the ROI, its bottom at the ROI's middle, on the side nearer the image's middle.
        const int y4 = t + rh / 2 - z4.cy;
        // In an image 512 wide, a ROI from 300 to 400 has its middle at 350, beyond 256, so the
        // number ends left of 300. One from 100 to 200 has it at 201.
        const int x4 = items.ImageWidth() / 2 < rw / 2 + l ? l - z4.cx - 1 : r + 1;
        BurnStyle::Text(canvas, s4, GfxPointF{double(x4), double(y4)}, font, color, shadow);
    }
}

void BurnCobbAngles(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow)
{
    const FrameItems items(series, n, true);
    if (!items) return;
    canvas.SetSmoothing(true);
    const GfxColor color = GfxColor::FromColorRef(GetBurnOptions().cobbAngleColor),
                   dark = BurnStyle::Shadow(color);
    const GfxFont font = MeasurementFont(canvas, items.LabelPixels());
    for (long long i = 0; i < items.frame->GetCobbAngleCount(); ++i)
    {
        const CCobbAngle* cobb = items.frame->GetCobbAngle(i);
        double a = 0;
        // Without a measurable angle nothing of this item is drawn, not even its lines.
        if (!cobb || !cobb->GetAngle(a)) continue;
        for (unsigned long k = 0; k < cobb->GetLineCount(); ++k)
            if (const CLine* line = cobb->GetLine(k))
            {
                const CPoint f = items.Shown(line->GetFirstPoint()), g = items.Shown(line->GetLastPoint());
                if (shadow) canvas.Line(f, g, dark, 1);
                canvas.Line(f, g, color, 1);
                Dot(canvas, f, color, shadow);
                Dot(canvas, g, color, shadow);
            }
        const CLine* first = cobb->GetLine(0);
        const CLine* second = cobb->GetLine(1);
        // The lines present are already drawn by now; the guide, arc and value need two of them.
        if (!first || !second) continue;
        // The angle between the lines is read below 90 degrees, from the other end of the first line.
        CPoint S = first->GetFirstPoint(), U = first->GetLastPoint();
        // An angle of 120 is shown as 60. S and U must be swapped with it, since the arc is drawn
        // from these points and would otherwise mark the larger angle.
        if (a > 90)
        {
            a = 180 - a;
            std::swap(S, U);
        }
        // A guide from S along the second line, over half its length when that line is long.
        const CPoint Q1 = second->GetFirstPoint(), Q2 = second->GetLastPoint();
        // Lengths here count stored pixels. From Q1 (0, 0) to Q2 (100, 40) is about 108, so Z is
        // the halfway point (50, 20); a line shorter than 80 is used in full.
        const CPoint Z =
            std::hypot(Q2.x - Q1.x, Q2.y - Q1.y) >= 80
                ? CPoint(Q1.x + Trunc((Q2.x - Q1.x) * 0.5 + 0.5), Q1.y + Trunc((Q2.y - Q1.y) * 0.5 + 0.5))
                : Q2;
        const CPoint Ss = items.Shown(S), Us = items.Shown(U);
        // The step from Q1 to Z is added to S in stored coordinates and mapped afterwards, so the
        // guide stays parallel to the second line under a stretched axis.
        CPoint T = items.Shown(CPoint(S.x + Z.x - Q1.x, S.y + Z.y - Q1.y));
        // May move T back to keep the guide inside the image; this has to come before the guide
        // and the arc are drawn from T.
        ClipLineToRect(items.image, Ss, T);
        // A solid black line lies under the dashed one, so the 2 pixel gaps show black and the
        // guide stands out on bright images.
        canvas.Line(Ss, T, GfxColor{0, 0, 0, 255}, 1);
        canvas.SetDash(GfxDash{{4.0, 2.0}, 0});
        canvas.Line(Ss, T, color, 1);
        // Back to solid, or the arc below and the lines of the next item would be dashed as well.
        canvas.SetDash(GfxDash{});
        Dot(canvas, Ss, color, shadow);
        // The clipped guide serves as the second ray, so a guide cut short near the border also
        // makes the arc smaller or drops it.
        BurnAngleArc(canvas, Ss, Us, T, color, shadow);
        BurnStyle::Text(canvas, Format("%.1f", a) + u"\u00b0",
                        F(items.Shown(CPoint(cobb->GetOffsetX(), cobb->GetOffsetY()))), font, color, shadow);
    }
}

void BurnPolylines(ICanvas& canvas, CDicomSeries* series, unsigned long n, bool shadow)
{
    const FrameItems items(series, n, true);
    if (!items) return;
    canvas.SetSmoothing(true);
    const GfxColor color = GfxColor::FromColorRef(GetBurnOptions().polylineColor),
                   dark = BurnStyle::Shadow(color);
    const GfxFont font = MeasurementFont(canvas, items.LabelPixels());
    for (long long i = 0; i < items.frame->GetPolylineCount(); ++i)
    {
        CPolyline* poly = items.frame->GetPolyline(i);
        if (!poly) continue;
        const unsigned long count = poly->GetLineCount();
        for (unsigned long j = 0; j < count; ++j)
            if (const CLine* line = poly->GetLine(j))
            {
                const CPoint f = items.Shown(line->GetFirstPoint()), g = items.Shown(line->GetLastPoint());
                if (shadow) canvas.Line(f, g, dark, 1);
                canvas.Line(f, g, color, 1);
                // Only the outer ends of the chain get dots: with three lines these are the start
                // of the first and the end of the third. A single line gets one at its start.
                if (j == 0) Dot(canvas, f, color, shadow);
                if (j > 0 && j + 1 == count) Dot(canvas, g, color, shadow);
            }
        // The series supplies the finished length text for this frame, and it is drawn as it
        // comes.
        const CString text(series->CalculatePolylineLength(static_cast<int>(n), poly));
        BurnStyle::Text(canvas, text.str(), F(items.Shown(CPoint(poly->GetOffsetX(), poly->GetOffsetY()))),
                        font, color, shadow);
    }
}
