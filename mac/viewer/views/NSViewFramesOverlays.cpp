// The information overlay of a tile: orientation letters at the image edges, the patient, series,
// frame and window lines, the modality's corner texts and the zoom; and two centimetre scale bars.
#include "NSViewFrames.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "PixelShape.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The data set a frame comes from; for no frame (-1), the series' current one.
CDicomFile* FileOfFrame(CDicomSeries* series, int frame)
{
    return frame >= 0 ? series->GetDicomFileFromFrame((unsigned long)frame) : series->GetDicomFile();
}

// The frame's number within its own file, which the file's per-frame values are looked up by.
unsigned long FrameInFile(CDicomSeries* series, int frame)
{
    CDicomFrame* f = frame >= 0 ? series->GetFrame((unsigned long)frame) : series->GetFrame();
    return f ? (unsigned long)std::max(f->GetFrameNumber(), 0) : 0;
}
} // namespace

void NSViewFrames::drawDefaultAnnotationsOnTile_andFrame_andScale_andFontScale(uint32_t t, int frame,
                                                                               double scale, double fontScale)
{
    if (!GetViewAnnotations()) return;
    CTile* tile = getTile(t);
    CDicomSeries* series = tile ? getDicomSeriesOfTile(t) : nullptr;
    CDicomFile* file = series ? FileOfFrame(series, frame) : nullptr;
    if (!file) return;

    const CRect& rc = tile->m_rcTile;
    const long inFile = frame == -1 ? -1 : long(FrameInFile(series, frame));
    const int size =
        NSUtilities::getFontSize_Frame_tileWidth(file, inFile, std::min(rc.Width(), rc.Height()));
    if (size <= 0) return;
    if (file->IsUSModality() && !GetShowAnnotationsInUS()) return;
    if (file->IsOTModality() && !GetShowAnnotationsInOT()) return;
    const int centre =
        frame >= 0 ? series->GetCurrentCenter((unsigned long)frame) : series->GetCurrentCenter();
    const int width = frame >= 0 ? series->GetCurrentWidth((unsigned long)frame) : series->GetCurrentWidth();

    int rulerW = 0, rulerH = 0;
    calculateRulerWidth_andHeight(&rulerW, &rulerH);
    const double L = rc.left + rulerW, T = rc.top + rulerH, W = rc.Width() - rulerW, H = rc.Height() - rulerH;

    // A document without pixels (a report, a PDF) has no window: its frame line would say "WL: 0, WW: 0".
    NSString lines[3] = {NSUtilities::patientLine_name_sex(file, getPatientNameOfSeries(series),
                                                           getPatientSexOfSeries(series)),
                         NSUtilities::seriesLine(file),
                         frame == -1 || !file->IsImageFile()
                             ? NSString()
                             : QString::asprintf("Fr: %d, WL: %d, WW: %d", frame, centre, width)};

    std::array<NSString, kDefaultAnnotationSlots + 1> slot{};
    const auto corner = NSUtilities::defaultAnnotationTexts(file, FrameInFile(series, frame));
    std::copy(corner.begin(), corner.end(), slot.begin());
    const size_t zoom = kDefaultAnnotationSlots;
    if (scale > 0)
        slot[zoom] = QString::asprintf("Zoom: %d%%", int(std::trunc(scale * 100 + 0.5)));
    else if (scale < -0.01)
    {
        std::fill(slot.begin() + 3, slot.begin() + 13, NSString());
        slot[zoom] = QString::asprintf("Zoom: %d%%", int(std::trunc(-scale * 100 + 0.5)));
    }
    CStringA labels[4];
    bool oriented = file->GetImageOrientation(FrameInFile(series, frame), labels);

    // The size fitted to the tile's smaller side can still be too large for what the modality lists
    // (a narrow tile of a two-tile layout): the texts are made smaller until the left and right
    // columns of each corner pair sit side by side and the top and bottom stacks one over the other.
    const NSString fontName = GetAnnotationFontName();
    const auto fits = [&](double points)
    {
        NSStringAttributes at;
        at.font = NSFont::fontWithName_size(fontName, points);
        const auto widest = [&](std::initializer_list<NSString> texts, int& rows, bool stacked)
        {
            double w = 0;
            int k = 0;
            for (const NSString& text : texts)
            {
                ++k;
                if (text.isEmpty()) continue;
                w = std::max(w, NSStringDrawing::sizeWithAttributes(text, at).width());
                // The top left lines keep their places; the other stacks close up over empty slots.
                rows = stacked ? rows + 1 : k;
            }
            return w;
        };
        int topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
        const double tl = widest({lines[0], lines[1], lines[2]}, topLeft, false);
        const double tr = widest({slot[0], slot[1], slot[2]}, topRight, true);
        const double bl = widest({slot[3], slot[4], slot[5], slot[6], slot[7]}, bottomLeft, true);
        const double br = widest({slot[8], slot[9], slot[10], slot[11], slot[12], slot[zoom]}, bottomRight, true);
        const double line = NSStringDrawing::sizeWithAttributes(QStringLiteral("Ag"), at).height();
        // The top letter sits above the texts; the bottom one, 10 points up from the bottom edge, shares
        // the lowest lines' height between the two bottom stacks.
        const double letters = oriented ? 2 * line + 10 : 0;
        const double gap = 4;
        const double middle =
            oriented ? NSStringDrawing::sizeWithAttributes(QString::fromLatin1(labels[3].GetString()), at).width() + gap
                     : 0;
        return (tl == 0 || tr == 0 || tl + tr + gap <= W) && bl + br + gap + middle <= W &&
               std::max(tl, tr) <= W && std::max(bl, br) <= W &&
               double(std::max(topLeft, topRight) + std::max(bottomLeft, bottomRight)) * line + letters <= H;
    };
    // Never below a legible size: where the texts do not fit at it, lines go instead, the modality's
    // corner lines first, then the orientation letters, the frame, series and zoom lines, and the
    // patient's line last.
    double points = std::max(std::trunc(size * fontScale + 0.5), kMinimumTextPoints);
    while (points > kMinimumTextPoints && !fits(points))
        points = std::max(kMinimumTextPoints, std::min(points - 1, std::trunc(points * 0.9)));
    NSString* const dropped[] = {&slot[12], &slot[11], &slot[10], &slot[9],  &slot[8],    &slot[7],
                                 &slot[6],  &slot[5],  &slot[4],  &slot[3],  &slot[2],    &slot[1],
                                 &slot[0],  nullptr,   &lines[2], &lines[1], &slot[zoom], &lines[0]};
    for (NSString* const* next = std::begin(dropped); !fits(points); ++next)
    {
        // Nothing legible fits: the picture is better left clear.
        if (next == std::end(dropped)) return;
        if (*next)
            **next = NSString();
        else
            oriented = false;
    }

    NSStringAttributes style;
    style.font = NSFont::fontWithName_size(fontName, points);
    style.foregroundColor = colorAnnotation;
    NSStringAttributes shadow = style;
    shadow.foregroundColor = NSColor::blackColor();
    const auto measure = [&](const NSString& text)
    { return NSStringDrawing::sizeWithAttributes(text, style); };
    const auto draw = [&](const NSString& text, double x, double y)
    { NSStringDrawing::drawAtPoint_withAttributes(text, NSPoint(x, y), style); };

    double top = T, height = H;
    if (oriented)
    {
        const auto label = [&](int k, auto place)
        {
            const NSString text = QString::fromLatin1(labels[k].GetString());
            if (text.isEmpty()) return;
            const NSSize s = measure(text);
            const NSPoint at = place(s.width(), s.height());
            NSStringDrawing::drawAtPoint_withAttributes(text, at + NSPoint(1, 1), shadow);
            draw(text, at.x(), at.y());
        };
        label(2,
              [&](double w, double h)
              {
                  top = std::trunc(T + h);
                  height = std::trunc(H - h);
                  return NSPoint(L + (W - w) / 2, T);
              });
        label(0, [&](double, double h) { return NSPoint(L + 10, T + (H - h) / 2); });
        label(3,
              [&](double w, double h)
              {
                  height = std::trunc(height - h);
                  return NSPoint(L + (W - w) / 2, T + H - h - 10);
              });
        label(1, [&](double w, double h) { return NSPoint(L + W - w - 1, T + (H - h) / 2); });
    }

    for (int k = 0; k < 3; ++k)
        if (!lines[k].isEmpty()) draw(lines[k], L, top + k * measure(lines[k]).height());

    const double bottom = top + height;
    const auto upwards = [&](std::initializer_list<size_t> order, bool right)
    {
        double y = bottom;
        for (size_t k : order)
        {
            if (slot[k].isEmpty()) continue;
            const NSSize s = measure(slot[k]);
            y = std::trunc(y - s.height());
            draw(slot[k], right ? std::trunc(L + W - s.width()) : L, y);
        }
    };
    upwards({7, 6, 5, 4, 3}, false);
    upwards({zoom, 12, 11, 10, 9, 8}, true);
    double y = top;
    for (size_t k : {0, 1, 2})
    {
        if (slot[k].isEmpty()) continue;
        const NSSize s = measure(slot[k]);
        draw(slot[k], std::trunc(L + W - s.width()), y);
        y = std::trunc(y + s.height());
    }
}

