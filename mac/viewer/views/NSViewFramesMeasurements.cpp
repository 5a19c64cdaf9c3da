// The frames view's measuring tools: distances (inside the active ultrasound region on such images),
// angles with the vertex clicked first or second, Cobb angles and polylines, each built while the user
// clicks with a rubber band to the pointer and handed to the frame when done; and the dragging of their
// end points and labels. Points are kept in the file's stored pixels.
#include "NSViewFrames.h"

#include "CDicomAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CLine.h"
#include "CUSRegion.h"
#include "CTileTransform.h"
#include "MCImage.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSTool.h"
#include "NSUserOptions.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns pointer actions into measurements, with action 0 a press, 1 a move and 2 the release that
// ends a drag. The creating handlers are small state machines: nStep counts the clicks, a flag per
// tool says that drawing is under way, and pAnnotation, clCobbAngle or clPolyline holds the
// unfinished shape until it goes to the series or frame. The drag handlers find an existing object
// on the press, keep a borrowed pointer to it and change it in place until the release. nStep,
// ptStart and ptFirst are shared by the tools, and whether a point holds view points or stored
// pixels depends on the handler, so one interaction has to end before another starts.
int Trunc(double v)
{
    return int(std::trunc(v));
}

// Cuts the fraction toward zero rather than rounding: 12.9 becomes 12 and -0.7 becomes 0. Code
// that wants the nearest pixel adds 0.5 before truncating.
CPoint Whole(const NSPoint& p)
{
    return CPoint(Trunc(p.x()), Trunc(p.y()));
}

_POINT Pt(const NSPoint& p)
{
    return _POINT{Trunc(p.x()), Trunc(p.y())};
}

// Both points must be in the same coordinates, here stored pixels. Near is handed no scale, so the
// zoom has to be dealt with by converting the pointer first.
bool Within3(const CPoint& q, const NSPoint& p)
{
    return CTileTransform::Near(q.x, q.y, p.x(), p.y());
}

// Used for the half turn in placeAngleLabel, not for measured values. The rounding shifts a point
// by about 0.003 pixels at a radius of 1000.
constexpr double kPi = 3.14159;
} // namespace

// ======== elements and label sizes ========

bool NSViewFrames::toolImageSize(int tile, int& width, int& height)
{
    // Each lookup feeds the next and a missing link passes null on, so the one test of pTile
    // covers a negative tile, no series, no frame, no picture and no tile. On failure width and
    // height are left untouched, which is why callers set them to 0 first.
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    const int f = series ? getFrameOfTile(uint32_t(tile)) : -1;
    CDicomFrame* frame = f >= 0 ? series->GetFrame((unsigned long)f) : nullptr;
    MCImage* image = frame ? frame->GetImage() : nullptr;
    CTile* pTile = image ? getTile(uint32_t(tile)) : nullptr;
    if (!pTile) return false;
    // Elements live on the stored pixels the frame's picture was stretched from.
    width = int(image->GetWidth());
    height = int(image->GetHeight());
    // The picture's size is set on a copy, so asking for the stored size does not alter the tile
    // on display.
    CTile shown = *pTile;
    shown.SetImageSize(width, height);
    CTileTransform(shown, getPixelShapeOfTile(tile)).StoredImageSize(width, height);
    return true;
}

// Returns a new object that the caller owns, or null when the tile shows no image. The click
// handlers pass the same point twice, so a line starts with zero length and grows with the
// pointer. Region 0 is what the plain distance tool passes.
CAnnotation* NSViewFrames::createDistanceAnnotationOnTile_startPoint_endPoint_usRegion(int tile, NSPoint start,
                                                                                     NSPoint end,
                                                                                     unsigned long region)
{
    int w = 0, h = 0;
    if (!toolImageSize(tile, w, h)) return nullptr;
    auto* a = new CAnnotation(_MANNOTATION::DISTANCE);
    a->SetParentRect(CRect(0, 0, w, h));
    a->SetPoint(0, Pt(start));
    a->SetPoint(1, Pt(end));
    a->SetUSRegion(region);
    char text[128];
    // Computed from the truncated points, the same whole pixels that were just stored as the ends,
    // so text and line start out in agreement.
    std::snprintf(text, sizeof text, "%.2f", CAnnotation::CalculateDistance(Whole(start), Whole(end)));
    a->SetText(text);
    return a;
}

// Point 0 is the vertex and points 1 and 2 are the arm ends, whichever was clicked first;
// refreshAngleText and the dragging code rely on this order. The caller owns the result, and null
// means no image size could be found.
CAnnotation* NSViewFrames::createAngleAnnotationOnTile_startPoint_endPoint1_endPoint2(int tile, NSPoint vertex,
                                                                                    NSPoint end1, NSPoint end2)
{
    int w = 0, h = 0;
    if (!toolImageSize(tile, w, h)) return nullptr;
    auto* a = new CAnnotation(_MANNOTATION::ANGLE);
    a->SetParentRect(CRect(0, 0, w, h));
    a->SetPoint(0, Pt(vertex));
    a->SetPoint(1, Pt(end1));
    a->SetPoint(2, Pt(end2));
    return a;
}

CAnnotation* NSViewFrames::createCoobAngleAnnotationOnTile_startPoint_endPoint1_endPoint2(int tile, NSPoint vertex,
                                                                                        NSPoint end1, NSPoint end2)
{
    return createAngleAnnotationOnTile_startPoint_endPoint1_endPoint2(tile, vertex, end1, end2);
}

