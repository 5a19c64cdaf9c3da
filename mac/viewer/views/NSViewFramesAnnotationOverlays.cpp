// What the annotation and measurement tools leave on a frame, drawn over a tile: texts, arrows,
// distances with their lengths, angles, Cobb angles and polylines with their labels, and the element
// being made on the active tile. Stored points become view points through the tile's transform.
#include "NSViewFrames.h"

#include "AnnotationStyle.h"
#include "CDicomAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CLine.h"
#include "DistanceLabels.h"
#include "FrontEndServices.h"
#include "NSAffineTransform.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSDicomString.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSStringDrawing.h"
#include "NSTool.h"
#include "NSUserOptions.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using AnnotationStyle::AnnotationColour;
using AnnotationStyle::DrawTurned;
using AnnotationStyle::FontNameOf;
using AnnotationStyle::TextOf;

// Converts the degrees of CalculateAngle to radians for arrow heads and distance labels. The
// results are rounded to whole view points, so five decimals are enough. The Cobb arc uses M_PI
// instead.
constexpr double kPi = 3.14159;

// Cuts toward zero on both sides: 2.7 gives 2 and -2.7 gives -2.
int Trunc(double v)
{
    return int(std::trunc(v));
}

// Adds a half and then cuts toward zero, so 2.5 gives 3 and -2.5 gives -2.
int Round(double v)
{
    return int(std::trunc(v + 0.5));
}

// Option colours hold red in the low byte.
NSColor OptionColour(int packed)
{
    // The masks drop anything above the low 24 bits, and alpha is fixed at 1. For example 0xFF8000
    // gives red 0, green 128/255 and blue 1.
    return NSColor::colorWithCalibratedRed_green_blue_alpha((packed & 255) / 255.0, ((packed >> 8) & 255) / 255.0,
                                                            ((packed >> 16) & 255) / 255.0, 1.0);
}

// Shared by ForAnnotations, the Cobb angles and the polylines, so whatever lies under the pointer
// is marked alike.
const NSColor kHighlight = NSColor::colorWithCalibratedRed_green_blue_alpha(1.0, 0.33, 1.0, 1.0);

// A square of 7 by 7 centred on the point: x = 100 covers 97 up to 104. It takes the current fill
// colour, so setOverlayColour has to run first.
void EndMark(int x, int y)
{
    NSRectFill(NSRect(x - 3, y - 3, 7, 7));
}

// Takes neither colour nor width: it strokes with the current stroke colour and the default line
// width of NSBezierPath, which the caller must have set.
void Segment(const NSPoint& a, const NSPoint& b)
{
    NSBezierPath::strokeLineFromPoint_toPoint(a, b);
}
} // namespace

// ======== shared ========

void NSViewFrames::setOverlayColour(const NSColor& colour)
{
    // Both colours are needed, because lines and arcs are stroked while end marks and arrow heads
    // are filled. Text takes its colour from the style's foregroundColor, which the callers set
    // separately.
    colour.setStroke();
    colour.setFill();
}

// The draw methods look up the element under the pointer just when this holds. The tool is read
// again on each call, so a change of tool shows at the next drawing.
bool NSViewFrames::hoverHighlights() const
{
    const int tool = NSTool::getTool();
    return tool == 23 || tool == 24;
}

