// The overlays of the frames view burnt into a picture of a frame for export, printing and copying. The
// picture has one pixel per shown pixel of the frame; annotation points and regions of interest are kept
// in stored pixels and are mapped to shown ones by the file's pixel shape, as the view maps them.
#include "DICOMSeries.h"

#include "AnnotationStyle.h"
#include "CAnnotation.h"
#include "CDicomAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "DistanceLabels.h"
#include "ICanvas.h"
#include "MCImage.h"
#include "MCRegion.h"
#include "NSAffineTransform.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSDicomString.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSSelectAnnotations.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "PixelShape.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
using AnnotationStyle::AnnotationColour;
using AnnotationStyle::DrawTurned;
using AnnotationStyle::FontNameOf;
using AnnotationStyle::TextOf;

// Degrees to radians with pi taken as 3.14159, as the view turns its arrows and labels.
constexpr double kRadians = 3.14159 / 180;

// Cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
int Trunc(double v)
{
    return int(std::trunc(v));
}

// Adds a half and then cuts toward zero, so 2.4 gives 2 and 2.5 gives 3. Below zero this differs
// from std::round: -1.2 becomes trunc(-0.7), which is 0.
int Round(double v)
{
    return int(std::trunc(v + 0.5));
}

// The focus on the picture, flipped, as the current graphics context; released on every path.
class Focus
{
  public:
    explicit Focus(NSImage* image) : m_image(image)
    {
        ICanvas* canvas = image ? image->lockFocusFlipped(true) : nullptr;
        // Without a canvas the context stays null and the object tests false, so the drawing
        // methods check it before they paint.
        if (!canvas) return;
        m_context = std::make_unique<NSGraphicsContext>(*canvas);
        m_scope = std::make_unique<NSGraphicsContextScope>(*m_context);
    }
    ~Focus()
    {
        // The scope was built on the context, so it goes first, and both go before unlockFocus.
        // Left to the members' own destruction, they would end only after this body.
        m_scope.reset();
        m_context.reset();
        if (m_image) m_image->unlockFocus();
    }
    // A copy would unlock the same picture a second time.
    Focus(const Focus&) = delete;
    Focus& operator=(const Focus&) = delete;
    explicit operator bool() const { return m_context != nullptr; }

  private:
    NSImage* m_image;
    std::unique_ptr<NSGraphicsContext> m_context;
    std::unique_ptr<NSGraphicsContextScope> m_scope;
};

