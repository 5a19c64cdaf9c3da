// The selection timer, and the tools that draw, move, resize and erase regions of interest and draw,
// adjust, move and apply the crop rectangle. Regions are kept in stored pixels of their own frame.
#include "NSViewFrames.h"

#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "CRoiDrag.h"
#include "DICOMDocument.h"
#include "MCImage.h"
#include "NSStringDrawing.h"
#include "NSTimer.h"
#include "NSUserOptions.h"
#include "ViewerDelegate.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rectangle spanned by two view points, truncated to whole pixels.
CRect RubberBand(const NSPoint& a, const NSPoint& b)
{
    // Taking the minimum and maximum of each axis lets a drag run in any direction and still give
    // left <= right and top <= bottom. Points (40.7, 90.2) and (10.9, 20.5) give left 10, top 20,
    // right 40, bottom 90.
    return CRect(int(std::min(a.x(), b.x())), int(std::min(a.y(), b.y())), int(std::max(a.x(), b.x())),
                 int(std::max(a.y(), b.y())));
}

// Stored as the previous rectangle once a gesture has ended, to mean that there is none.
const CRect kNoRect(-1, -1, -1, -1);

// The frame's image in stored pixels. Regions of interest and the crop are kept in stored pixels; the
// core's image holds the shown ones, stretched along one axis when the pixels are not square.
void StoredSize(const PixelShape& shape, const MCImage* image, int& w, int& h)
{
    // Shown size divided by the stretch gives the stored size: 512 shown rows at a vertical scale
    // of 2 are 256 stored rows. Rounding matters because a quotient such as 255.9999 would
    // otherwise lose a row. The image must not be null.
    w = int(std::lround(image->GetWidth() / shape.ScaleX()));
    h = int(std::lround(image->GetHeight() / shape.ScaleY()));
}

// A stored rectangle, far edges included, as the shown pixels it covers.
CRect ToShown(const PixelShape& shape, const CRect& rc)
{
    // The far edges are made exclusive before the conversion and inclusive again after it, so that
    // the last stored pixel is covered in full. With rows doubled, stored rows 10 to 19 become 20
    // and 40, then 20 to 39; converting 19 directly would end at 38 and drop a shown row.
    int l = rc.left, t = rc.top, r = rc.right + 1, b = rc.bottom + 1;
    shape.ToDisplayed(l, t);
    shape.ToDisplayed(r, b);
    return CRect(l, t, r - 1, b - 1);
}

// Handle codes: which edges of a rectangle a handle moves.
bool MovesTop(int handle) { return handle == 2 || handle == 3 || handle == 4; }
// The codes run row by row around the rectangle: 2, 3, 4 along the top, 5 and 6 at the sides, 7,
// 8, 9 along the bottom. A corner answers true in two of these functions and so moves two edges: 2
// is top and left. Code 1 is the inside and 0 is no hit; neither moves an edge here.
bool MovesLeft(int handle) { return handle == 2 || handle == 5 || handle == 7; }
bool MovesRight(int handle) { return handle == 4 || handle == 6 || handle == 9; }
bool MovesBottom(int handle) { return handle == 7 || handle == 8 || handle == 9; }

// A pointer's travel of view points, at the tile's scale times the pixel shape's, as whole stored
// pixels (truncated toward zero).
long StoredTravel(double travel, double scale)
{
    // Truncation treats both directions alike: 7 points at scale 2 give 3, and -7 give -3. Callers
    // turn away a tile scale of zero or less before they divide by it.
    return long(travel / scale);
}

} // namespace

// ---------------------------------------------------------------- selection timer

void NSViewFrames::startTimer()
{
    // A second start while the timer runs must change nothing, or the running timer would be
    // deleted and its phase restarted.
    if (timerIsOn) return;
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    if (!series || !series->RegionExists()) return;
    // stopTimer() invalidates the old timer but leaves the object in place; it is freed here, at
    // the next start.
    delete timerSelection;
    // The action captures this view, so the timer must not fire after the view is gone. The
    // interval gives about 30 ticks a second.
    timerSelection = NSTimer::scheduledTimerWithTimeInterval_repeats(0.033, true, [this] { selectionTimer(); });
    timerIsOn = true;
}