namespace
{
// The annotations of a kind on the tile's frame, the one under construction first on the active tile,
// each with the colour it is drawn in: its own, or with highlight the highlight colour for the one under
// the pointer (never for the one under construction).
void ForAnnotations(NSViewFrames& view, uint32_t tile, int frame, int kind, bool highlight,
                    const std::function<void(CAnnotation&, const NSColor& colour, bool constructing)>& draw)
{
    // The filter on kind lets four methods share this walk: 1 for texts, 2 for arrows, 3 for
    // distances and 4 for angles. A new kind needs its own number here and its own draw callback.
    CDicomSeries* series = view.getDicomSeriesOfTile(tile);
    // The callbacks rely on this check: they use the series and the tile without testing them
    // again. A negative frame has to stop here too, since the cast to unsigned below would turn it
    // into a huge index.
    if (!series || !view.getTile(tile) || frame < 0) return;
    // Stays null without highlighting. No annotation's address equals null, so each then keeps its
    // own colour.
    const CAnnotation* hover = highlight ? view.getActiveAnnotationOfTile(int(tile)) : nullptr;
    const auto drawOne = [&](CAnnotation& a, bool constructing)
    { draw(a, !constructing && &a == hover ? kHighlight : AnnotationColour(a.GetColor()), constructing); };
    CDicomFrame* pFrame = series->GetFrame((unsigned long)frame);
    // This runs before the test of pFrame, so the annotation being made is drawn even when the
    // series returns no frame. The view holds one such annotation whatever its kind, hence the
    // comparison of types.
    if (int(tile) == view.getActiveTile() && view.pAnnotation && int(view.pAnnotation->GetType()) == kind)
        drawOne(*view.pAnnotation, true);
    if (!pFrame) return;
    for (unsigned long i = 0; i < CDicomAnnotation::GetAnnotationCount(pFrame); ++i)
    {
        CAnnotation* a = CDicomAnnotation::GetAnnotation(pFrame, int(i));
        if (a && int(a->GetType()) == kind) drawOne(*a, false);
    }
}
} // namespace

// ======== texts and arrows ========

void NSViewFrames::drawAnnotationTextsOnTile_andFrame(uint32_t tile, int frame)
{
    if (!GetViewTextsAndArrows()) return;
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    CDicomFile* file = series && frame >= 0 ? series->GetDicomFileFromFrame((unsigned long)frame) : nullptr;
    const CTile* pTile = getTile(tile);
    ForAnnotations(*this, tile, frame, 1, hoverHighlights(),
                   [&](CAnnotation& a, const NSColor& colour, bool)
                   {
                       // An annotation without text has nothing to draw, and its style is not
                       // built.
                       if (!a.GetText()) return;
                       NSStringAttributes style;
                       style.font =
                           NSFont::fontWithName_size(FontNameOf(a), screenTextSizeOfTile(pTile, false));
                       style.foregroundColor = colour;
                       // For a text the offset is the position itself, in image coordinates.
                       // Arrows and distances add it to their stored points instead.
                       NSPoint at(a.GetOffsetX(), a.GetOffsetY());
                       imageToScreenOfTile_Point(int(tile), &at);
                       NSStringDrawing::drawAtPoint_withAttributes(TextOf(file, a.GetText()), at, style);
                   });
}

void NSViewFrames::drawAnnotationArrowsOnTile_andFrame(uint32_t tile, int frame)
{
    if (!GetViewTextsAndArrows()) return;
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    const CTile* pTile = getTile(tile);
    // The head's size follows the frame's own file.
    CDicomFile* file = series && frame >= 0 ? series->GetDicomFileFromFrame((unsigned long)frame) : nullptr;
    ForAnnotations(*this, tile, frame, 2, hoverHighlights(),
                   [&](CAnnotation& a, const NSColor& colour, bool)
                   {
                       setOverlayColour(colour);
                       // Both ends are moved by the offset while still in image coordinates.
                       // Adding it after the transform would make the shift depend on the zoom.
                       NSPoint p0(a.GetPoint(0).x + a.GetOffsetX(), a.GetPoint(0).y + a.GetOffsetY());
                       NSPoint p1(a.GetPoint(1).x + a.GetOffsetX(), a.GetPoint(1).y + a.GetOffsetY());
                       imageToScreenOfTile_Point(int(tile), &p0);
                       imageToScreenOfTile_Point(int(tile), &p1);
                       // Has to come before Segment, which has no width argument of its own.
                       NSBezierPath::setDefaultLineWidth(1.4);
                       Segment(p0, p1);
                       const double z = pTile->GetScale();
                       // The head is 3 image points long up to 256 columns and grows in proportion
                       // above that: 512 columns give 6, and 600 give 7.03, cut to 7. Without a
                       // file it stays at 3.
                       double s0 = 3;
                       if (file && file->m_nColumns > 256) s0 = Trunc(file->m_nColumns * 3 / 256.0);
                       // Scales the head with the tile and sets the lowest bit to make the length
                       // odd: 6 at scale 1 becomes 7. At very small scales the length is still 1,
                       // so it does not reach zero.
                       const int h = Round(Trunc(s0) * z) | 1;
                       const double half = h / 2.0 + 1;
                       const double r =
                           CAnnotation::CalculateAngle(CPoint(Trunc(p0.x()), Trunc(p0.y())), CPoint(Trunc(p1.x()), Trunc(p1.y()))) *
                           kPi / 180;
                       // The tip is p0, and B is the middle of the base, h further along toward
                       // p1. The minus before the sine is there because the angle counts against
                       // the direction of y. With h = 7, half = 4.5, the tip at (100, 50) and an
                       // angle of 0, B is (107, 50) and the corners are (107, 46) and (107, 55).
                       const NSPoint B(Round(p0.x() + h * std::cos(r)), Round(p0.y() - h * std::sin(r)));
                       NSBezierPath head;
                       head.moveToPoint(NSPoint(Round(p0.x()), Round(p0.y())));
                       head.lineToPoint(NSPoint(Round(B.x() - half * std::sin(r)), Round(B.y() - half * std::cos(r))));
                       head.lineToPoint(NSPoint(Round(B.x() + half * std::sin(r)), Round(B.y() + half * std::cos(r))));
                       head.closePath();
                       head.fill();
                   });
}