// Annotation and selection colours hold red in bits 16 to 23.
NSColor PackedColour(unsigned int c)
{
    // Example: 0xff8000 gives red 255/255 = 1, green 128/255, about 0.5, and blue 0. Higher bits
    // are ignored and the colour is opaque.
    return NSColor::colorWithCalibratedRed_green_blue_alpha(((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                                                            (c & 0xff) / 255.0, 1.0);
}

void SetColour(const NSColor& colour)
{
    colour.setStroke();
    colour.setFill();
}

void EndMark(const NSPoint& p)
{
    // A 7 by 7 square with the point's pixel in the middle: x = 10.9 is cut to 10 and the mark
    // covers 7 to 13.
    NSRectFill(NSRect(Trunc(p.x()) - 3, Trunc(p.y()) - 3, 7, 7));
}


// What one drawing operation needs of a frame: its file, image, picture width and pixel shape.
struct FrameParts
{
    CDicomSeries* series = nullptr;
    CDicomFrame* frame = nullptr;
    CDicomFile* file = nullptr;
    MCImage* image = nullptr;
    PixelShape shape;

    // The coordinates are taken by value because ToDisplayed changes its arguments in place; the
    // caller's stored position stays as it was.
    NSPoint Shown(double x, double y) const
    {
        shape.ToDisplayed(x, y);
        return NSPoint(x, y);
    }
    NSPoint Shown(const CPoint& p) const { return Shown(p.x, p.y); }
};

// Without an image for the frame everything stays null, so a non-null image or file also proves
// that series is set. Frame and file can still be null one by one and need their own checks.
FrameParts PartsOf(CDicomSeries* series, unsigned long frame)
{
    FrameParts parts;
    if (!series) return parts;
    parts.image = series->GetImage(frame);
    if (!parts.image) return parts;
    parts.series = series;
    parts.frame = series->GetFrame(frame);
    parts.file = series->GetDicomFileFromFrame(frame);
    if (parts.file) parts.shape = PixelShape::Of(*parts.file);
    return parts;
}

// The frame's annotations of one kind.
void ForAnnotations(const FrameParts& parts, int kind, const std::function<void(CAnnotation&)>& draw)
{
    // The kinds asked for below are 1 for texts, 2 for arrows, 3 for distances and 4 for angles.
    // Null annotations are left out, so the callback needs no test.
    if (!parts.frame) return;
    for (unsigned long i = 0; i < CDicomAnnotation::GetAnnotationCount(parts.frame); ++i)
    {
        CAnnotation* a = CDicomAnnotation::GetAnnotation(parts.frame, int(i));
        if (a && int(a->GetType()) == kind) draw(*a);
    }
}

unsigned long FrameInFile(const FrameParts& parts)
{
    // The number within the frame's own file, not in the series. A missing frame or a negative
    // number gives 0, since a negative value cast to unsigned long would become huge.
    return parts.frame ? (unsigned long)std::max(parts.frame->GetFrameNumber(), 0) : 0;
}
} // namespace

// ======== texts and bars of the information overlay ========

void DICOMSeries::drawDefaultAnnotationsOfFrame_onImage_FrameNumber(unsigned long frame, NSImage* image,
                                                                    int frameNumber) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.file || !image) return;
    const NSString patient = NSUtilities::patientLine_name_sex(parts.file, getPatientName(), getPatientSex());
    // The picture shows the frame at its current window, which the window line names.
    const std::array<int, 2> window{parts.series->GetCurrentCenter(frame), parts.series->GetCurrentWidth(frame)};
    // Two numbers travel here: the frame's place in its own file and the caller's frameNumber. A
    // negative frameNumber is sent as ULONG_MAX for the first and as 0 for the second.
    NSUtilities::drawDefaultAnnotations_OfFrame_OnImage_FrameNumber(
        parts.file, frameNumber < 0 ? ULONG_MAX : FrameInFile(parts), image, (unsigned long)std::max(frameNumber, 0),
        &patient, &window);
}

void DICOMSeries::drawRulersOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.file || !image) return;
    NSUtilities::drawRulers_OfFrame_OnImage(parts.file, FrameInFile(parts), image);
}

// ======== annotations ========

void DICOMSeries::drawAnnotationTextsOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.image) return;
    Focus focus(image);
    if (!focus) return;
    const int w = int(parts.image->GetWidth());
    ForAnnotations(parts, 1,
                   [&](CAnnotation& a)
                   {
                       if (!a.GetText()) return;
                       NSStringAttributes style;
                       style.font = NSFont::fontWithName_size(FontNameOf(a), GetAnnotationFontSize(w));
                       style.foregroundColor = AnnotationColour(a.GetColor());
                       // For a text the offset is itself the position, in stored pixels, and is
                       // mapped like any other point.
                       NSStringDrawing::drawAtPoint_withAttributes(TextOf(parts.file, a.GetText()),
                                                                   parts.Shown(a.GetOffsetX(), a.GetOffsetY()), style);
                   });
}