// Uses the image text size, because placeAngleLabel adds the result to coordinates in stored
// pixels. Without a tile the size is 0 by 0.
NSSize NSViewFrames::getMeasurementTextSizeOfTile_Value(int tile, const NSString& value)
{
    const CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!pTile) return NSSize(0, 0);
    NSStringAttributes attributes;
    attributes.font = NSFont::fontWithName_size(GetMeasurementFontName(), imageTextSizeOfTile(pTile, true));
    attributes.foregroundColor = colorAnnotation;
    attributes.centred = true;
    return NSStringDrawing::sizeWithAttributes(value, attributes);
}

// Decodes the bytes as UTF-8 before measuring, so a degree sign, two bytes long, counts as one
// character.
NSSize NSViewFrames::getMeasurementTextSizeOfTile_andValue(int tile, const CStringA& value)
{
    return getMeasurementTextSizeOfTile_Value(tile, QString::fromUtf8(value.GetString()));
}

// Uses the screen text size, unlike the measurement text above, because polyline labels are
// compared with the pointer and placed in view points.
NSSize NSViewFrames::getPolylineTextSizeOfTile_andValue(int tile, const CStringA& value)
{
    const CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!pTile) return NSSize(0, 0);
    NSStringAttributes attributes;
    attributes.font = NSFont::fontWithName_size(GetMeasurementFontName(), screenTextSizeOfTile(pTile, true));
    attributes.foregroundColor = colorAnnotation;
    attributes.centred = true;
    return NSStringDrawing::sizeWithAttributes(QString::fromUtf8(value.GetString()), attributes);
}

// ======== polyline lookup ========

bool NSViewFrames::polylineLabelHolds(int tile, CPolyline& polyline, const NSPoint& view)
{
    // No label rectangle is stored. It is rebuilt at each test from the length text for the active
    // frame and the polyline's offset, so the area that reacts grows and shrinks with the text.
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(tile));
    if (!series) return false;
    const CStringA text = series->CalculatePolylineLength(series->GetActiveFrame(), &polyline);
    const NSSize size = getPolylineTextSizeOfTile_andValue(tile, text);
    // The offset is the label's upper left corner in stored pixels and must be mapped to the view
    // before the pointer is compared. With the corner at (100.7, 50.2) and a text of 40.5 by 12.3,
    // hits run from 100 to 140 across and from 50 to 62 down, edges included.
    NSPoint corner(polyline.GetOffsetX(), polyline.GetOffsetY());
    imageToScreenOfTile_Point(tile, &corner);
    const double x = Trunc(corner.x()), y = Trunc(corner.y());
    return x <= view.x() && view.x() <= Trunc(x + size.width()) && y <= view.y() &&
           view.y() <= Trunc(y + size.height());
}

// Returns an index into the active frame's polylines, or -1. Within a polyline the end points are
// tried before the label, and when several polylines match the lowest index wins.
long NSViewFrames::getPolylineOfTile_Point(int tile, NSPoint point)
{
    CDicomFrame* frame = tile < 0 ? nullptr : activeFrameOfTile(tile);
    if (!frame || frame->GetPolylineCount() == 0) return -1;
    // A copy is converted because both forms are needed: end points are compared in stored pixels,
    // the label in view points.
    NSPoint c = point;
    if (!screenToImageOfTile_Point_ChangeAspect(tile, &c, true)) return -1;
    for (long long i = 0; i < frame->GetPolylineCount(); ++i)
    {
        CPolyline* polyline = frame->GetPolyline(i);
        if (!polyline) continue;
        for (unsigned long n = 0; n < polyline->GetLineCount(); ++n)
            if (const CLine* line = polyline->GetLine(n))
                if (Within3(line->GetFirstPoint(), c) || Within3(line->GetLastPoint(), c)) return long(i);
        if (polylineLabelHolds(tile, *polyline, point)) return long(i);
    }
    return -1;
}

// Looks under the position held in ptGlobal, not under a point passed in. The result belongs to
// the frame and is null when nothing is hit.
CPolyline* NSViewFrames::getActivePolylineOfTile(int tile)
{
    const long i = getPolylineOfTile_Point(tile, ptGlobal);
    CDicomFrame* frame = i < 0 ? nullptr : activeFrameOfTile(tile);
    return frame ? frame->GetPolyline(i) : nullptr;
}

// Answers for labels alone; a pointer on an end point gives false here although
// getPolylineOfTile_Point would report it. moveLabel depends on this to tell a label drag from a
// point drag.
bool NSViewFrames::cursorInsidePolylineText_Point(uint32_t tile, NSPoint point)
{
    CDicomFrame* frame = activeFrameOfTile(int(tile));
    if (!frame) return false;
    for (long long i = 0; i < frame->GetPolylineCount(); ++i)
        if (CPolyline* polyline = frame->GetPolyline(i); polyline && polylineLabelHolds(int(tile), *polyline, point))
            return true;
    return false;
}

// ======== distances ========

int NSViewFrames::toolTile(const NSPoint& point)
{
    // Only presses on the active tile reach the tools; moves may leave it and still draw there.
    const int active = getActiveTile();
    return active >= 0 ? active : getTileOfPoint(point);
}

// Takes ownership of the annotation and frees one left from an unfinished measurement. A null
// argument means creation failed: the tool's flag is cleared and nStep is not advanced. On success
// the tracking area is installed, and insertMeasurement removes it again.
bool NSViewFrames::beginMeasurement(CAnnotation* annotation, bool& flag)
{
    delete pAnnotation;
    pAnnotation = annotation;
    if (!pAnnotation)
    {
        flag = false;
        return false;
    }
    installTrackingArea();
    nStep = 1;
    return true;
}

// Ends a measurement begun by beginMeasurement. The working object is freed right after being
// passed by reference, so nothing may hold on to its address. Clean-up also runs when there is no
// series, in which case the measurement is dropped. The tool's own flag is left to the caller.
void NSViewFrames::insertMeasurement(bool angle)
{
    removeTrackingArea();
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(getActiveTile()));
    if (series && pAnnotation)
    {
        if (angle)
            series->InsertAngleAnnotation(*pAnnotation);
        else
            series->InsertDistanceAnnotation(*pAnnotation);
    }
    delete pAnnotation;
    pAnnotation = nullptr;
    nStep = 0;
    setNeedsDisplay(true);
}