void NSViewFrames::stopTimer()
{
    // With a series in the active tile, the timer is stopped only if it runs and the region has
    // gone, so a call made while a region exists has no effect. Without a series it is stopped
    // unconditionally.
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    if (series && (!timerIsOn || series->RegionExists())) return;
    // Deleted later: the timer's own action may be what stops it.
    if (timerSelection) timerSelection->invalidate();
    // Clearing the flag is what lets startTimer() run again.
    timerIsOn = false;
}

void NSViewFrames::selectionTimer()
{
    // The phase counts 0 to 11 and wraps, so a full cycle takes 12 ticks, about 0.4 seconds.
    nStartPos = nStartPos >= 11 ? 0 : nStartPos + 1;
    // The repaint is requested before the region is looked up, so the tick that finds the region
    // gone still refreshes the view.
    update();
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    if (!series || !series->RegionExists()) stopTimer();
}

// ---------------------------------------------------------------- regions of interest

NSPoint NSViewFrames::getROITextPosOfFrame_andTile_andRect(int frame, int tile, const CRect& rect)
{
    // A missing tile, series, frame or image falls through as null and gives the point (0, 0).
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    CTile* pTile = tile >= 0 ? getTile(uint32_t(tile)) : nullptr;
    CDicomFrame* pFrame = series && frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
    MCImage* image = pFrame ? pFrame->GetImage() : nullptr;
    if (!pTile || !image) return NSPoint(0, 0);
    NSStringAttributes attributes;
    attributes.font = NSFont::fontWithName_size(GetMeasurementFontName(), imageTextSizeOfTile(pTile, true));
    attributes.foregroundColor = colorROI;
    // The widest texts the three statistics lines can take (drawn alike in every language).
    const NSSize a = NSStringDrawing::sizeWithAttributes(QString::asprintf("%d: Min/Max: %d/%d", 99, 9999, 9999), attributes);
    const NSSize b =
        NSStringDrawing::sizeWithAttributes(QString::asprintf("%d: Mean/SD: %.2f/%.2f", 99, 9999.9, 9999.9), attributes);
    const NSSize c = NSStringDrawing::sizeWithAttributes(QString::asprintf("%d: Area: %.2f sq.cm", 99, 99.99), attributes);
    const double width = std::max({a.width(), b.width(), c.width()});
    const int height = int(std::max({a.height(), b.height(), c.height()}));
    const int cx = rect.left + (rect.right - rect.left) / 2, cy = rect.top + (rect.bottom - rect.top) / 2;
    int w = 0, h = 0;
    StoredSize(getPixelShapeOfTile(tile), image, w, h);
    // Text is placed toward the middle of the image. A region centred in the right half has its
    // text end at the region's right edge, otherwise the text starts at its left edge. With w 512,
    // a region from 300 to 400 and text 120 wide, the centre 350 is past 256 and x is 280.
    const int x = cx > w / 2 ? rect.right - int(width) : rect.left;
    const int y = cy > h / 2 ? rect.top - 3 * height - 5 : rect.bottom + 5;
    return NSPoint(x, y);
}

namespace
{
CPoint ToCPoint(const NSPoint& p)
{
    return CPoint(int(p.x()), int(p.y()));
}
} // namespace

// Shared by the ellipse and rectangle tools: action 0 is the press, 1 the drag, 2 the release.
// True comes back only for a release that ends a drawing, so a caller can return at once on false.
// The caller's own flag is passed as drawing, which keeps the two tools apart.
bool NSViewFrames::regionRubberBand(int action, NSPoint point, bool& drawing)
{
    switch (action)
    {
    case 0:
        clRegion.ClearRegionPoints();
        ptStart = point;
        drawing = true;
        // A click without a drag leaves this empty rectangle in rcSel, and the callers' minimum
        // sizes then reject it. It also replaces the rectangle of the previous gesture.
        rcSel = RubberBand(point, point);
        return false;
    case 1:
        rcSel = RubberBand(ptStart, point);
        rcPrevRect = rcSel;
        update();
        return false;
    case 2:
        // A release without a press must not build a region from an old rcSel.
        if (!drawing) return false;
        drawing = false;
        return true;
    default:
        return false;
    }
}