void NSViewFrames::drawImageRulersOnTile_andFrame(uint32_t t, int frame)
{
    if (!GetViewAnnotations()) return;
    CTile* tile = getTile(t);
    CDicomSeries* series = tile ? getDicomSeriesOfTile(t) : nullptr;
    CDicomFile* file = series ? FileOfFrame(series, frame) : nullptr;
    double a = 0, b = 0;
    if (!file || !series->GetPixelSpacing((unsigned long)std::max(frame, 0), a, b)) return;
    // The bars measure shown pixels: square, at the smaller spacing when the image was stretched.
    const PixelShape shape = PixelShape::Of(*file);
    a /= shape.ScaleX();
    b /= shape.ScaleY();
    const double z = getScaleFactorOfTile(t);
    if (!(a > 0) || !(b > 0) || !(z > 0) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(z))
        return;

    int rulerW = 0, rulerH = 0;
    calculateRulerWidth_andHeight(&rulerW, &rulerH);
    CRect area(tile->m_rcTile.left + rulerW, tile->m_rcTile.top + rulerH, tile->m_rcTile.right,
               tile->m_rcTile.bottom);
    area.DeflateRect(2, 2);
    const int L = area.left, T = area.top, W = area.Width(), H = area.Height();

    int n = 10;
    long long hl = 0, vl = 0;
    for (; n >= 1; --n)
    {
        hl = (long long)std::trunc(10.0 * n * z / a);
        vl = (long long)std::trunc(10.0 * n * z / b);
        if (hl <= W / 2 && vl <= H / 2) break;
    }
    // No length fits, or the bars would be points.
    if (n < 1 || hl <= 0 || vl <= 0) return;

    const double y0 = T + (H - vl) / 2, y1 = y0 + vl, x0 = L + (W - hl) / 2, x1 = x0 + hl, bottom = T + H;
    const auto strokeBars = [&](const NSColor& colour, double lineWidth)
    {
        colour.setStroke();
        NSBezierPath::setDefaultLineWidth(lineWidth);
        NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(L, y0), NSPoint(L, y1));
        NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(x0, bottom), NSPoint(x1, bottom));
        for (int k = 0; k <= n; ++k)
        {
            const double y = y0 + (y1 - y0) * k / n, x = x0 + (x1 - x0) * k / n;
            NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(L, y), NSPoint(L + 8, y));
            NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(x, bottom - 8), NSPoint(x, bottom));
        }
    };
    strokeBars(NSColor::colorWithCalibratedRed_green_blue_alpha(0.25, 0, 0, 1), 2.4);
    // Left set for the overlays drawn next.
    strokeBars(NSColor::redColor(), 1.4);

    const int fitted = NSUtilities::getFontSize_Frame_tileWidth(
        file, frame == -1 ? -1 : long(FrameInFile(series, frame)), W);
    const double size = std::min(10.0, std::trunc(z * fitted + 0.5));
    if (size < 1) return;
    NSStringAttributes black;
    black.font = NSFont::fontWithName_size(QStringLiteral("Geneva"), size);
    black.foregroundColor = NSColor::blackColor();
    NSStringAttributes red = black;
    red.foregroundColor = NSColor::redColor();
    const NSString count = QString::number(n), cm = QStringLiteral("cm"),
                   length = QStringLiteral("%1 cm").arg(n);
    const double hc = NSStringDrawing::sizeWithAttributes(cm, black).height();
    const auto pair = [&](const NSString& text, NSPoint shadowAt, NSPoint at)
    {
        NSStringDrawing::drawAtPoint_withAttributes(text, shadowAt, black);
        NSStringDrawing::drawAtPoint_withAttributes(text, at, red);
    };
    pair(count, NSPoint(L + 1, y1 + 4), NSPoint(L, y1 + 4));
    pair(cm, NSPoint(L + 1, y1 + 1 + hc), NSPoint(L, y1 + hc));
    pair(length, NSPoint(x1 + 5, bottom - hc + 2), NSPoint(x1 + 4, bottom - hc + 2));
}