// First press starts the line, moves stretch it, second press ends it. ptFirst keeps the fixed end
// in stored pixels for the whole time.
bool NSViewFrames::onMeasureDistanceAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    if (action == 0 && nStep == 0)
    {
        bMeasureDistance = cursorInsideImage_Point(uint32_t(tile), point) != 0;
        if (!bMeasureDistance) return false;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        if (!beginMeasurement(createDistanceAnnotationOnTile_startPoint_endPoint_usRegion(tile, p, p, 0),
                              bMeasureDistance))
            return true;
        ptFirst = p;
        return bMeasureDistance;
    }
    if (action == 1 && nStep == 1 && pAnnotation)
    {
        NSPoint q = point;
        // This conversion may give a point outside the picture; the next call brings it back in,
        // with ptFirst as the reference.
        screenToImageNoTransformOfTile_Point_ChangeAspect(tile, &q, true);
        setPointInsideImageOfTile_centerPoint_Point(tile, ptFirst, &q);
        double a = CAnnotation::CalculateAngle(Whole(ptFirst), Whole(q));
        // Keeps the label from standing on its head. A line running at 150 degrees is measured
        // again from its other end, whose direction is -30 degrees. Only the text angle changes;
        // the points stay in click order.
        if (std::fabs(a) > 90) a = CAnnotation::CalculateAngle(Whole(q), Whole(ptFirst));
        pAnnotation->SetFontAngle(a);
        pAnnotation->SetPoint(0, Pt(ptFirst));
        pAnnotation->SetPoint(1, Pt(q));
        setNeedsDisplay(true);
        return bMeasureDistance;
    }
    if (action == 0 && nStep == 1)
    {
        // The move branch is run once more so that the line ends exactly where the second press
        // fell. This has to come before insertMeasurement, which frees the annotation and resets
        // nStep.
        onMeasureDistanceAction_inPoint(1, point);
        insertMeasurement(false);
        bMeasureDistance = false;
        return true;
    }
    return bMeasureDistance;
}

// Differs from the plain distance in keeping the first click as view points in ptStart: the edge
// limits and axis locking below work in the view, and both ends are converted afresh on each move.
bool NSViewFrames::onUSMeasurementAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(tile));
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    if (action == 0 && nStep == 0)
    {
        bMeasureDistance = cursorInsideUSRegion_Point(uint32_t(tile), point);
        if (!file || !bMeasureDistance) return bMeasureDistance;
        ptStart = point;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        if (beginMeasurement(
                createDistanceAnnotationOnTile_startPoint_endPoint_usRegion(tile, p, p, file->GetCurrentUSRegion() + 1),
                bMeasureDistance))
            ptFirst = p;
        return true;
    }
    const CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (action == 1 && nStep == 1 && pAnnotation && pAnnotation->GetType() == _MANNOTATION::DISTANCE && pTile)
    {
        NSPoint P = point;
        const CRect R = pTile->GetDestRect();
        const NSPoint S = ptStart;
        // Pulls P back onto an edge of the tile's destination rectangle without changing the
        // line's direction. With S (100, 100), P (300, 200) and the right edge at 200, y is 100 +
        // 100 * 100 / 200 = 150, so P becomes (200, 150). The equality tests avoid a division by
        // zero.
        const auto slope = [&](double at, bool vertical)
        {
            // Along S -> P to the edge, the other coordinate truncated.
            if (vertical)
            {
                const double y = P.x() == S.x() ? P.y() : S.y() + (at - S.x()) * (P.y() - S.y()) / (P.x() - S.x());
                P = NSPoint(at, Trunc(y));
            }
            else
            {
                const double x = P.y() == S.y() ? P.x() : S.x() + (at - S.y()) * (P.x() - S.x()) / (P.y() - S.y());
                P = NSPoint(Trunc(x), at);
            }
        };
        // Each test sees P as the one before left it, so a pointer beyond a corner is first
        // brought to the side edge and then, if still needed, to the top or bottom.
        if (P.x() < R.left) slope(R.left, true);
        if (P.x() > R.right) slope(R.right, true);
        if (P.y() < R.top) slope(R.top, false);
        if (P.y() > R.bottom) slope(R.bottom, false);
        CUSRegion* region = file ? file->GetUSRegion() : nullptr;
        // Where the axes carry different units a slanted line would mix them, so in this key state
        // the line is locked to the axis with the larger step. From (50, 50) to (90, 60) the end
        // becomes (90, 50); equal steps give a vertical line.
        if (nKeyState == 1 && region && region->GetUnitsX() != region->GetUnitsY())
        {
            if (std::fabs(P.x() - S.x()) > std::fabs(P.y() - S.y()))
                P.setY(S.y());
            else
                P.setX(S.x());
        }
        // Converted only now, since the limiting and locking above need view points.
        NSPoint a = S, b = P;
        screenToUSRegionOfTile_Point(getActiveTile(), &a);
        screenToUSRegionOfTile_Point(getActiveTile(), &b);
        double angle = CAnnotation::CalculateAngle(Whole(a), Whole(b));
        if (std::fabs(angle) > 90)
        {
            // Here the ends change places along with the text angle, so point 0 need not be the
            // first click. Both are derived from ptStart and the pointer on each move, so the
            // swaps do not add up.
            std::swap(a, b);
            angle = CAnnotation::CalculateAngle(Whole(a), Whole(b));
        }
        pAnnotation->SetFontAngle(angle);
        pAnnotation->SetPoint(0, Pt(a));
        pAnnotation->SetPoint(1, Pt(b));
        setNeedsDisplay(true);
        return true;
    }
    if (action == 0 && nStep == 1)
    {
        // The line is kept as the last move left it; the position of this press is not read.
        insertMeasurement(false);
        bMeasureDistance = false;
        return true;
    }
    return bMeasureDistance;
}