void DICOMSeries::drawAnnotationArrowsOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.image) return;
    Focus focus(image);
    if (!focus) return;
    // The head's size follows the frame's own file, always odd.
    int s = 3;
    // Example: 512 columns give 512 * 3 / 256 = 6, and | 1 makes it 7; 1024 columns give 13. Up to
    // 256 columns the size stays 3.
    if (parts.file && parts.file->m_nColumns > 256) s = Trunc(parts.file->m_nColumns * 3 / 256.0) | 1;
    // s / 2 is an integer division: s = 7 gives 3 + 1 = 4, half the width of the head's base.
    const double t = s / 2 + 1.0;
    ForAnnotations(parts, 2,
                   [&](CAnnotation& a)
                   {
                       SetColour(AnnotationColour(a.GetColor()));
                       // Arrow points are relative to the offset, which is added in stored pixels
                       // before the mapping; added afterwards it would be off wherever stored and
                       // shown pixels differ.
                       const NSPoint p0 = parts.Shown(a.GetPoint(0).x + a.GetOffsetX(), a.GetPoint(0).y + a.GetOffsetY());
                       const NSPoint p1 = parts.Shown(a.GetPoint(1).x + a.GetOffsetX(), a.GetPoint(1).y + a.GetOffsetY());
                       NSBezierPath::setDefaultLineWidth(1.4);
                       NSBezierPath::strokeLineFromPoint_toPoint(p0, p1);
                       // The angle is in degrees and counts upward as positive, while y grows
                       // downward in the picture; this is why the sine is subtracted from y below.
                       const double r = CAnnotation::CalculateAngle(CPoint(Trunc(p0.x()), Trunc(p0.y())),
                                                                    CPoint(Trunc(p1.x()), Trunc(p1.y()))) *
                                        kRadians;
                       const double S = std::sin(r), C = std::cos(r);
                       // B lies s pixels from the tip p0 along the shaft and is the middle of the
                       // head's base. For a level arrow that runs right from (100, 50), with s = 7
                       // and t = 4, B is (107, 50) and the corners are (107, 46) and (107, 54).
                       const NSPoint B(Round(p0.x() + s * C), Round(p0.y() - s * S));
                       NSBezierPath head;
                       head.moveToPoint(p0);
                       head.lineToPoint(NSPoint(Round(B.x() - t * S), Round(B.y() - t * C)));
                       head.lineToPoint(NSPoint(Round(B.x() + t * S), Round(B.y() + t * C)));
                       head.closePath();
                       head.fill();
                   });
}