void NSViewFrames::onROIToolAction_inPoint(int action, NSPoint point)
{
    if (!regionRubberBand(action, point, bROITool)) return;
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    if (series)
    {
        // The centre is found in view points and then converted, while the radii are scaled
        // separately below. Half the width is added to the left edge.
        NSPoint centre(rcSel.left + (rcSel.right - rcSel.left) / 2, rcSel.top + (rcSel.bottom - rcSel.top) / 2);
        screenToImageNoTransformOfTile_Point_ChangeAspect(tile, &centre, true);
        // The radii drawn in view pixels, in stored pixels of the frame: a stretched axis holds fewer
        // of them.
        const PixelShape shape = getPixelShapeOfTile(tile);
        const double s = getScaleFactorOfTile(uint32_t(tile));
        // Both roundings are to the nearest whole number. A drag 101 points wide gives 51 view
        // points; at tile scale 2 with square pixels that is 25.5, stored as 26. The same extent
        // on an axis stretched by 2 gives 12.75, stored as 13.
        const int rx = int(int(rcSel.Width() * 0.5 + 0.5) / (s * shape.ScaleX()) + 0.5);
        const int ry = int(int(rcSel.Height() * 0.5 + 0.5) / (s * shape.ScaleY()) + 0.5);
        // Both radii must be at least 5 stored pixels, so a click or a tiny drag makes no region.
        if (s > 0 && rx > 4 && ry > 4)
        {
            // These bounds serve only to place the text; the region itself is made from the centre
            // and radii.
            const CRect bounds(int(centre.x() - rx), int(centre.y() - ry), int(centre.x() + rx), int(centre.y() + ry));
            const NSPoint text = getROITextPosOfFrame_andTile_andRect(series->GetActiveFrame(), tile, bounds);
            // With the last argument false, the four numbers are centre and radii. With true, as
            // in the rectangle tool, they are left, top, width and height.
            series->CreateRoi(int(centre.x()), int(centre.y()), rx, ry, ToCPoint(text), false);
        }
    }
    update();
}

void NSViewFrames::onRectROIToolAction_inPoint(int action, NSPoint point)
{
    if (!regionRubberBand(action, point, bRectROITool)) return;
    rcPrevRect = kNoRect;
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    if (series)
    {
        // A copy is converted, so rcSel stays in view points.
        CRect rc = rcSel;
        screenToImageOfTile_Rect_ChangeAspect(tile, &rc, true);
        // The minimum is tested after the conversion and so counts stored pixels: at scale 4 with
        // square pixels a side needs about 20 view points.
        if (rc.Width() >= 5 && rc.Height() >= 5)
        {
            const NSPoint text = getROITextPosOfFrame_andTile_andRect(series->GetActiveFrame(), tile, rc);
            series->CreateRoi(rc.left, rc.top, rc.Width(), rc.Height(), ToCPoint(text), true);
        }
    }
    update();
}

void NSViewFrames::createROIOfSeries_inRect_onTile(CDicomSeries* series, const CRect& rect, int tile)
{
    // Replaces the region in pActiveRoi by one of the same kind with the given rectangle. On
    // return pActiveRoi is null, and a caller that goes on dragging has to find the new region
    // itself.
    if (!series || !pActiveRoi) return;
    const int active = series->GetActiveFrame();
    if (active < 0) return;
    const CPoint text = ToCPoint(getROITextPosOfFrame_andTile_andRect(active, tile, rect));
    // The kind has to be read before DeleteRoi() takes the region away.
    const bool rectangle = pActiveRoi->IsRectangle();
    // The hit test found the region on the tile's own frame: it is deleted there, and the new one is
    // made on the series' current frame, which the tool made the tile's.
    const int frame = tile >= 0 ? getFrameOfTile(uint32_t(tile)) : active;
    series->DeleteRoi((unsigned long)frame, *pActiveRoi);
    // The deleted region must not be reached through this pointer again.
    pActiveRoi = nullptr;
    // An ellipse is rebuilt from its centre and half extents by integer division, so a width of 21
    // gives a radius of 10.
    const int w = rect.Width(), h = rect.Height();
    if (rectangle)
        series->CreateRoi(rect.left, rect.top, w, h, text, true);
    else
        series->CreateRoi(rect.left + w / 2, rect.top + h / 2, w / 2, h / 2, text, false);
}