// ======== distances ========

void NSViewFrames::drawDistancesOnTile_andFrame(uint32_t tile, int frame)
{
    if (!GetViewMeasurements()) return;
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    const CTile* pTile = getTile(tile);
    ForAnnotations(
        *this, tile, frame, 3, hoverHighlights(),
        [&](CAnnotation& a, const NSColor& colour, bool)
        {
            setOverlayColour(colour);
            // i0 and i1 remain in image coordinates for the label texts, while P0 and P1 become
            // their view positions for the drawing.
            CPoint i0 = a.GetPoint(0), i1 = a.GetPoint(1);
            i0 += CPoint(a.GetOffsetX(), a.GetOffsetY());
            i1 += CPoint(a.GetOffsetX(), a.GetOffsetY());
            int x0 = i0.x, y0 = i0.y, x1 = i1.x, y1 = i1.y;
            imageToScreenOfTile_XPos_YPos(int(tile), &x0, &y0);
            imageToScreenOfTile_XPos_YPos(int(tile), &x1, &y1);
            CPoint P0(x0, y0), P1(x1, y1);
            // Turned on the shown line, so that the label reads from left to right.
            double theta = CAnnotation::CalculateAngle(P0, P1);
            if (std::fabs(theta) > 90)
            {
                // The image points are swapped together with the view points, so that i0 still
                // belongs to P0 when the labels are made. An angle of 135 becomes -45; exactly 90
                // is left as it is.
                std::swap(P0, P1);
                std::swap(i0, i1);
                theta = CAnnotation::CalculateAngle(P0, P1);
            }
            const double r = theta * kPi / 180;
            EndMark(P0.x, P0.y);
            EndMark(P1.x, P1.y);
            NSStringAttributes style;
            style.font = NSFont::fontWithName_size(FontNameOf(a), screenTextSizeOfTile(pTile, true));
            style.foregroundColor = colour;
            style.centred = true;
            // A length in view points, used for placing the labels. The length shown to the user
            // comes from DistanceLabels.
            const double D = CAnnotation::CalculateDistance(P0, P1);

            const DistanceLabels labels = DistanceLabels::Of(series, (unsigned long)frame, a, i0, i1);
            const NSString &line1 = labels.first, &line2 = labels.second;

            const NSSize s1 = NSStringDrawing::sizeWithAttributes(line1, style);
            // An empty second label counts as zero in both sizes, so it cannot widen the space
            // kept for the first.
            const NSSize s2 = line2.isEmpty() ? NSSize(0, 0) : NSStringDrawing::sizeWithAttributes(line2, style);
            const double Wt = std::max(s1.width(), s2.width()), Ht = std::max(s1.height(), s2.height());
            // dir runs along the line from P0 to P1, and n is at right angles to it. For a level
            // line they are (1, 0) and (0, 1).
            const NSPoint dir(std::cos(r), -std::sin(r)), n(std::sin(r), std::cos(r));
            const NSPoint p0(P0.x, P0.y), p1(P1.x, P1.y);
            NSPoint G0, G1;
            if (D > Wt)
            {
                // Half of the room left beside the label. With D = 100 and Wt = 40 it is 30, so G0
                // lies 30 from p0 and G1 lies 30 before p1, leaving 40 for the text.
                const int half = Trunc((D - Wt) / 2);
                G0 = NSPoint(Round(p0.x() + std::cos(r) * half), Round(p0.y() - std::sin(r) * half));
                G1 = NSPoint(Round(p1.x() - std::cos(r) * half), Round(p1.y() + std::sin(r) * half));
            }
            else
                G0 = G1 = NSPoint(Round(p0.x() + D * dir.x()), Round(p0.y() + D * dir.y()));
            // The line is broken for a single label with more than 4 points to spare. With Wt =
            // 40, a line of 50 is broken, while one of 42 is drawn whole with the label beside it.
            // Two labels go on either side of an unbroken line.
            const bool gap = line2.isEmpty() && D > Wt + 4;
            if (gap)
            {
                Segment(p0, G0);
                Segment(G1, p1);
            }
            else
                Segment(p0, p1);
            const auto rounded = [](const NSPoint& q) { return NSPoint(Round(q.x()), Round(q.y())); };
            if (line2.isEmpty())
            {
                NSPoint T;
                // Starting half the text height back along n puts the middle of the text on the
                // line, inside the gap.
                if (gap)
                    T = G0 - (Ht / 2) * n;
                else
                {
                    // The shift may be negative, which keeps a label centred on a line shorter
                    // than itself: D = 20 and Wt = 40 start it 10 before p0. The eighth of the
                    // height then moves it off the line.
                    const NSPoint Q = p0 + ((D - Wt) / 2) * dir;
                    T = Q + (Ht / 8) * n;
                }
                DrawTurned(line1, rounded(T), theta, style);
            }
            else
            {
                // Each label is centred by its own width. The first starts an eighth of its height
                // beyond the line along n, the second a full height before it, so the line runs
                // between them.
                const NSPoint Q1 = p0 + ((D - s1.width()) / 2) * dir, Q2 = p0 + ((D - s2.width()) / 2) * dir;
                DrawTurned(line1, rounded(Q1 + (s1.height() / 8) * n), theta, style);
                DrawTurned(line2, rounded(Q2 - s2.height() * n), theta, style);
            }
        });
}