// ======== angles ========

void NSViewFrames::refreshAngleText(int tile, CAnnotation& angle)
{
    // The value is the angle as shown: on pixels stretched from a non-square grid the stored points
    // would measure another angle.
    const PixelShape shape = getPixelShapeOfTile(tile);
    // With square pixels the text is left as the annotation has it, since stored and displayed
    // angles agree.
    if (shape.IsSquare()) return;
    double p[3][2];
    for (int k = 0; k < 3; ++k)
    {
        const CPoint q = angle.GetPoint(k);
        p[k][0] = q.x;
        p[k][1] = q.y;
        shape.ToDisplayed(p[k][0], p[k][1]);
    }
    // The y difference is reversed because image rows count downward. A vertex at (0, 0) with arm
    // ends at displayed (10, 0) and (0, -10) gives 0 and 90 degrees, hence the text 90.0. Two
    // equal ends give 0.0.
    const double a1 = std::atan2(p[0][1] - p[1][1], p[1][0] - p[0][0]);
    const double a2 = std::atan2(p[0][1] - p[2][1], p[2][0] - p[0][0]);
    double d = std::fabs(a1 - a2) * 180.0 / M_PI;
    // Directions jump at 180 degrees, so the raw difference can exceed a half turn: 170 and -170
    // differ by 340, which folds to 20.
    if (d > 180) d = 360 - d;
    char text[64];
    std::snprintf(text, sizeof text, "%.1lf", d);
    angle.SetText(text);
}

// Puts the label on the far side of the vertex from the opening. Both arms are turned by half a
// turn, and the midpoint M between their ends picks the quadrant. With V (100, 100), arms 30 long
// to the right and upward and a text of 40 by 12, M is (85, 115), so the label goes to (57, 103),
// left of and below the vertex. pAnnotation must not be null.
void NSViewFrames::placeAngleLabel(int tile, const NSPoint& Vd, const NSPoint& Pd, const NSPoint& Qd)
{
    const CPoint V = Whole(Vd), P = Whole(Pd), Q = Whole(Qd);
    const double a1 = CAnnotation::CalculateAngle(V, P) * 0.017453277777777776;
    const double a2 = CAnnotation::CalculateAngle(V, Q) * 0.017453277777777776;
    // Points 30 pixels along each arm stand in for the ends, so the angle between them is defined
    // by direction even when an arm is very short. Adding 0.5 before truncating rounds to the
    // nearest pixel.
    const CPoint A1(Trunc(V.x + 30 * std::cos(a1) + 0.5), Trunc(V.y - 30 * std::sin(a1) + 0.5));
    const CPoint A2(Trunc(V.x + 30 * std::cos(a2) + 0.5), Trunc(V.y - 30 * std::sin(a2) + 0.5));
    const double value = CAnnotation::CalculateAngle(V, A1, A2);
    // This string serves to measure the label's width; it is not written to the annotation.
    const NSString text = QString::asprintf("%.2f\u00b0", value);
    const double r = std::max(CAnnotation::CalculateDistance(V, A1), CAnnotation::CalculateDistance(V, Q));
    const CPoint B1(Trunc(V.x + r * std::cos(a1 + kPi) + 0.5), Trunc(V.y - r * std::sin(a1 + kPi) + 0.5));
    const CPoint B2(Trunc(V.x + r * std::cos(a2 + kPi) + 0.5), Trunc(V.y - r * std::sin(a2 + kPi) + 0.5));
    const CPoint M(B1.x + (B2.x - B1.x) / 2, B1.y - (B1.y - B2.y) / 2);
    const NSSize size = getMeasurementTextSizeOfTile_Value(tile, text);
    pAnnotation->SetOffsetX(M.x < V.x ? Trunc(V.x - (size.width() + 3)) : Trunc(V.x + 3));
    pAnnotation->SetOffsetY(M.y < V.y ? Trunc(V.y - (size.height() + 3)) : Trunc(V.y + 3));
}

// Takes three presses: at nStep 1 the first arm follows the pointer, at 2 the second, and the
// third press inserts the angle. ptStart and ptFirst hold the clicks in view points and are
// converted again on each move.
bool NSViewFrames::onMeasureAngleAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    const auto unclamped = [&](NSPoint p)
    {
        screenToImageNoTransformOfTile_Point_ChangeAspect(tile, &p, true);
        return p;
    };
    if (action == 0 && nStep == 0)
    {
        bMeasureAngle = cursorInsideImage_Point(uint32_t(tile), point) != 0;
        if (!bMeasureAngle) return false;
        ptStart = point;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        beginMeasurement(createAngleAnnotationOnTile_startPoint_endPoint1_endPoint2(tile, p, p, p), bMeasureAngle);
        return true;
    }
    // Also covers a first press whose annotation could not be created; everything below
    // dereferences the pointer.
    if (!pAnnotation) return bMeasureAngle;
    if (action == 0 && nStep == 1)
    {
        ptFirst = point;
        nStep = 2;
        if (NSTool::getTool() == 15)
        {
            // The second click is the vertex, the first the end of the first arm.
            std::swap(ptStart, ptFirst);
            // After the swap ptStart holds the vertex for either click order, so the move branch
            // needs no case for this tool. Both arm ends are set to the first click, and the
            // second arm opens with the next move.
            const NSPoint V = unclamped(ptStart);
            NSPoint vertex = unclamped(point), end = unclamped(ptFirst);
            setPointInsideImageOfTile_centerPoint_Point(tile, V, &vertex);
            setPointInsideImageOfTile_centerPoint_Point(tile, V, &end);
            pAnnotation->SetPoint(0, Pt(vertex));
            pAnnotation->SetPoint(1, Pt(end));
            pAnnotation->SetPoint(2, Pt(end));
            refreshAngleText(tile, *pAnnotation);
        }
        setNeedsDisplay(true);
        return true;
    }
    if (action == 1 && bMeasureAngle)
    {
        const NSPoint V = unclamped(ptStart);
        if (nStep == 1)
        {
            NSPoint P = unclamped(point);
            setPointInsideImageOfTile_centerPoint_Point(tile, V, &P);
            pAnnotation->SetPoint(1, Pt(P));
            pAnnotation->SetPoint(2, Pt(P));
        }
        else if (nStep == 2)
        {
            NSPoint P = unclamped(ptFirst), Q = unclamped(point);
            setPointInsideImageOfTile_centerPoint_Point(tile, V, &P);
            setPointInsideImageOfTile_centerPoint_Point(tile, V, &Q);
            // Point 1 was fixed by the second press and is not written again; P is worked out here
            // for the label alone.
            pAnnotation->SetPoint(2, Pt(Q));
            placeAngleLabel(tile, V, P, Q);
        }
        refreshAngleText(tile, *pAnnotation);
        setNeedsDisplay(true);
        return true;
    }
    if (action == 0 && nStep == 2)
    {
        insertMeasurement(true);
        bMeasureAngle = false;
        return true;
    }
    return bMeasureAngle;
}