// A region is not altered in place: each drag step deletes it and creates another from the
// rectangle as it was at the press plus the whole travel since then. Rounding therefore does not
// add up from step to step. A press or drag step that is taken returns true; a release returns
// false in either case.
bool NSViewFrames::onMoveROIToolAction_inPoint(int action, NSPoint point)
{
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    CTile* pTile = tile >= 0 ? getTile(uint32_t(tile)) : nullptr;
    if (!series || !pTile) return false;
    const int frame = getFrameOfTile(uint32_t(tile));
    CDicomFrame* pFrame = frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
    MCImage* image = pFrame ? pFrame->GetImage() : nullptr;
    switch (action)
    {
    case 0:
        // The hit test reports its region through pActiveRoi, so the pointer is emptied first;
        // otherwise a region from an earlier gesture could pass the test below.
        pActiveRoi = nullptr;
        nRectPos = cursorInsideROITool_Point(uint32_t(tile), point);
        if (pActiveRoi && nRectPos != 0)
        {
            rcROITool = pActiveRoi->GetROIRect();
            // Code 1, the inside, moves the whole region; any other hit resizes it. Just one of
            // the two flags is set.
            bMoveROITool = nRectPos == 1;
            bChangeROITool = nRectPos != 1;
            ptStart = point;
            // The rectangle at the press stays fixed for the whole drag, as the base for every
            // step.
            rcPrevROITool = rcROITool;
            return true;
        }
        pActiveRoi = nullptr;
        return false;
    case 1:
    {
        if (!pActiveRoi || !image || (!bChangeROITool && !bMoveROITool)) return false;
        // Pointer travel in stored pixels of the frame, axis by axis.
        const PixelShape shape = getPixelShapeOfTile(tile);
        const double s = pTile->GetScale();
        if (s <= 0) return false;
        // Travel is start minus pointer, positive to the left and upward, which is why it is
        // negated in the calls below. From x 100 to 120 at scale 2 with square pixels, dx is -10
        // and the edge is asked to move +10.
        const long dx = StoredTravel(ptStart.x() - point.x(), s * shape.ScaleX());
        const long dy = StoredTravel(ptStart.y() - point.y(), s * shape.ScaleY());
        int storedW = 0, storedH = 0;
        StoredSize(shape, image, storedW, storedH);
        const long iW = storedW, iH = storedH;
        long L = rcPrevROITool.left, T = rcPrevROITool.top, R = rcPrevROITool.right, B = rcPrevROITool.bottom;
        const bool ellipse = !pActiveRoi->IsRectangle();
        if (bChangeROITool)
        {
            // Each axis is handled on its own, so a corner handle passes two of these tests and an
            // edge handle one. The far edge goes along with the dragged one, and the image size as
            // the limit.
            if (MovesTop(nRectPos)) CRoiDrag::DragLowEdge(T, B, -dy, iH, ellipse);
            if (MovesLeft(nRectPos)) CRoiDrag::DragLowEdge(L, R, -dx, iW, ellipse);
            if (MovesRight(nRectPos)) CRoiDrag::DragHighEdge(L, R, -dx, iW, ellipse);
            if (MovesBottom(nRectPos)) CRoiDrag::DragHighEdge(T, B, -dy, iH, ellipse);
        }
        else
        {
            CRoiDrag::Shift(L, R, -dx, iW);
            CRoiDrag::Shift(T, B, -dy, iH);
        }
        rcROITool = CRect(int(L), int(T), int(R), int(B));
        createROIOfSeries_inRect_onTile(series, rcROITool, tile);
        // Found again on the tile's frame by the rectangle it now has.
        pActiveRoi = nullptr;
        // The new region is known only by its rectangle, so the comparison must be exact. If
        // several are equal the last one wins. If none is, pActiveRoi stays null and the next drag
        // step returns false.
        for (unsigned long r = 0; frame >= 0 && r < series->GetRoiCount((unsigned long)frame); ++r)
            if (CRoi* roi = series->GetRoi((unsigned long)frame, r); roi && roi->GetROIRect() == rcROITool) pActiveRoi = roi;
        update();
        return true;
    }
    case 2:
        if (bChangeROITool || bMoveROITool)
        {
            // Without a region, as after a step that could not find it again, the release just
            // resets the state.
            if (pActiveRoi)
            {
                const CPoint text =
                    ToCPoint(getROITextPosOfFrame_andTile_andRect(series->GetActiveFrame(), tile, rcROITool));
                // Read before the deletion, as in createROIOfSeries_inRect_onTile(). The region is
                // made once more from the final rectangle, with its text placed for that position.
                const bool rectangle = pActiveRoi->IsRectangle();
                series->DeleteRoi((unsigned long)frame, *pActiveRoi);
                pActiveRoi = nullptr;
                const CRect& r = rcROITool;
                if (rectangle)
                    series->CreateRoi(r.left, r.top, r.Width(), r.Height(), text, true);
                else
                    series->CreateRoi(r.left + r.Width() / 2, r.top + r.Height() / 2, r.Width() / 2, r.Height() / 2, text,
                                      false);
            }
            // Reset even if no region was left, so that the next press starts from a clean state.
            bChangeROITool = bMoveROITool = false;
            nRectPos = 0;
            update();
        }
        return false;
    default:
        return false;
    }
}