// ======== angles ========

void NSViewFrames::drawAnglesOnTile_andFrame(uint32_t tile, int frame)
{
    if (!GetViewMeasurements()) return;
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    const CTile* pTile = getTile(tile);
    CDicomFile* file = series && frame >= 0 ? series->GetDicomFileFromFrame((unsigned long)frame) : nullptr;
    ForAnnotations(*this, tile, frame, 4, hoverHighlights(),
                   [&](CAnnotation& a, const NSColor& colour, bool constructing)
                   {
                       setOverlayColour(colour);
                       // Point 0 is the vertex, and points 1 and 2 are the ends of the legs. The
                       // offset is not added to them, because for an angle it holds the place of
                       // the label.
                       int v[3][2];
                       for (int k = 0; k < 3; ++k)
                       {
                           v[k][0] = a.GetPoint(k).x;
                           v[k][1] = a.GetPoint(k).y;
                           imageToScreenOfTile_XPos_YPos(int(tile), &v[k][0], &v[k][1]);
                       }
                       const NSPoint V(v[0][0], v[0][1]), A(v[1][0], v[1][1]), B(v[2][0], v[2][1]);
                       Segment(V, A);
                       Segment(V, B);
                       EndMark(v[1][0], v[1][1]);
                       EndMark(v[2][0], v[2][1]);
                       const double a1 = CAnnotation::CalculateAngle(CPoint(v[0][0], v[0][1]), CPoint(v[1][0], v[1][1]));
                       const double a2 = CAnnotation::CalculateAngle(CPoint(v[0][0], v[0][1]), CPoint(v[2][0], v[2][1]));
                       NSBezierPath arc;
                       // The angles are negated because the path counts them the other way round,
                       // which also reverses their order. With a1 = 60 and a2 = 10 the arc runs
                       // from -60 to -10.
                       if (a1 > a2)
                           arc.appendBezierPathWithArcWithCenter_radius_startAngle_endAngle(V, 20, -a1, -a2);
                       else
                           arc.appendBezierPathWithArcWithCenter_radius_startAngle_endAngle(V, 20, -a2, -a1);
                       arc.setLineWidth(2);
                       arc.stroke();
                       // At this step of the construction the legs and the arc are shown without a
                       // label.
                       if (constructing && nStep == 1) return;
                       NSStringAttributes style;
                       style.font =
                           NSFont::fontWithName_size(FontNameOf(a), screenTextSizeOfTile(pTile, true));
                       style.foregroundColor = colour;
                       int x = a.GetOffsetX(), y = a.GetOffsetY();
                       imageToScreenOfTile_XPos_YPos(int(tile), &x, &y);
                       // The number is the annotation's stored text, not worked out from the legs
                       // drawn above; just the degree sign is added.
                       NSStringDrawing::drawAtPoint_withAttributes(TextOf(file, a.GetText()) + QStringLiteral("\u00b0"),
                                                                   NSPoint(x, y), style);
                   });
}