// ======== Cobb angles ========

void NSViewFrames::placeCobbLabel(int tile, CCobbAngle& cobb, bool creating)
{
    // This angle serves to choose the label's corner and width and is not stored. An obtuse value
    // is replaced by its supplement, 130 becoming 50, and the first line's ends swap roles so that
    // the label moves to its other end. When no angle is available -180 stands in and the ends
    // swap as well.
    double angle = 0;
    bool swap = false;
    if (!cobb.GetAngle(angle))
    {
        angle = -180;
        swap = true;
    }
    else if (angle > 90)
    {
        angle = 180 - angle;
        swap = true;
    }
    const CLine* line = cobb.GetLine(0);
    if (!line) return;
    CPoint A = line->GetFirstPoint(), B = line->GetLastPoint();
    if (swap) std::swap(A, B);
    const NSSize size = getCobbAngleTextSizeOfTile_andValue(tile, QString::asprintf("%.1f\u00b0", angle));
    const double w = size.width(), h = size.height();
    int width = 0, height = 0;
    toolImageSize(tile, width, height);
    // The label sits beside A on the side away from B. With A.x 100, B.x 160 and a width of 40 it
    // starts at 58; with B to the left it starts at 102.
    int X = A.x < B.x ? Trunc(A.x - (2 + w)) : A.x + 2;
    // A label starting off the image is shifted by one and a half widths plus 2. For A.x 10 and
    // width 40, X is -32 and becomes 30, to the right of A.
    if (X < 0)
        X = Trunc(X + (w * 3 * 0.5 + 2));
    else if (X > width)
        X = Trunc(X - (w * 3 * 0.5 + 2));
    int Y = 0;
    // A new angle has its label half a text height above A, one whose point was dragged a full
    // height. With A.y 50 and height 12 that is 42 against 36. Near the top edge the label is
    // pushed down instead: for A.y 5 the results are 11 and 19.
    if (creating)
    {
        Y = Trunc(A.y - (0.5 * h + 2));
        if (Y < 0) Y = Trunc(Y + (h + 2));
    }
    else
    {
        Y = Trunc(A.y - (h + 2));
        if (Y < 0) Y = Trunc(Y + 2 * (h + 2));
    }
    cobb.SetOffsets(X, Y);
}

// Four presses draw two lines: steps 0 and 2 start a line with both ends at the pointer, steps 1
// and 3 fix its far end. A press outside the image is ignored and leaves the step as it was.
bool NSViewFrames::onMeasureCobbAngleAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    if (action == 0)
    {
        if (!cursorInsideImage_Point(uint32_t(tile), point)) return bMeasureCobbAngle;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        switch (nStep)
        {
        case 0:
            bMeasureCobbAngle = true;
            clCobbAngle.CreateCobbAngle(Pt(p), Pt(p));
            ptStart = point;
            nStep = 1;
            installTrackingArea();
            break;
        case 1:
            clCobbAngle.ModifyLastPoint(Pt(p));
            nStep = 2;
            break;
        case 2:
            clCobbAngle.AddLine(Pt(p), Pt(p));
            nStep = 3;
            break;
        default:
        {
            // The order matters: the last end is set first, Finalize works on complete lines, and
            // the label is placed from the finished angle before the frame receives the object.
            // The working object is then emptied so that the next measurement starts with no
            // lines.
            clCobbAngle.ModifyLastPoint(Pt(p));
            int w = 0, h = 0;
            toolImageSize(tile, w, h);
            clCobbAngle.Finalize(w, h);
            placeCobbLabel(tile, clCobbAngle, true);
            CDicomFrame* frame = activeFrameOfTile(tile);
            if (frame && clCobbAngle.GetLineCount() > 0) frame->AddCobbAngle(&clCobbAngle);
            clCobbAngle.DeleteAllLines();
            bMeasureCobbAngle = false;
            nStep = 0;
            removeTrackingArea();
            setNeedsDisplay(true);
            return true;
        }
        }
        setNeedsDisplay(true);
        return bMeasureCobbAngle;
    }
    if (action == 1 && bMeasureCobbAngle)
    {
        NSPoint P = point;
        setPointInsideDestinationRectOfTile_Point1_Point2(getActiveTile(), ptStart, &P);
        // At step 2 the first line is fixed and the second not begun, so moves leave the lines
        // alone and the pointer can travel between them.
        if (nStep == 1 || nStep == 3)
        {
            screenToImageOfTile_Point_ChangeAspect(tile, &P, true);
            clCobbAngle.ModifyLastPoint(Pt(P));
            setNeedsDisplay(true);
        }
    }
    return bMeasureCobbAngle;
}