void DICOMSeries::drawDistancesOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.image) return;
    Focus focus(image);
    if (!focus) return;
    const int w = int(parts.image->GetWidth());
    ForAnnotations(
        parts, 3,
        [&](CAnnotation& a)
        {
            // The offset goes into the stored points, because DistanceLabels measures on these
            // while the drawing uses their mapped copies.
            CPoint i0 = a.GetPoint(0), i1 = a.GetPoint(1);
            i0 += CPoint(a.GetOffsetX(), a.GetOffsetY());
            i1 += CPoint(a.GetOffsetX(), a.GetOffsetY());
            NSPoint p0 = parts.Shown(i0), p1 = parts.Shown(i1);
            // Read from left to right, whichever end was drawn first.
            double theta = CAnnotation::CalculateAngle(CPoint(Trunc(p0.x()), Trunc(p0.y())), CPoint(Trunc(p1.x()), Trunc(p1.y())));
            // A line from (200, 50) to (100, 50) runs at 180 degrees and its text would stand
            // upside down; after the swap it starts at (100, 50) with angle 0. Exactly 90 degrees
            // is left alone.
            if (std::fabs(theta) > 90)
            {
                std::swap(p0, p1);
                std::swap(i0, i1);
                theta = CAnnotation::CalculateAngle(CPoint(Trunc(p0.x()), Trunc(p0.y())), CPoint(Trunc(p1.x()), Trunc(p1.y())));
            }
            const double r = theta * kRadians, S = std::sin(r), C = std::cos(r);
            const NSColor colour = AnnotationColour(a.GetColor());
            SetColour(colour);
            EndMark(p0);
            EndMark(p1);
            NSStringAttributes style;
            style.font = NSFont::fontWithName_size(FontNameOf(a), GetMeasurementFontSize(w));
            style.foregroundColor = colour;
            style.centred = true;

            const DistanceLabels labels = DistanceLabels::Of(parts.series, frame, a, i0, i1);
            // The length on the picture only places the texts; the value in the label comes from
            // the stored points and can differ from it.
            const double d = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
            const NSSize s1 = NSStringDrawing::sizeWithAttributes(labels.first, style);
            // Unit steps along the line and at a right angle to it, for angle 0 (1, 0) and (0, 1).
            // After the swap the cosine is not negative, so below never points up.
            const NSPoint along(C, -S), below(S, C);
            const auto rounded = [](const NSPoint& q) { return NSPoint(Round(q.x()), Round(q.y())); };
            if (labels.second.isEmpty())
            {
                const double tw = s1.width(), th = s1.height();
                const double g = (d - tw) / 2;
                // The line is split only when more than 4 pixels of it remain beside the text.
                // With d = 200 and tw = 61, g = 69.5 is cut to 69, so on a level line the gap is
                // 200 - 2 * 69 = 62 pixels.
                if (d > tw + 4)
                {
                    // A gap the width of the text, the text centred in it.
                    const NSPoint A = rounded(p0 + Trunc(g) * along), B = rounded(p1 - Trunc(g) * along);
                    NSBezierPath::strokeLineFromPoint_toPoint(p0, A);
                    NSBezierPath::strokeLineFromPoint_toPoint(B, p1);
                    DrawTurned(labels.first, A - NSPoint(Round(S * th / 2), Round(C * th / 2)), theta, style);
                }
                else
                {
                    NSBezierPath::strokeLineFromPoint_toPoint(p0, p1);
                    // Too short for a gap: the line stays whole and the text moves down by half
                    // its height. With d = 40 and tw = 60, g is -10, so on a level line the text
                    // starts 10 pixels before p0 and ends 10 after p1.
                    const NSPoint Q = rounded(p0 + g * along);
                    DrawTurned(labels.first, Q + NSPoint(Round(S * th / 2), Round(C * th / 2)), theta, style);
                }
                return;
            }
            // Two texts: the X part 2 pixels below the whole line, the Y part its height plus 2 above it.
            NSBezierPath::strokeLineFromPoint_toPoint(p0, p1);
            const NSSize s2 = NSStringDrawing::sizeWithAttributes(labels.second, style);
            // On a level line from (10, 50) with d = 200, a first text 60 wide starts at (80, 52).
            // A second one 80 wide and 14 high starts at (70, 34) and so ends 2 pixels above the
            // line.
            DrawTurned(labels.first, rounded(p0 + ((d - s1.width()) / 2) * along + 2 * below), theta, style);
            DrawTurned(labels.second, rounded(p0 + ((d - s2.width()) / 2) * along - (s2.height() + 2) * below), theta,
                       style);
        });
}

void DICOMSeries::drawAnglesOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.image) return;
    Focus focus(image);
    if (!focus) return;
    const int w = int(parts.image->GetWidth());
    ForAnnotations(parts, 4,
                   [&](CAnnotation& a)
                   {
                       const NSColor colour = AnnotationColour(a.GetColor());
                       SetColour(colour);
                       // Point 0 is the vertex, the other two end the arms. No offset is added to
                       // them: for an angle it holds the place of the text.
                       const NSPoint v = parts.Shown(a.GetPoint(0)), p1 = parts.Shown(a.GetPoint(1)),
                                     p2 = parts.Shown(a.GetPoint(2));
                       EndMark(p1);
                       EndMark(p2);
                       NSBezierPath::strokeLineFromPoint_toPoint(v, p1);
                       NSBezierPath::strokeLineFromPoint_toPoint(v, p2);
                       const CPoint V(Trunc(v.x()), Trunc(v.y()));
                       const double a1 = CAnnotation::CalculateAngle(V, CPoint(Trunc(p1.x()), Trunc(p1.y())));
                       const double a2 = CAnnotation::CalculateAngle(V, CPoint(Trunc(p2.x()), Trunc(p2.y())));
                       NSBezierPath arc;
                       // The angles are negated because y runs downward on the flipped canvas.
                       // Taking the larger one first keeps the start at or below the end: 30 and
                       // 80 degrees become an arc from -80 to -30.
                       arc.appendBezierPathWithArcWithCenter_radius_startAngle_endAngle(v, 10, -std::max(a1, a2),
                                                                                        -std::min(a1, a2));
                       arc.setLineWidth(2);
                       arc.stroke();
                       NSStringAttributes style;
                       style.font = NSFont::fontWithName_size(FontNameOf(a), GetMeasurementFontSize(w));
                       style.foregroundColor = colour;
                       // The number is the annotation's own kept text and is not worked out here;
                       // only the degree sign is added.
                       NSStringDrawing::drawAtPoint_withAttributes(TextOf(parts.file, a.GetText()) + QStringLiteral("\u00b0"),
                                                                   parts.Shown(a.GetOffsetX(), a.GetOffsetY()), style);
                   });
}