bool NSViewFrames::onMoveROITextAction_inPoint(int action, NSPoint point)
{
    const int tile = getActiveTile();
    if (tile < 0 || !getDicomSeriesOfTile(uint32_t(tile))) return false;
    switch (action)
    {
    case 0:
        // The hit test goes first because it is what sets pActiveRoi.
        if (!cursorInsideROIText_Point(uint32_t(tile), point) || !pActiveRoi) return false;
        screenToImageOfTile_Point_ChangeAspect(tile, &point, true);
        // Unlike in the other tools, ptStart is held in image pixels here, since text offsets are
        // added to in those units.
        ptStart = point;
        bMoveROIText = true;
        return true;
    case 1:
        if (!bMoveROIText || !pActiveRoi) return false;
        screenToImageOfTile_Point_ChangeAspect(tile, &point, true);
        pActiveRoi->SetOffsets(int(point.x() - ptStart.x() + pActiveRoi->GetOffsetX()),
                               int(point.y() - ptStart.y() + pActiveRoi->GetOffsetY()));
        // The start follows the pointer because each step adds to the offset already stored. For x
        // 10, 13, 15 the steps add 3 and 2, giving 5; with a fixed start they would add 3 and 5.
        ptStart = point;
        update();
        return true;
    case 2:
        pActiveRoi = nullptr;
        bMoveROIText = false;
        update();
        return true;
    default:
        return false;
    }
}

bool NSViewFrames::onEraseROIToolAction_inPoint(int action, NSPoint point)
{
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    if (!series) return false;
    if (action == 0)
    {
        // Emptied before the hit test so that only a region found by this press can be deleted.
        pActiveRoi = nullptr;
        // Codes from 2 up are the handles: a press on the inside of a region does not erase it.
        // The order of the two tests matters, as the first sets the pointer that the second reads.
        if (cursorInsideROICorner_Point(uint32_t(tile), point) >= 2 && pActiveRoi)
            series->DeleteRoi((unsigned long)getFrameOfTile(uint32_t(tile)), *pActiveRoi);
        // Dropped whether or not a region was deleted, so no pointer to an erased region remains.
        pActiveRoi = nullptr;
        update();
    }
    else if (action == 1)
        update();
    return true;
}

// ---------------------------------------------------------------- crop