// ======== polylines ========

void NSViewFrames::placePolylineLabel(int tile, const CStringA& text)
{
    const NSSize size = getPolylineTextSizeOfTile_andValue(tile, text);
    const double w = size.width(), h = size.height();
    int width = 0, height = 0;
    toolImageSize(tile, width, height);
    const NSPoint S = ptStart;
    double x = S.x();
    // The label starts at S or, if S is past this limit, ends 2 points to its left.
    if (S.x() > width / 2) x = S.x() - (w + 2);
    const double y0 = S.y() - (0.5 * h + 2);
    // The two half steps leave the label's top either level with S or a height plus 4 above it.
    // For S.y 200 and height 20, y0 is 188 and y is 200 or 176.
    const double y = y0 > height / 2 ? y0 - (0.5 * h + 2) : y0 + (0.5 * h + 2);
    NSPoint at(x, y);
    // Placement is worked out in view points, but offsets are kept in stored pixels as
    // polylineLabelHolds expects.
    screenToImageOfTile_Point_ChangeAspect(tile, &at, true);
    clPolyline.SetOffsets(Trunc(at.x()), Trunc(at.y()));
}

// Left presses add points without limit to a single shape; onPolylineRightAction_inPoint ends it.
// Moves shift the last point, so the newest segment follows the pointer until the next press.
bool NSViewFrames::onPolylineAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    CDicomSeries* series = getDicomSeriesOfTile(uint32_t(tile));
    if (action == 0 && NSTool::getTool() == 33)
    {
        if (!series || !cursorInsideImage_Point(uint32_t(tile), point)) return bPolyline;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        if (nStep == 0)
        {
            bPolyline = true;
            clPolyline.CreatePolyline(Pt(p), Pt(p));
            ptStart = point;
            // There is no length yet, so a sample text supplies a plausible label size. The label
            // is placed again with the real length while the first segment is drawn.
            placePolylineLabel(tile, CStringA("100mm"));
            nStep = 1;
            installTrackingArea();
        }
        else if (bPolyline)
        {
            // Must run before ptStart is overwritten, because the label is anchored to the first
            // click. From the second segment on the label stays where this call put it.
            if (nStep == 1) placePolylineLabel(tile, series->CalculatePolylineLength(series->GetActiveFrame(), &clPolyline));
            ptStart = point;
            clPolyline.AddPoint(Pt(p));
            nStep = uint8_t(nStep + 1);
        }
        setNeedsDisplay(true);
        return bPolyline;
    }
    const int active = getActiveTile();
    const CTile* pTile = active < 0 ? nullptr : getTile(uint32_t(active));
    if (action == 1 && bPolyline && pTile && series)
    {
        if (nStep == 1) placePolylineLabel(active, series->CalculatePolylineLength(series->GetActiveFrame(), &clPolyline));
        NSPoint P(Trunc(point.x()), Trunc(point.y()));
        setPointInsideDestinationRectOfTile_Point1_Point2(active, ptStart, &P);
        screenToImageOfTile_Point_ChangeAspect(active, &P, true);
        clPolyline.ModifyLastPoint(Pt(P));
        setNeedsDisplay(true);
    }
    return bPolyline;
}

// A right press finishes the polyline. After a single left press nothing is left once the moving
// segment is removed, so no polyline is added, but the tool is still reset.
bool NSViewFrames::onPolylineRightAction_inPoint(int action, NSPoint point)
{
    if (action != 0 || NSTool::getTool() != 33 || nStep == 0 || !bPolyline) return bPolyline;
    // The segment that followed the pointer goes; a polyline with no fixed segment is not kept.
    clPolyline.DeleteLastLine();
    if (clPolyline.GetLineCount() > 0)
        if (CDicomFrame* frame = activeFrameOfTile(toolTile(point))) frame->AddPolyline(&clPolyline);
    clPolyline.DeleteLine();
    bPolyline = false;
    nStep = 0;
    removeTrackingArea();
    setNeedsDisplay(true);
    return true;
}

// ======== dragging end points and labels ========