// ======== regions ========

void DICOMSeries::drawKeptSelectionsOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.image) return;
    Focus focus(image);
    if (!focus) return;
    // Selections are kept in shown pixels already.
    for (unsigned long i = 0; i < parts.series->GetSelectionCount(frame); ++i)
    {
        MCRegion* region = nullptr;
        if (!parts.series->GetSelection(frame, i, &region) || !region) continue;
        MCRegion* outline = nullptr;
        // The outline must go back through DeleteRegion at the end of the pass; the region it was
        // made from is not released here.
        if (!region->GetRegion(&outline, 1.0) || !outline) continue;
        PackedColour((unsigned int)region->GetColor()).setFill();
        for (int k = 0; k < outline->m_nPointsNum; ++k)
            NSRectFill(NSRect(outline->m_lpPoint[k].x, outline->m_lpPoint[k].y, 1, 1));
        if (GetDrawShapeCenter())
        {
            const CRect rc = outline->GetRegionRect();
            // With left = 10 and a width of 20 the mark covers 19 to 21, its middle on pixel 20.
            NSRectFill(NSRect(rc.left + rc.Width() / 2 - 1, rc.top + rc.Height() / 2 - 1, 3, 3));
        }
        MCRegion::DeleteRegion(&outline);
    }
}

void DICOMSeries::drawROIsOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    const FrameParts parts = PartsOf(m_pSeries.get(), frame);
    if (!parts.image) return;
    Focus focus(image);
    if (!focus) return;
    const int w = int(parts.image->GetWidth()), h = int(parts.image->GetHeight());
    NSStringAttributes style;
    style.font = NSFont::fontWithName_size(GetMeasurementFontName(), GetMeasurementFontSize(w));
    style.foregroundColor = colorROI;
    SetColour(colorROI);
    for (unsigned long k = 0; k < parts.series->GetRoiCount(frame); ++k)
    {
        CRoi* roi = parts.series->GetRoi(frame, k);
        if (!roi) continue;
        const CRect stored = roi->GetROIRect();
        int left = stored.left, top = stored.top, right = stored.right, bottom = stored.bottom;
        // Both corners are mapped and the size is taken from the results, so a circle in stored
        // pixels becomes an oval where the pixels are not square.
        parts.shape.ToDisplayed(left, top);
        parts.shape.ToDisplayed(right, bottom);
        const int width = right - left, height = bottom - top;
        if (roi->IsRectangle())
            NSFrameRect(NSRect(left, top, width, height));
        else
        {
            NSBezierPath oval = NSBezierPath::bezierPathWithOvalInRect(NSRect(left, top, width, height));
            oval.setLineWidth(1);
            oval.stroke();
        }
        if (GetDrawShapeCenter()) NSRectFill(NSRect(left + width / 2 - 2, top + height / 2 - 2, 5, 5));

        // The number follows the index, not a count of the regions drawn: if index 1 is null, the
        // region at index 2 is still labelled 3.
        const long n = long(k + 1);
        const NSString lines[3] = {
            QString::asprintf("%ld: Min/Max: %d/%d", n, Trunc(roi->GetROIMinValue()), Trunc(roi->GetROIMaxValue())),
            QString::asprintf("%ld: Mean/SD: %.2f/%.2f", n, roi->GetROIMeanValue(), roi->GetROIStdDeviation()),
            QString::asprintf("%ld: Area: %.2f sq.cm", n, roi->GetROIArea())};
        const NSString label = QString::asprintf("%ld", n);
        const NSSize sl = NSStringDrawing::sizeWithAttributes(label, style);
        // The largest height and width of the four texts become the common row height and the
        // width of the block of lines.
        double th = sl.height(), tw = sl.width();
        for (const NSString& line : lines)
        {
            const NSSize s = NSStringDrawing::sizeWithAttributes(line, style);
            th = std::max(th, s.height());
            tw = std::max(tw, s.width());
        }
        const int TH = Trunc(th), TW = Trunc(tw);
        const bool rightHalf = left + (right - left) / 2 > w / 2;
        const double x = rightHalf ? right - TW : left;
        const double labelX = rightHalf ? left - sl.width() - 1 : right + 1;
        const bool upperHalf = top + (bottom - top) / 2 <= h / 2;
        for (int i = 0; i < 3; ++i)
        {
            // With TH = 15, lines under a bottom of 200 start at 205, 220 and 235. Above a top of
            // 300 they start at 250, 265 and 280, so the last one ends 5 pixels short of the
            // region.
            const double y = upperHalf ? bottom + i * TH + 5 : top - (3 - i) * TH - 5;
            NSStringDrawing::drawAtPoint_withAttributes(lines[i], NSPoint(x, y), style);
        }
        NSStringDrawing::drawAtPoint_withAttributes(label, NSPoint(labelX, top + height / 2 - sl.height()), style);
    }
}