void NSViewFrames::onCropAction_inPoint(int action, NSPoint point)
{
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    // A reconstruction is cropped with the series it was made from.
    if (!series || series->GetParentSeries()) return;
    MCImage* image = series->GetImage();
    switch (action)
    {
    case 0:
        // Without an enabled crop a press starts a new rectangle. With one, the place of the press
        // decides: inside applies the crop, on a handle adjusts it, elsewhere dismisses it.
        if (!series->GetCropEnabled())
        {
            clRegion.ClearRegionPoints();
            ptStart = point;
            bCreateCrop = true;
            // While it is being drawn, the series' crop rectangle holds view points. The release
            // converts it to stored pixels and only then enables the crop, so the enabled flag
            // also tells which unit applies.
            series->SetCropRectangle(RubberBand(point, point));
            series->SetPreviousCropRectangle(RubberBand(point, point));
            break;
        }
        nRectPos = cursorInsideCrop_Point(uint32_t(tile), point);
        // Switched off for all three outcomes and switched on again below for a handle. The hit
        // test comes before this, while the crop is still enabled.
        series->SetCropEnabled(false);
        if (nRectPos == 1)
        {
            const CRect crop = series->GetCropRectangle();
            const PixelShape shape = getPixelShapeOfTile(tile);
            int w = 0, h = 0;
            if (image) StoredSize(shape, image, w, h);
            // The core crops its image, which holds the shown pixels.
            if (image && crop != CRect(0, 0, w - 1, h - 1))
                if (ViewerDelegate* shell = ViewerDelegate::current())
                    shell->cropToRectangle_Rect(series, ToShown(shape, crop));
        }
        else if (nRectPos >= 2)
        {
            // The rectangle at the press is kept as the previous one, and each drag step measures
            // from it.
            series->SetCropEnabled(true);
            bChangeCrop = true;
            series->SetPreviousCropRectangle(series->GetCropRectangle());
            ptStart = point;
        }
        update();
        break;
    case 1:
        if (bCreateCrop)
        {
            series->SetCropRectangle(RubberBand(ptStart, point));
            series->SetPreviousCropRectangle(series->GetCropRectangle());
            update();
        }
        else if (bChangeCrop && nRectPos != 0 && image)
        {
            // Each step starts from the rectangle at the press, so travel is not added twice and
            // rounding does not build up.
            const CRect prev = series->GetPreviousCropRectangle();
            const PixelShape shape = getPixelShapeOfTile(tile);
            int W = 0, H = 0;
            StoredSize(shape, image, W, H);
            const double s = getScaleFactorOfTile(uint32_t(tile));
            if (s <= 0) break;
            const long dx = StoredTravel(ptStart.x() - point.x(), s * shape.ScaleX());
            const long dy = StoredTravel(ptStart.y() - point.y(), s * shape.ScaleY());
            // Edges that the handle does not move keep their value from the press.
            CRect rc = prev;
            // Never narrower or lower than 10 stored pixels, never outside the image.
            if (MovesLeft(nRectPos)) rc.left = int(std::min<long>(std::max<long>(prev.left - dx, 0), prev.right - 10));
            // The image limit is applied first and the minimum size last. With top 50 and bottom
            // 200, dragging up by 80 gives -30, held at 0; dragging down by 170 gives 220, held at
            // 190.
            if (MovesTop(nRectPos)) rc.top = int(std::min<long>(std::max<long>(prev.top - dy, 0), prev.bottom - 10));
            // The far edge is an included pixel, hence W - 1: in an image 512 wide, a right edge
            // of 400 dragged 150 further stops at 511.
            if (MovesRight(nRectPos)) rc.right = int(std::max<long>(std::min<long>(prev.right - dx, W - 1), prev.left + 10));
            if (MovesBottom(nRectPos)) rc.bottom = int(std::max<long>(std::min<long>(prev.bottom - dy, H - 1), prev.top + 10));
            series->SetCropRectangle(rc);
            update();
        }
        break;
    case 2:
        if (bChangeCrop)
        {
            // The adjusted crop stays enabled; a later press inside it applies it.
            bChangeCrop = false;
            series->SetPreviousCropRectangle(kNoRect);
            nRectPos = 0;
        }
        else if (bCreateCrop)
        {
            bCreateCrop = false;
            CRect rc = RubberBand(ptStart, point);
            // This minimum is in view points, as it is tested before the conversion. A plain click
            // therefore leaves the crop disabled.
            if (rc.Width() >= 10 && rc.Height() >= 10)
            {
                screenToImageOfTile_Rect_ChangeAspect(tile, &rc, true);
                series->SetCropRectangle(rc);
                series->SetPreviousCropRectangle(kNoRect);
                series->SetCropEnabled(true);
            }
            update();
        }
        break;
    default:
        break;
    }
}