bool NSViewFrames::moveAnnotationPoint(int action, NSPoint point, int kind)
{
    const int tile = toolTile(point);
    // The value of kind must equal the annotation type: 2 goes with the arrow flag and hit test, 3
    // with those for distances.
    bool& flag = kind == 2 ? bMoveArrowPoint : bMoveDistancePoint;
    if (action == 0)
    {
        const bool onPoint = kind == 2 ? cursorInArrowPoint_Point(uint32_t(tile), point)
                                       : cursorInDistancePoint_Point(uint32_t(tile), point);
        if (!onPoint) return false;
        NSPoint c = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &c, true);
        CAnnotation* a = getAnnotationOfTile_Point(tile, point);
        if (!a || int(a->GetType()) != kind) return false;
        nChangedPoint = -1;
        for (int end = 0; end < 2 && nChangedPoint < 0; ++end)
        {
            const CPoint q = a->GetPoint(end);
            // The stored ends leave out the annotation's offset, so it is added before comparing
            // with the pointer. If both ends are in reach, end 0 wins.
            if (Within3(CPoint(q.x + a->GetOffsetX(), q.y + a->GetOffsetY()), c))
            {
                nChangedPoint = end;
                // The opposite end becomes the fixed reference and the grabbed end's position at
                // the press is remembered; moves are measured from that, not from the previous
                // move.
                const CPoint other = a->GetPoint(1 - end);
                ptFirst = NSPoint(other.x, other.y);
                ptSecond = NSPoint(q.x, q.y);
            }
        }
        if (nChangedPoint < 0) return false;
        pMovedAnnotation = a;
        ptStart = point;
        flag = true;
        return true;
    }
    if (action == 1)
    {
        const CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
        if (!flag || !pMovedAnnotation || !pTile) return false;
        const double s = std::min(pTile->GetScale(), pTile->GetScale());
        // A scale of zero would divide by zero below; the move counts as handled and changes
        // nothing.
        if (s == 0) return true;
        // Starts from the position at the press each time, so rounding errors do not build up over
        // a long drag.
        NSPoint F = ptFirst, M(Trunc(ptSecond.x()), Trunc(ptSecond.y()));
        // The pointer's step in view points, in stored pixels of either axis.
        NSPoint step(point.x() - ptStart.x(), point.y() - ptStart.y());
        double sx = step.x() / s, sy = step.y() / s;
        const PixelShape shape = getPixelShapeOfTile(tile);
        // Pixels that are not square need a different step along each axis, so the scaled step is
        // converted before rounding. At scale 2 with square pixels a step of 25 view points is
        // 12.5, which rounds to 13.
        shape.ToStored(sx, sy);
        M += NSPoint(Trunc(sx + 0.5), Trunc(sy + 0.5));
        const NSPoint offset(pMovedAnnotation->GetOffsetX(), pMovedAnnotation->GetOffsetY());
        // The limit check needs the line where it is displayed, so the offset is added to both
        // ends here and taken off again before storing. When the check fails the end keeps its
        // last position.
        F += offset;
        M += offset;
        if (setPointInsideImageOfTile_centerPoint_Point(tile, F, &M))
        {
            M -= offset;
            pMovedAnnotation->SetPoint(nChangedPoint, Pt(M));
            // An arrow's hit area (it has no label to refresh it) follows its new end.
            if (kind == 2) pMovedAnnotation->CalculateBoundaryPolygon(20);
            setNeedsDisplay(true);
        }
        return true;
    }
    if (action == 2 && flag)
    {
        // The annotation is owned elsewhere, so the pointer is dropped and not deleted.
        pMovedAnnotation = nullptr;
        flag = false;
        setNeedsDisplay(true);
        return true;
    }
    return false;
}

// The tool is checked on the press alone, so a drag already begun still gets its moves and its
// release if the tool changes meanwhile.
bool NSViewFrames::onMoveDistancePointAction_inPoint(int action, NSPoint point)
{
    const int tool = NSTool::getTool();
    if (action == 0 && tool != 23 && tool != 13) return false;
    return moveAnnotationPoint(action, point, 3);
}

bool NSViewFrames::onMoveAnglePointAction_inPoint(int action, NSPoint point)
{
    const int tile = toolTile(point);
    if (action == 0)
    {
        const int tool = NSTool::getTool();
        if ((tool != 23 && tool != 14 && tool != 15) || !cursorInAnglePoint_Point(uint32_t(tile), point)) return false;
        CAnnotation* a = getAnnotationOfTile_Point(tile, point);
        if (!a || a->GetType() != _MANNOTATION::ANGLE) return false;
        NSPoint c = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &c, true);
        nChangedPoint = -1;
        // The vertex is tried first and wins where points coincide. No offset is added here, as an
        // angle's offset places its label.
        for (int k = 0; k < 3 && nChangedPoint < 0; ++k)
            if (Within3(a->GetPoint(k), c)) nChangedPoint = k;
        if (nChangedPoint < 0) return false;
        const CPoint p0 = a->GetPoint(0), p1 = a->GetPoint(1), p2 = a->GetPoint(2);
        ptFirst = NSPoint(p0.x, p0.y);
        ptSecond = NSPoint(p1.x, p1.y);
        ptThird = NSPoint(p2.x, p2.y);
        pMovedAnnotation = a;
        bMoveAnglePoint = true;
        return true;
    }
    if (action == 1)
    {
        if (!bMoveAnglePoint || !pMovedAnnotation) return false;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        // The points from the press are written back with the grabbed one replaced, so the other
        // two stay put.
        NSPoint points[3] = {ptFirst, ptSecond, ptThird};
        points[nChangedPoint] = p;
        for (int k = 0; k < 3; ++k) pMovedAnnotation->SetPoint(k, Pt(points[k]));
        // Needed on pixels that are not square, where the text has to be worked out from the
        // displayed positions.
        refreshAngleText(tile, *pMovedAnnotation);
        setNeedsDisplay(true);
        return true;
    }
    if (action == 2 && bMoveAnglePoint)
    {
        pMovedAnnotation = nullptr;
        bMoveAnglePoint = false;
        setNeedsDisplay(true);
        return true;
    }
    return false;
}