void DICOMSeries::drawOverlaysOfFrame_onImage(unsigned long frame, NSImage* image) const
{
    if (!m_pSeries || !m_pSeries->GetImage(frame)) return;
    Focus focus(image);
}

// ======== the chosen groups ========

void DICOMSeries::drawChosenAnnotationsOfFrame_onImage(unsigned long frame, NSImage* image, bool withOverlayStep) const
{
    // getBurntInImageOfFrame hands on its picture untested, so a null one has to end here.
    if (!image) return;
    // Later groups paint over earlier ones, so this order decides what stays visible where they
    // meet. Each method takes and releases the focus itself.
    if (NSSelectAnnotations::getDrawAnnotations())
    {
        drawDefaultAnnotationsOfFrame_onImage_FrameNumber(frame, image, int(frame));
        drawRulersOfFrame_onImage(frame, image);
    }
    if (NSSelectAnnotations::getDrawTextsAndArrows())
    {
        drawAnnotationTextsOfFrame_onImage(frame, image);
        drawAnnotationArrowsOfFrame_onImage(frame, image);
    }
    if (NSSelectAnnotations::getDrawMeasurements())
    {
        drawDistancesOfFrame_onImage(frame, image);
        drawAnglesOfFrame_onImage(frame, image);
    }
    if (NSSelectAnnotations::getDrawROIs()) drawROIsOfFrame_onImage(frame, image);
    if (NSSelectAnnotations::getDrawKeptSelections()) drawKeptSelectionsOfFrame_onImage(frame, image);
    if (withOverlayStep && NSSelectAnnotations::getDrawOverlays()) drawOverlaysOfFrame_onImage(frame, image);
}

NSImage* DICOMSeries::getPictureOfFrame_empty(unsigned long frame, bool empty) const
{
    // The file's overlays go into this picture alone when chosen; views drawn later keep their own setting.
    const bool saved = bViewOverlays;
    // The flag has to change before the picture is made and go back right after it; it is a
    // member, changed here although the method is const.
    bViewOverlays = NSSelectAnnotations::getDrawOverlays();
    NSImage* picture = empty ? getEmptyImageOfFrame(frame) : getImageCopyOfFrame(frame);
    bViewOverlays = saved;
    return picture;
}

NSImage* DICOMSeries::getBurntInImageOfFrame(unsigned long frame) const
{
    NSImage* picture = getPictureOfFrame_empty(frame, false);
    drawChosenAnnotationsOfFrame_onImage(frame, picture, true);
    return picture;
}