// ======== Cobb angles and polylines ========

void NSViewFrames::drawCobbAnglesOnTile_andFrame(uint32_t tile, int frame)
{
    if (!GetViewMeasurements()) return;
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    const CTile* pTile = getTile(tile);
    CDicomFrame* pFrame = series && frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
    // Cobb angles do not go through ForAnnotations, so the frame and tile are tested here. Without
    // a frame, even the angle being made is not drawn.
    if (!pFrame || !pTile) return;
    NSStringAttributes style;
    // One font from the options serves all Cobb angles, whereas annotations name their own through
    // FontNameOf.
    style.font = NSFont::fontWithName_size(GetMeasurementFontName(), screenTextSizeOfTile(pTile, true));
    const auto view = [&](const CPoint& p)
    {
        NSPoint q(p.x, p.y);
        imageToScreenOfTile_Point(int(tile), &q);
        return q;
    };
    // Draws whatever lines exist, so a Cobb angle with one line so far already shows. Colours must
    // be set before the call.
    const auto lines = [&](const CCobbAngle& cobb)
    {
        for (unsigned long n = 0; n < cobb.GetLineCount(); ++n)
            if (const CLine* line = cobb.GetLine(n))
            {
                const NSPoint a = view(line->GetFirstPoint()), b = view(line->GetLastPoint());
                Segment(a, b);
                EndMark(Trunc(a.x()), Trunc(a.y()));
                EndMark(Trunc(b.x()), Trunc(b.y()));
            }
    };
    const NSColor colour = OptionColour(GetAngleColor());
    // The angle being made lives in the view, apart from the frame's list. It is drawn in the
    // option colour, and its label appears once GetAngle succeeds.
    if (int(tile) == getActiveTile() && bMeasureCobbAngle)
    {
        setOverlayColour(colour);
        style.foregroundColor = colour;
        lines(clCobbAngle);
        double angle = 0;
        if (clCobbAngle.GetAngle(angle))
            NSStringDrawing::drawAtPoint_withAttributes(
                QString::asprintf("%.2f\u00b0", angle), view(CPoint(clCobbAngle.GetOffsetX(), clCobbAngle.GetOffsetY())),
                style);
    }
    CCobbAngle* hover = hoverHighlights() ? getActiveCobbAngleOfTile(int(tile)) : nullptr;
    for (long long i = 0; i < pFrame->GetCobbAngleCount(); ++i)
    {
        CCobbAngle* cobb = pFrame->GetCobbAngle(i);
        if (!cobb) continue;
        // An unfinished angle keeps the option colour even under the pointer.
        const NSColor c = cobb == hover && cobb->IsFinalized() ? kHighlight : colour;
        setOverlayColour(c);
        style.foregroundColor = c;
        lines(*cobb);
        // The construction below needs both lines, so an incomplete angle ends with its lines and
        // gets no label.
        if (!cobb->IsFinalized() || cobb->GetLineCount() < 2) continue;
        double a = 0;
        const bool reported = cobb->GetAngle(a);
        // An angle above 90 is replaced by its supplement: 130 becomes 50. The first line's ends
        // are then swapped below, so that the drawn legs open by the same smaller angle as the
        // label.
        const bool reversed = reported && a > 90;
        if (reversed) a = 180 - a;
        const CLine* l0 = cobb->GetLine(0);
        const CLine* l1 = cobb->GetLine(1);
        CPoint F0 = l0->GetFirstPoint(), L0 = l0->GetLastPoint();
        if (reversed) std::swap(F0, L0);
        const CPoint F1 = l1->GetFirstPoint(), L1 = l1->GetLastPoint();
        // M sets the length of the helper leg: the whole second line if it is shorter than 80,
        // otherwise half of it. From (10, 10) to (110, 10) the length is 100, so M is (60, 10).
        CPoint M = L1;
        if (CAnnotation::CalculateDistance(F1, L1, 1, 1) >= 80)
            M = CPoint(F1.x + Trunc((L1.x - F1.x) / 2.0 + 0.5), F1.y + Trunc((L1.y - F1.y) / 2.0 + 0.5));
        // Carries the direction of the second line over to F0, giving two lines that may lie far
        // apart a common vertex where the angle can be drawn.
        NSPoint E(F0.x + (M.x - F1.x), F0.y + (M.y - F1.y));
        // Receives E by address, so E may be changed here; its view position must be taken
        // afterwards.
        setPointInsideImageOfTile_centerPoint_Point(int(tile), NSPoint(F0.x, F0.y), &E);
        const NSPoint vF0 = view(F0), vL0 = view(L0), vE = view(CPoint(Trunc(E.x()), Trunc(E.y())));
        // A solid black line goes under the dashes, so the helper leg shows black between its
        // coloured parts. The stroke colour is then put back for the dashes and the arc; the fill
        // colour was not touched, and EndMark still uses it.
        NSColor::blackColor().setStroke();
        Segment(vF0, vE);
        c.setStroke();
        NSBezierPath dashed;
        dashed.moveToPoint(vF0);
        dashed.lineToPoint(vE);
        const double dash[2] = {4, 4};
        dashed.setLineDash_count_phase(dash, 2, 0);
        dashed.setLineWidth(1);
        dashed.stroke();
        EndMark(Trunc(vF0.x()), Trunc(vF0.y()));
        const CPoint w0(Trunc(vF0.x()), Trunc(vF0.y())), wL(Trunc(vL0.x()), Trunc(vL0.y())), wE(Trunc(vE.x()), Trunc(vE.y()));
        double t1 = CAnnotation::CalculateAngle(w0, wL), t2 = CAnnotation::CalculateAngle(w0, wE);
        const double lengthL = std::hypot(wL.x - w0.x, wL.y - w0.y), lengthE = std::hypot(wE.x - w0.x, wE.y - w0.y);
        // Stays 4 short of the shorter leg and reaches 16 at most. A leg of 12 gives 8; a leg of
        // 10 gives 6, which is below the limit of 7, so no arc is drawn.
        const int radius = Trunc(std::min({lengthL, lengthE, 20.0}) - 4);
        const auto end = [&](double t)
        { return CPoint(Round(w0.x + radius * std::cos(t * M_PI / 180)), Round(w0.y - radius * std::sin(t * M_PI / 180))); };
        // Also leaves the arc out when both its ends round to the same point, as for nearly
        // parallel lines.
        if (radius >= 7 && end(t1) != end(t2))
        {
            // Brings both angles into 0 to 360 before they are turned to the path's direction. For
            // instance t1 = 30 and t2 = -20 give A1 = 330 and A2 = 20.
            if (t1 < 0) t1 += 360;
            if (t2 < 0) t2 += 360;
            const double A1 = 360 - t1, A2 = 360 - t2;
            // The shorter of the two arcs between the legs.
            double from = A1, to = A2;
            // The path runs from the start toward growing angles and passes through 360, so the
            // order of the two decides which arc appears. A1 = 330 and A2 = 20 stay in order and
            // span 50; A1 = 300 and A2 = 260 are exchanged and span 40.
            if (A1 >= 0 && A1 < 180)
            {
                if (!(A2 - A1 >= 0 && A2 - A1 <= 180)) from = A2, to = A1;
            }
            else if (A1 - A2 >= 0 && A1 - A2 <= 180)
                from = A2, to = A1;
            NSBezierPath arc;
            arc.appendBezierPathWithArcWithCenter_radius_startAngle_endAngle(NSPoint(w0.x, w0.y), radius, from, to);
            arc.setLineWidth(2);
            arc.stroke();
        }
        // Shows the angle after the change to its supplement, at the stored offset taken as an
        // image position.
        if (reported)
            NSStringDrawing::drawAtPoint_withAttributes(QString::asprintf("%.2f\u00b0", a),
                                                        view(CPoint(cobb->GetOffsetX(), cobb->GetOffsetY())), style);
    }
}