void NSViewFrames::onCropRightAction_inPoint(int action, NSPoint point)
{
    const int tile = getActiveTile();
    CDicomSeries* series = tile >= 0 ? getDicomSeriesOfTile(uint32_t(tile)) : nullptr;
    if (!series || series->GetParentSeries()) return;
    MCImage* image = series->GetImage();
    switch (action)
    {
    case 0:
        // Set wherever the press falls; the first drag step checks that the pointer is inside the
        // crop.
        bMoveCrop = true;
        ptStart = point;
        series->SetPreviousCropRectangle(series->GetCropRectangle());
        update();
        break;
    case 1:
        if (bMoveCrop && image)
        {
            // Once the pointer is found off the inside of the crop, the move ends, and coming back
            // does not resume it before another press.
            if (cursorInsideCrop_Point(uint32_t(tile), point) == 1)
            {
                const CRect prev = series->GetPreviousCropRectangle();
                const PixelShape shape = getPixelShapeOfTile(tile);
                int W = 0, H = 0;
                StoredSize(shape, image, W, H);
                const double s = getScaleFactorOfTile(uint32_t(tile));
                if (s > 0)
                {
                    long L = prev.left, T = prev.top, R = prev.right, B = prev.bottom;
                    // Travel is pointer minus start here, the opposite of the resize code, so it
                    // is passed without a minus sign.
                    CRoiDrag::Shift(L, R, StoredTravel(point.x() - ptStart.x(), s * shape.ScaleX()), W);
                    CRoiDrag::Shift(T, B, StoredTravel(point.y() - ptStart.y(), s * shape.ScaleY()), H);
                    series->SetCropRectangle(CRect(int(L), int(T), int(R), int(B)));
                }
            }
            else
                bMoveCrop = false;
        }
        update();
        break;
    case 2:
        // The crop keeps the position of the last drag step.
        bMoveCrop = false;
        update();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- dropping a series

const NSString NSViewFrames::kSeriesDragType = QStringLiteral("com.quillmere.cocoadraganddrop");

NSDragOperation NSViewFrames::draggingEntered(NSDraggingInfo& info)
{
    // Only copying is accepted: if the source does not offer it, the result is zero, which means
    // no operation.
    return info.draggingSourceOperationMask() & NSDragOperationCopy;
}

void NSViewFrames::draggingExited(NSDraggingInfo*) {}

bool NSViewFrames::prepareForDragOperation(NSDraggingInfo&)
{
    return true;
}

bool NSViewFrames::parseSeriesIdentifier(const QByteArray& text, unsigned long& id)
{
    // Every character a digit, and the value within range: a sign, trailing text or an overflow is
    // no identifier (taking the leading digits would load some other series).
    if (text.isEmpty() || text.size() > 20) return false;
    // Twenty digits are enough for the largest 64-bit value; the test in the loop catches the
    // numbers of that length which are still too large.
    unsigned long value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9') return false;
        const unsigned long digit = (unsigned long)(c - '0');
        // Tested before the multiplication, since unsigned arithmetic would wrap silently. With 64
        // bits, 1844674407370955161 followed by 5 just fits, while followed by 6 the limit is one
        // lower and the text is refused.
        if (value > (~0ul - digit) / 10) return false;
        value = value * 10 + digit;
    }
    // The caller's id is written only on success.
    id = value;
    return true;
}

bool NSViewFrames::performDragOperation(NSDraggingInfo& info)
{
    if (!info.hasType(kSeriesDragType)) return false;
    unsigned long id = 0;
    if (!parseSeriesIdentifier(info.dataForType(kSeriesDragType), id)) return false;
    DICOMDocument* doc = getDocument();
    // The identifier must belong to a series of the open document before the shell is asked to
    // load it. Any failed test returns false and loads nothing.
    if (!doc || !doc->getSeriesOfID(id)) return false;
    ViewerDelegate* shell = ViewerDelegate::current();
    if (!shell) return false;
    shell->loadSeriesOfID(id);
    return true;
}