// One routine for both shapes, which are built of lines. On the press the first line end in reach
// is selected, and pSelectedLine with nChangedPoint then names it until the release.
bool NSViewFrames::movePolylineOrCobbPoint(int action, NSPoint point, bool polyline)
{
    const int tile = toolTile(point);
    bool& flag = polyline ? bMovePolylinePoint : bMoveCobbAnglePoint;
    CDicomFrame* frame = activeFrameOfTile(tile);
    if (action == 0)
    {
        const int tool = NSTool::getTool();
        if (polyline ? (tool != 33 && tool != 23) : (tool != 16 && tool != 23)) return false;
        if (!frame) return false;
        if (!(polyline ? cursorInPolylinePoint_Point(uint32_t(tile), point)
                       : cursorInCobbAnglePoint_Point(uint32_t(tile), point)))
            return false;
        NSPoint c = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &c, true);
        const long long count = polyline ? frame->GetPolylineCount() : frame->GetCobbAngleCount();
        for (long long i = 0; i < count; ++i)
        {
            CPolyline* pl = polyline ? frame->GetPolyline(i) : nullptr;
            CCobbAngle* cb = polyline ? nullptr : frame->GetCobbAngle(i);
            // With neither object the count is 0, so inside the loop one of pl and cb is set. At a
            // polyline joint the earlier line's last point is met before the next line's first.
            const unsigned long lines = pl ? pl->GetLineCount() : cb ? cb->GetLineCount() : 0;
            for (unsigned long n = 0; n < lines; ++n)
            {
                CLine* line = pl ? pl->GetLine(n) : cb->GetLine(n);
                if (!line) continue;
                const int which = Within3(line->GetFirstPoint(), c) ? 0 : Within3(line->GetLastPoint(), c) ? 1 : -1;
                if (which < 0) continue;
                nChangedPoint = which;
                pSelectedLine = line;
                pPolyline = pl;
                pCobbAngle = cb;
                flag = true;
                setNeedsDisplay(true);
                return true;
            }
        }
        return false;
    }
    if (action == 1)
    {
        if (!flag || !pSelectedLine || !(polyline ? (void*)pPolyline : (void*)pCobbAngle)) return false;
        NSPoint P = point;
        screenToImageNoTransformOfTile_Point_ChangeAspect(tile, &P, true);
        // The end that is not held serves as the reference for keeping the dragged one inside the
        // image.
        const CPoint other = nChangedPoint == 1 ? pSelectedLine->GetFirstPoint() : pSelectedLine->GetLastPoint();
        setPointInsideImageOfTile_centerPoint_Point(tile, NSPoint(other.x, other.y), &P);
        if (polyline)
            pPolyline->ModifyPoint(pSelectedLine, nChangedPoint, Whole(P));
        else
            pCobbAngle->ModifyPoint(pSelectedLine, nChangedPoint, Whole(P));
        setNeedsDisplay(true);
        return true;
    }
    if (action == 2 && flag)
    {
        // A Cobb angle is finalized and its label placed again once the drag is over; a polyline
        // needs neither step here.
        if (!polyline && pCobbAngle)
        {
            int w = 0, h = 0;
            toolImageSize(tile, w, h);
            pCobbAngle->Finalize(w, h);
            placeCobbLabel(tile, *pCobbAngle, false);
        }
        // These point into objects held by the frame, so they are cleared at the end of the drag
        // rather than kept for later events.
        pCobbAngle = nullptr;
        pPolyline = nullptr;
        pSelectedLine = nullptr;
        flag = false;
        setNeedsDisplay(true);
        return true;
    }
    return false;
}

bool NSViewFrames::onMoveCobbAnglePointAction_inPoint(int action, NSPoint point)
{
    return movePolylineOrCobbPoint(action, point, false);
}

bool NSViewFrames::onMovePolylinePointAction_inPoint(int action, NSPoint point)
{
    return movePolylineOrCobbPoint(action, point, true);
}

// Moves only the label's offset and leaves the measured points alone. The press must fall on a
// label, and the matching index lookup then yields the object to move.
bool NSViewFrames::moveLabel(int action, NSPoint point, bool polyline)
{
    const int tile = toolTile(point);
    bool& flag = polyline ? bMovePolylineText : bMoveCobbAngleText;
    if (action == 0)
    {
        const int tool = NSTool::getTool();
        if (polyline ? (tool != 33 && tool != 23) : (tool != 16 && tool != 23)) return false;
        if (!(polyline ? cursorInsidePolylineText_Point(uint32_t(tile), point)
                       : cursorInCobbAngleText_Point(uint32_t(tile), point)))
            return false;
        const long i = polyline ? getPolylineOfTile_Point(tile, point) : getCobbAngleOfTile_Point(tile, point);
        CDicomFrame* frame = activeFrameOfTile(tile);
        if (i < 0 || !frame) return false;
        if (polyline)
            pPolyline = frame->GetPolyline(i);
        else
            pCobbAngle = frame->GetCobbAngle(i);
        if (polyline ? !pPolyline : !pCobbAngle) return false;
        ptStart = point;
        // In this drag ptStart is held in stored pixels, the unit of the offsets, so moves need no
        // scaling.
        screenToImageOfTile_Point_ChangeAspect(tile, &ptStart, true);
        flag = true;
        return true;
    }
    if (action == 1)
    {
        if (!flag || (polyline ? !pPolyline : !pCobbAngle)) return false;
        NSPoint p = point;
        screenToImageOfTile_Point_ChangeAspect(tile, &p, true);
        const int ox = polyline ? pPolyline->GetOffsetX() : pCobbAngle->GetOffsetX();
        const int oy = polyline ? pPolyline->GetOffsetY() : pCobbAngle->GetOffsetY();
        // Adds the pointer's step to the current offset: from (110, 75) to (120, 80) an offset of
        // (30, 40) becomes (40, 45).
        const int x = Trunc(p.x() - ptStart.x() + ox), y = Trunc(p.y() - ptStart.y() + oy);
        if (polyline)
            pPolyline->SetOffsets(x, y);
        else
            pCobbAngle->SetOffsets(x, y);
        // The offset already contains this step, so the start point has to follow; otherwise the
        // next move would count it again.
        ptStart = p;
        setNeedsDisplay(true);
        return true;
    }
    if (action == 2 && flag)
    {
        (polyline ? (void)(pPolyline = nullptr) : (void)(pCobbAngle = nullptr));
        flag = false;
        setNeedsDisplay(true);
        return true;
    }
    return false;
}

bool NSViewFrames::onMoveCobbAngleTextAction_inPoint(int action, NSPoint point)
{
    return moveLabel(action, point, false);
}

bool NSViewFrames::onMovePolylineTextAction_inPoint(int action, NSPoint point)
{
    return moveLabel(action, point, true);
}