void NSViewFrames::drawPolylinesOnTile_andFrame(uint32_t tile, int frame)
{
    if (!GetViewMeasurements()) return;
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    const CTile* pTile = getTile(tile);
    CDicomFrame* pFrame = series && frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
    // A frame implies a series, so the draw lambda can use series without a test of its own.
    if (!pFrame || !pTile) return;
    NSStringAttributes style;
    style.font = NSFont::fontWithName_size(GetMeasurementFontName(), screenTextSizeOfTile(pTile, true));
    const NSColor colour = OptionColour(GetPolylineColor());
    // Serves both the polyline being made and the stored ones. It sets the colour in the shared
    // style each time, so a highlighted polyline does not tint the next one.
    const auto draw = [&](CPolyline& polyline, const NSColor& c)
    {
        setOverlayColour(c);
        style.foregroundColor = c;
        const unsigned long count = polyline.GetLineCount();
        for (unsigned long n = 0; n < count; ++n)
            if (const CLine* line = polyline.GetLine(n))
            {
                NSPoint a(line->GetFirstPoint().x, line->GetFirstPoint().y), b(line->GetLastPoint().x, line->GetLastPoint().y);
                imageToScreenOfTile_Point(int(tile), &a);
                imageToScreenOfTile_Point(int(tile), &b);
                Segment(a, b);
                // Marks go on the two outer ends and not on the joints: a polyline of three lines
                // gets two marks. With a single line both conditions hold for it.
                if (n == 0) EndMark(Trunc(a.x()), Trunc(a.y()));
                if (n + 1 == count) EndMark(Trunc(b.x()), Trunc(b.y()));
            }
        NSPoint at(polyline.GetOffsetX(), polyline.GetOffsetY());
        imageToScreenOfTile_Point(int(tile), &at);
        // The length is worked out again at each drawing from the current lines, so the label
        // follows a polyline while it is being made or changed.
        const CStringA text = series->CalculatePolylineLength(frame, &polyline);
        NSStringDrawing::drawAtPoint_withAttributes(QString::fromUtf8(text.GetString()), at, style);
    };
    if (int(tile) == getActiveTile() && bPolyline) draw(clPolyline, colour);
    CPolyline* hover = hoverHighlights() ? getActivePolylineOfTile(int(tile)) : nullptr;
    // Null entries are skipped, so the comparison with a null hover cannot pick out a polyline by
    // mistake.
    for (long long i = 0; i < pFrame->GetPolylineCount(); ++i)
        if (CPolyline* polyline = pFrame->GetPolyline(i)) draw(*polyline, polyline == hover ? kHighlight : colour);
}
