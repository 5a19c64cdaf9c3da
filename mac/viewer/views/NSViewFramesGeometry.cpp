// Zoom, fit and scroll of the frames view's tiles, the mapping between view points and image pixels,
// and the hit tests the mouse tools ask before they act.
#include "NSViewFrames.h"

#include "CPlaneGeometry.h"

#include "CAnnotation.h"
#include "CCobbAngle.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CLine.h"
#include "CPolyline.h"
#include "CRoi.h"
#include "CTileTransform.h"
#include "CUSRegion.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"

#include <cmath>

namespace
{
// Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2; scroll shifts of equal length in opposite
// directions therefore stay equal.
double Trunc(double v)
{
    return std::trunc(v);
}

// Adds a half and then cuts toward zero, which rounds to the nearest pixel for coordinates of zero
// and above: 2.4 gives 2 and 2.5 gives 3. Below zero the result leans upward, -1.2 giving 0, so
// convert and clamp a point before rounding it.
CPoint Rounded(const NSPoint& p)
{
    return CPoint(int(std::trunc(p.x() + 0.5)), int(std::trunc(p.y() + 0.5)));
}
} // namespace

// ======== zoom, fit and scroll ========

void NSViewFrames::setScaleFactorOfTile_Scale_Redraw(uint32_t tile, double scale, bool redraw)
{
    CTile* pTile = getTile(tile);
    // With the zoom range switch on a tile without a series keeps its scale; the commands apply the
    // range themselves, tile by tile.
    if (!pTile || (GetApplyZoomToRange() && !getDicomSeriesOfTile(tile))) return;
    pTile->SetScale(scale);
    // A caller that still has to move the picture passes false and asks for the redraw itself, as
    // zoomWindow does.
    if (redraw) setNeedsDisplay(true);
}

// A missing tile answers 1.0, so callers can multiply by the result without a check of their own.
double NSViewFrames::getScaleFactorOfTile(uint32_t tile)
{
    const CTile* pTile = getTile(tile);
    return pTile ? pTile->GetScale() : 1.0;
}

// Takes a signed index because "no active tile" is negative; that and a missing tile both give the
// neutral 1.0.
double NSViewFrames::getFitFactorOfTile(int tile)
{
    const CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    return pTile ? CTileTransform::Fit(*pTile) : 1.0;
}

// The font size follows the width the picture takes on screen, not the width of the image. An
// image 1000 pixels wide at scale 0.5 would show 500 wide; in an inner rectangle 400 wide the font
// is chosen for 400.
double NSViewFrames::screenTextSizeOfTile(const CTile* tile, bool measurement)
{
    if (!tile) return kMinimumTextPoints;
    const double shown = double(tile->m_nImageWidth) * tile->GetScale();
    // An inner rectangle without width falls back to the whole tile; if that has no width either,
    // the shown width is used uncapped.
    const int room = tile->m_rcInner.Width() > 0 ? tile->m_rcInner.Width() : tile->m_rcTile.Width();
    const int width = int(std::lround(room > 0 ? std::min(shown, double(room)) : shown));
    const int fitted = measurement ? GetMeasurementFontSize(width) : GetAnnotationFontSize(width);
    return std::max(double(fitted), kMinimumTextPoints);
}

// The same text size expressed in image pixels, for text laid out in image coordinates: 12 points
// at scale 2 are 6 image pixels, which the zoom brings back to 12 on screen.
double NSViewFrames::imageTextSizeOfTile(const CTile* tile, bool measurement)
{
    const double scale = tile ? tile->GetScale() : 1.0;
    // A scale of zero or less is replaced by 1 to keep the division defined.
    return screenTextSizeOfTile(tile, measurement) / (scale > 0 ? scale : 1.0);
}

double NSViewFrames::getFitWidthFactorOfTile(uint32_t tile)
{
    const CTile* pTile = getTile(tile);
    return pTile ? CTileTransform::FitWidth(*pTile) : 1.0;
}

double NSViewFrames::getFitHeightFactorOfTile(uint32_t tile)
{
    const CTile* pTile = getTile(tile);
    return pTile ? CTileTransform::FitHeight(*pTile) : 1.0;
}

// Common path of the zoom and fit commands. The scale comes from a function asked once per tile,
// so a fit can differ from tile to tile while a fixed zoom returns the same number for each.
// Without everyTile only the active tile changes, and nothing happens when there is none.
void NSViewFrames::applyScale(const std::function<double(uint32_t)>& scaleOf, bool everyTile)
{
    const int active = getActiveTile();
    if (!everyTile)
    {
        if (active >= 0) setScaleFactorOfTile_Scale_Redraw(uint32_t(active), scaleOf(uint32_t(active)), true);
        return;
    }
    for (uint32_t i = 0; i < uint32_t(getTilesCount()); ++i) setScaleFactorOfTile_Scale_Redraw(i, scaleOf(i), true);
}

// With no active tile the zoom steps start from 1.0.
double NSViewFrames::activeTileScale()
{
    const int active = getActiveTile();
    return active < 0 ? 1.0 : getScaleFactorOfTile(uint32_t(active));
}

void NSViewFrames::zoomActualSize()
{
    applyScale([](uint32_t) { return 1.0; }, GetApplyZoomToRange());
}

void NSViewFrames::zoomIn()
{
    // The step is taken once, from the active tile, and captured by value. With the zoom range on,
    // the other tiles take this same scale instead of stepping from their own; calling
    // activeTileScale inside the function would step again for each tile, as the active one
    // changes during the loop.
    const double s = CTileTransform::ZoomIn(activeTileScale());
    applyScale([s](uint32_t) { return s; }, GetApplyZoomToRange());
}

void NSViewFrames::zoomOut()
{
    const double s = CTileTransform::ZoomOut(activeTileScale());
    applyScale([s](uint32_t) { return s; }, GetApplyZoomToRange());
}

void NSViewFrames::fitOnScreen()
{
    // The factor is worked out inside the function, so tiles of different sizes or images each get
    // their own fit.
    applyScale([this](uint32_t t) { return getFitFactorOfTile(int(t)); }, GetApplyZoomToRange());
}

void NSViewFrames::fitWidth()
{
    applyScale([this](uint32_t t) { return getFitWidthFactorOfTile(t); }, GetApplyZoomToRange());
}

void NSViewFrames::fitHeight()
{
    applyScale([this](uint32_t t) { return getFitHeightFactorOfTile(t); }, GetApplyZoomToRange());
}

// Covers every tile whatever the zoom range switch says, though with the switch on
// setScaleFactorOfTile_Scale_Redraw still leaves a tile without a series alone.
void NSViewFrames::fitAllOnScreen()
{
    applyScale([this](uint32_t t) { return getFitFactorOfTile(int(t)); }, true);
}

void NSViewFrames::zoomWindow()
{
    const int active = getActiveTile();
    CTile* pTile = active < 0 ? nullptr : getTile(uint32_t(active));
    if (!pTile) return;
    const CRect inner = pTile->GetInnerRect();
    // A window without width or height would divide by zero below, so it only causes a redraw and
    // the scale stays.
    if (rectWindow.left == rectWindow.right || rectWindow.top == rectWindow.bottom)
    {
        setNeedsDisplay(true);
        return;
    }
    const double w = rectWindow.right - rectWindow.left, h = rectWindow.bottom - rectWindow.top;
    // The centre has to be converted before the new scale is set, because the conversion reads the
    // tile as it is now.
    NSPoint c(rectWindow.left + 0.5 * w, rectWindow.top + 0.5 * h);
    // The centre goes to the shown image's pixels: centring moves the visible part of the shown image.
    const bool converted = screenToImageOfTile_Point_ChangeAspect(active, &c, false);
    // The smaller ratio keeps the whole window visible. With an inner rectangle of 800 by 600, a
    // window of 200 by 100 and a scale of 1.5, the ratios are 4 and 6, so the factor is 4 * 1.5 =
    // 6 before ZoomWindowScale has its say.
    const double f = std::min(inner.Width() / w, inner.Height() / h) * getScaleFactorOfTile(uint32_t(active));
    // Only the active tile takes this scale. Redraw is off because the centring or the branch
    // beside it asks for it.
    setScaleFactorOfTile_Scale_Redraw(uint32_t(active), CTileTransform::ZoomWindowScale(f), false);
    if (converted)
        centerPoint_ofTile(c, uint32_t(active));
    else
        setNeedsDisplay(true);
}

// The distances are relative to the present position. A tile whose series has no image is neither
// moved nor redrawn.
void NSViewFrames::scrollToPosition_posX_posY(uint32_t tile, int dx, int dy)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    CTile* pTile = getTile(tile);
    if (!series || !series->GetImage() || !pTile) return;
    CTileTransform::Scroll(*pTile, dx, dy);
    setNeedsDisplay(true);
}

void NSViewFrames::setScrollPositionOfTile_withX_andY(int tile, int dx, int dy)
{
    if (tile >= 0) scrollToPosition_posX_posY(uint32_t(tile), dx, dy);
}

// Fractions of the distance are dropped toward zero, and a null point is ignored.
void NSViewFrames::setScrollPositionOfTile_withPoint(int tile, const NSPoint* point)
{
    if (point) setScrollPositionOfTile_withX_andY(tile, int(Trunc(point->x())), int(Trunc(point->y())));
}

void NSViewFrames::centerOn(uint32_t tile, const NSPoint& point)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (!series || !series->GetImage()) return;
    // The shift is relative to the visible part, which every caller has just re-centred by a scale change.
    auto shift = [&](uint32_t t)
    {
        // This function uses the tile without a null check, so both places that call it test
        // getTile first.
        int w = 0, h = 0;
        getTile(t)->GetImageSize(w, h);
        // The two axes have opposite signs, as Scroll expects them. For a 512 by 512 image and the
        // point (300, 100) the shift is 256 - 300 = -44 across and 100 - 256 = -156 down. The
        // halves are integer divisions, so a width of 511 counts as 255.
        scrollToPosition_posX_posY(t, int(Trunc(w / 2 - point.x())), int(Trunc(point.y() - h / 2)));
    };
    if (!GetApplyZoomToRange())
    {
        if (getTile(tile)) shift(tile);
        return;
    }
    // With the zoom range on, the tiles that show this same series follow to the same image point,
    // each by a shift taken from its own image size; tiles of other series stay where they are.
    for (uint32_t i = 0; i < uint32_t(getTilesCount()); ++i)
        if (getTile(i) && getDicomSeriesOfTile(i) == series) shift(i);
}

void NSViewFrames::centerPoint_ofTile(NSPoint point, uint32_t tile)
{
    centerOn(tile, point);
}

void NSViewFrames::centerViewOfTile_onPoint(int tile, NSPoint point)
{
    if (tile >= 0) centerOn(uint32_t(tile), point);
}

// ======== coordinate transforms ========

PixelShape NSViewFrames::getPixelShapeOfTile(int tile)
{
    // The shape of the file whose frame the tile shows (its series' current frame when the tile's own
    // frame is missing): the core stretched that frame's stored pixels into the tile's image by it.
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    // The default shape stands for "no stretching"; other methods pass it on purpose to stay in
    // shown pixels.
    if (!series) return PixelShape();
    const int frame = getFrameOfTile(uint32_t(tile));
    CDicomFrame* pFrame = frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
    if (!pFrame || !pFrame->GetDicomFile()) pFrame = series->GetFrame();
    CDicomFile* file = pFrame ? pFrame->GetDicomFile() : nullptr;
    return file ? PixelShape::Of(*file) : PixelShape();
}

// With aspect true the result is in stored pixels, with false in pixels of the shown image.
// Nothing is clamped, so a point beside the picture gives coordinates outside the image. Without a
// tile or series the point is left as it came, in view coordinates.
void NSViewFrames::screenToImageNoTransformOfTile_Point_ChangeAspect(int tile, NSPoint* point, bool aspect)
{
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!point || !pTile || !getDicomSeriesOfTile(uint32_t(tile))) return;
    double x = point->x(), y = point->y();
    CTileTransform(*pTile, getPixelShapeOfTile(tile)).ViewToImage(x, y, aspect);
    *point = NSPoint(x, y);
}

// Converts in place and then holds the point inside the image. The result only says that the tile
// exists, not that the point was over the picture: a click beside it comes back as a point on the
// edge. Hit tests that care ask cursorInsideImage_Point first.
bool NSViewFrames::screenToImageOfTile_Point_ChangeAspect(int tile, NSPoint* point, bool aspect)
{
    if (!point) return false;
    screenToImageNoTransformOfTile_Point_ChangeAspect(tile, point, aspect);
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    double x = std::max(point->x(), 0.0), y = std::max(point->y(), 0.0);
    if (pTile)
    {
        // The bound must match the space of the point: the stored size after a stretch-corrected
        // conversion, otherwise the shown size.
        const bool stored = aspect && getDicomSeriesOfTile(uint32_t(tile));
        CTileTransform(*pTile, stored ? getPixelShapeOfTile(tile) : PixelShape()).ClampToImage(x, y, stored);
    }
    *point = NSPoint(x, y);
    return pTile && tile >= 0;
}

bool NSViewFrames::screenToImageOfTile_Rect_ChangeAspect(int tile, CRect* rect, bool aspect)
{
    if (!rect) return false;
    NSPoint a(rect->left, rect->top), b(rect->right, rect->bottom);
    // The single & is deliberate in effect: && would skip the second corner when the first fails
    // and leave the rectangle half converted.
    const bool ok = screenToImageOfTile_Point_ChangeAspect(tile, &a, aspect) &
                    screenToImageOfTile_Point_ChangeAspect(tile, &b, aspect);
    *rect = CRect(int(a.x()), int(a.y()), int(b.x()), int(b.y()));
    return ok;
}

// The point is output only; its old value is overwritten with the current mouse position,
// converted from window coordinates, which is what a null view means here.
bool NSViewFrames::getXYPosOfTile_ofPoint_ChangeAspect(int tile, NSPoint* point, bool aspect)
{
    if (!point) return false;
    *point = convertPoint_fromView(mouseLocationOutsideOfEventStream(), nullptr);
    return screenToImageOfTile_Point_ChangeAspect(tile, point, aspect);
}

bool NSViewFrames::screenToUSRegionOfTile_Point(int tile, NSPoint* point)
{
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    CDicomFile* file = series && series->IsUSModality() ? series->GetDicomFile() : nullptr;
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!point || !file || !pTile) return false;
    // Regions lie on the shown image: no stored-pixel correction and no clamping into the image.
    double x = point->x(), y = point->y();
    CTileTransform(*pTile, PixelShape()).ViewToImage(x, y, false);
    CUSRegion* region = file->GetUSRegion();
    CRect rc;
    // Without a region the caller still gets the point converted to shown pixels, along with
    // false.
    if (!region || !region->GetUSRegionRect(rc))
    {
        *point = NSPoint(x, y);
        return false;
    }
    // std::clamp needs its lower bound not to exceed the upper, so a reversed rectangle is treated
    // as having no extent on that axis.
    const double cx = std::clamp(x, double(rc.left), double(std::max(rc.left, rc.right)));
    const double cy = std::clamp(y, double(rc.top), double(std::max(rc.top, rc.bottom)));
    *point = NSPoint(cx, cy);
    // True only when clamping changed nothing. For a region from 100 to 300 across, x = 350 comes
    // back as 300 with false, so a tool can go on with the nearest point of the region.
    return cx == x && cy == y;
}

// The way back for stored pixels: the pixel shape is always applied, so a point obtained with
// aspect false does not belong here. Without a tile or series the point stays unchanged.
void NSViewFrames::imageToScreenOfTile_Point(int tile, NSPoint* point)
{
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!point || !pTile || !getDicomSeriesOfTile(uint32_t(tile))) return;
    double x = point->x(), y = point->y();
    CTileTransform(*pTile, getPixelShapeOfTile(tile)).ImageToView(x, y);
    *point = NSPoint(x, y);
}

// Input and output are whole numbers, and the cast drops the fraction; use the point version where
// fractions matter.
void NSViewFrames::imageToScreenOfTile_XPos_YPos(int tile, int* x, int* y)
{
    if (!x || !y) return;
    NSPoint p(*x, *y);
    imageToScreenOfTile_Point(tile, &p);
    *x = int(p.x());
    *y = int(p.y());
}

void NSViewFrames::imageToScreenOfTile_Rect(int tile, CRect* rect)
{
    if (!rect) return;
    imageToScreenOfTile_XPos_YPos(tile, &rect->left, &rect->top);
    imageToScreenOfTile_XPos_YPos(tile, &rect->right, &rect->bottom);
}

// Draws a point back into the image in relation to the given centre. True means there was an image
// to clip against, not that the point had to move; on false the point is untouched.
bool NSViewFrames::setPointInsideImageOfTile_centerPoint_Point(int tile, NSPoint center, NSPoint* point)
{
    CDicomSeries* series = tile < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    const int frame = series ? getFrameOfTile(uint32_t(tile)) : -1;
    CDicomFrame* pFrame = frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
    MCImage* image = pFrame ? pFrame->GetImage() : nullptr;
    if (!point || !image) return false;
    // Tools pull stored points, so the bound is the stored image the frame's picture was stretched from.
    int w = int(image->GetWidth()), h = int(image->GetHeight());
    if (CTile* pTile = getTile(uint32_t(tile)))
    {
        // Works on a copy, because setting the image size on the tile itself would change what the
        // view shows.
        CTile shown = *pTile;
        shown.SetImageSize(w, h);
        CTileTransform(shown, getPixelShapeOfTile(tile)).StoredImageSize(w, h);
    }
    double x = point->x(), y = point->y();
    CTileTransform::ClipToImage(w, h, center.x(), center.y(), x, y);
    *point = NSPoint(x, y);
    return true;
}

// Counterpart of the image version in view coordinates: it clips against the rectangle the picture
// fills on screen, so neither point may be converted beforehand.
void NSViewFrames::setPointInsideDestinationRectOfTile_Point1_Point2(int tile, NSPoint p1, NSPoint* p2)
{
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!pTile || !p2) return;
    double x = p2->x(), y = p2->y();
    CTileTransform::ClipToRect(pTile->GetDestRect(), p1.x(), p1.y(), x, y);
    *p2 = NSPoint(x, y);
}

// ======== hit tests ========

int NSViewFrames::cursorInsideImage_Point(uint32_t tile, NSPoint point)
{
    // The tile passed in only has to have a series; the search itself goes over all tiles. The
    // result is the index of the tile hit plus one, so a hit in tile 0 gives 1 and 0 means none,
    // and it can name a tile other than the one passed in.
    if (!getDicomSeriesOfTile(tile) || getTilesCount() == 0) return 0;
    for (uint32_t i = 0; i < uint32_t(getTilesCount()); ++i)
    {
        const CTile* pTile = getTile(i);
        if (!pTile) continue;
        const CRect d = pTile->GetDestRect();
        // Edges count as inside, and the first rectangle that holds the point decides: if that
        // tile shows no frame the answer is 0 and later tiles are not tried.
        if (d.left <= point.x() && point.x() <= d.right && d.top <= point.y() && point.y() <= d.bottom)
            return getFrameOfTile(i) < 0 ? 0 : int(i) + 1;
    }
    return 0;
}

bool NSViewFrames::cursorInsideUSRegion_Point(uint32_t tile, NSPoint point)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    CDicomFile* file = series && series->IsUSModality() ? series->GetDicomFile() : nullptr;
    CUSRegion* region = file ? file->GetUSRegion() : nullptr;
    CRect rc;
    if (!region || !region->GetUSRegionRect(rc)) return false;
    // Regions lie on the shown image, as the Windows view has them: the point stays in shown pixels.
    screenToImageOfTile_Point_ChangeAspect(int(tile), &point, false);
    return rc.left <= point.x() && point.x() <= rc.right && rc.top <= point.y() && point.y() <= rc.bottom;
}

// Gives the kind of annotation under a view point, 0 without a series. The callers below read 1 as
// text, 2 as arrow, 3 as distance and 4 as angle, and annotationPointAt compares the same numbers
// with GetType, so the codes must stay in step.
int NSViewFrames::annotationKindAt(uint32_t tile, NSPoint point)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (!series) return 0;
    screenToImageOfTile_Point_ChangeAspect(int(tile), &point, true);
    return series->IsInsideAnnotation(Rounded(point));
}

bool NSViewFrames::cursorInsideText_Point(uint32_t tile, NSPoint point)
{
    return annotationKindAt(tile, point) == 1;
}

bool NSViewFrames::cursorInsideArrow_Point(uint32_t tile, NSPoint point)
{
    return annotationKindAt(tile, point) == 2;
}

bool NSViewFrames::cursorInsideDistance_Point(uint32_t tile, NSPoint point)
{
    return annotationKindAt(tile, point) == 3;
}

bool NSViewFrames::cursorInsideAngle_Point(uint32_t tile, NSPoint point)
{
    return annotationKindAt(tile, point) == 4;
}

// Shared start of the end point and label tests. It overwrites the caller's point with stored
// pixels, so callers hand in their own copy and must not convert it again. The frame is the
// series' active one, whereas the region tests use the frame the tile shows.
CDicomFrame* NSViewFrames::activeFrameAt(uint32_t tile, NSPoint* point)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (!series || !screenToImageOfTile_Point_ChangeAspect(int(tile), point, true)) return nullptr;
    const int active = series->GetActiveFrame();
    return active < 0 ? nullptr : series->GetFrame((unsigned long)active);
}

bool NSViewFrames::annotationPointAt(uint32_t tile, NSPoint point, int kind, bool withOffset)
{
    CDicomFrame* frame = activeFrameAt(tile, &point);
    if (!frame) return false;
    for (unsigned long i = 0; i < frame->GetAnnotationCount(); ++i)
    {
        const CAnnotation* a = frame->GetAnnotation(i);
        if (!a || int(a->GetType()) != kind) continue;
        // Arrows and distances are tested where their offset puts them: a point stored at (10, 20)
        // with offset (5, 0) is hit at (15, 20). Angle points are tested as stored.
        const int dx = withOffset ? a->GetOffsetX() : 0, dy = withOffset ? a->GetOffsetY() : 0;
        for (int k = 0; k < a->GetPointCount(); ++k)
        {
            const CPoint q = a->GetPoint(k);
            // Both points are in image pixels and no scale is passed, so the reach is not adjusted
            // to the zoom.
            if (CTileTransform::Near(q.x + dx, q.y + dy, point.x(), point.y())) return true;
        }
    }
    return false;
}

bool NSViewFrames::cursorInArrowPoint_Point(uint32_t tile, NSPoint point)
{
    return annotationPointAt(tile, point, 2, true);
}

bool NSViewFrames::cursorInDistancePoint_Point(uint32_t tile, NSPoint point)
{
    return annotationPointAt(tile, point, 3, true);
}

bool NSViewFrames::cursorInAnglePoint_Point(uint32_t tile, NSPoint point)
{
    return annotationPointAt(tile, point, 4, false);
}

namespace
{
// Serves Cobb angles and polylines alike, since both offer GetLineCount and GetLine. Only the two
// ends of each line count, not its length, and missing lines are skipped.
template <class Shape> bool LineEndNear(const Shape& shape, const NSPoint& p)
{
    for (unsigned long n = 0; n < shape.GetLineCount(); ++n)
        if (const CLine* line = shape.GetLine(n))
            for (const CPoint q : {line->GetFirstPoint(), line->GetLastPoint()})
                if (CTileTransform::Near(q.x, q.y, p.x(), p.y())) return true;
    return false;
}
} // namespace

bool NSViewFrames::cursorInCobbAnglePoint_Point(uint32_t tile, NSPoint point)
{
    CDicomFrame* frame = activeFrameAt(tile, &point);
    if (!frame) return false;
    for (long long i = 0; i < frame->GetCobbAngleCount(); ++i)
        if (const CCobbAngle* c = frame->GetCobbAngle(i); c && LineEndNear(*c, point)) return true;
    return false;
}

bool NSViewFrames::cursorInPolylinePoint_Point(uint32_t tile, NSPoint point)
{
    CDicomFrame* frame = activeFrameAt(tile, &point);
    if (!frame) return false;
    for (long long i = 0; i < frame->GetPolylineCount(); ++i)
        if (const CPolyline* p = frame->GetPolyline(i); p && LineEndNear(*p, point)) return true;
    return false;
}

int NSViewFrames::cursorInsideCrop_Point(uint32_t tile, NSPoint point)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    // The order matters: cursorInsideImage_Point needs the view point, and the conversion at the
    // end of the condition replaces it with image pixels. Without the first test, a click beside
    // the picture would be clamped to the edge and could hit the crop border.
    if (!series || !cursorInsideImage_Point(tile, point) || !series->GetCropEnabled() ||
        !screenToImageOfTile_Point_ChangeAspect(int(tile), &point, true))
        return 0;
    const CPoint p = Rounded(point);
    return CTileTransform::CropPart(series->GetCropRectangle(), p.x, p.y);
}

// Returns the part of a region under the point, 0 for none; the flag selects between the inside
// test and the corner test of the two callers below. As with the crop test, the view point must be
// checked before it is converted.
int NSViewFrames::roiPartAt(uint32_t tile, NSPoint point, bool inside)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (!series || !cursorInsideImage_Point(tile, point) ||
        !screenToImageOfTile_Point_ChangeAspect(int(tile), &point, true) || series->GetFrameCount() == 0)
        return 0;
    const CPoint p = Rounded(point);
    // Only the regions of the frame the tile shows: a region of another frame under the same pixels
    // must not be moved or erased from here.
    const int frame = getFrameOfTile(tile);
    if (frame < 0) return 0;
    const unsigned long f = (unsigned long)frame;
    for (unsigned long r = 0; r < series->GetRoiCount(f); ++r)
    {
        CRoi* roi = series->GetRoi(f, r);
        if (!roi) continue;
        if (const int part = CTileTransform::RoiPart(roi->GetROIRect(), p.x, p.y, inside))
        {
            // A hit also records the region for later steps of the tool. A miss leaves the earlier
            // pointer in place, so read it only after a non-zero result. Where regions overlap,
            // the first in the list wins.
            pActiveRoi = roi;
            return part;
        }
    }
    return 0;
}

int NSViewFrames::cursorInsideROITool_Point(uint32_t tile, NSPoint point)
{
    return roiPartAt(tile, point, true);
}

int NSViewFrames::cursorInsideROICorner_Point(uint32_t tile, NSPoint point)
{
    return roiPartAt(tile, point, false);
}

bool NSViewFrames::cursorInsideROIText_Point(uint32_t tile, NSPoint point)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (!series || !cursorInsideImage_Point(tile, point) ||
        !screenToImageOfTile_Point_ChangeAspect(int(tile), &point, true))
        return false;
    const int frame = getFrameOfTile(tile);
    if (frame < 0) return false;
    const unsigned long f = (unsigned long)frame;
    for (unsigned long r = 0; r < series->GetRoiCount(f); ++r)
    {
        CRoi* roi = series->GetRoi(f, r);
        if (!roi) continue;
        const CRect rc = roi->GetTextRect();
        // The label rectangle is compared in stored pixels with the unrounded point, edges
        // included.
        if (rc.left <= point.x() && point.x() <= rc.right && rc.top <= point.y() && point.y() <= rc.bottom)
        {
            // Same side effect as in roiPartAt: the region is set on a hit and left alone on a
            // miss.
            pActiveRoi = roi;
            return true;
        }
    }
    return false;
}

NSSize NSViewFrames::getCobbAngleTextSizeOfTile_andValue(int tile, const NSString& value)
{
    const CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!pTile) return NSSize(0, 0);
    NSStringAttributes attributes;
    // Uses the on-screen text size, the measurement variant, so the box changes with the width the
    // picture takes in the tile.
    const double size = screenTextSizeOfTile(pTile, true);
    attributes.font = NSFont::fontWithName_size(GetMeasurementFontName(), size);
    attributes.foregroundColor = colorAnnotation;
    attributes.centred = true;
    return NSStringDrawing::sizeWithAttributes(value, attributes);
}

bool NSViewFrames::cobbAngleLabelHolds(int tile, const CCobbAngle& angle, const NSPoint& image)
{
    // Every label box is measured on the text of the angle of three coincident points, whatever the
    // angle's own value, and lies at the angle's offset in image pixels.
    const CPoint o(0, 0);
    const double zero = CAnnotation::CalculateAngle(o, o, o) * M_PI / 180.0;
    const NSSize box = getCobbAngleTextSizeOfTile_andValue(tile, QString::asprintf("%.1f\u00b0", zero));
    const double left = angle.GetOffsetX(), top = angle.GetOffsetY();
    // The offset is the top left corner and the box extends right and down, edges included: offset
    // (40, 30) with a box of 50 by 12 holds x from 40 to 90 and y from 30 to 42.
    return left <= image.x() && image.x() <= left + box.width() && top <= image.y() && image.y() <= top + box.height();
}

bool NSViewFrames::cursorInCobbAngleText_Point(uint32_t tile, NSPoint point)
{
    CDicomFrame* frame = activeFrameAt(tile, &point);
    if (!frame) return false;
    for (long long i = 0; i < frame->GetCobbAngleCount(); ++i)
        if (const CCobbAngle* c = frame->GetCobbAngle(i); c && cobbAngleLabelHolds(int(tile), *c, point)) return true;
    return false;
}

// Returns an index into the active frame's list, or -1. The lowest index wins, so the label of an
// earlier angle is found before a line end of a later one.
long NSViewFrames::getCobbAngleOfTile_Point(int tile, NSPoint point)
{
    CDicomFrame* frame = tile < 0 ? nullptr : activeFrameAt(uint32_t(tile), &point);
    if (!frame) return -1;
    // Line ends first, then the label, angle by angle.
    for (long long i = 0; i < frame->GetCobbAngleCount(); ++i)
        if (const CCobbAngle* c = frame->GetCobbAngle(i);
            c && (LineEndNear(*c, point) || cobbAngleLabelHolds(tile, *c, point)))
            return long(i);
    return -1;
}

CCobbAngle* NSViewFrames::getActiveCobbAngleOfTile(int tile)
{
    // ptGlobal goes in as a view point, since the search converts it. The index is valid only for
    // the active frame, which is why that same frame is fetched again below; a result of -1 falls
    // through the checks to a null pointer.
    const long i = getCobbAngleOfTile_Point(tile, ptGlobal);
    CDicomSeries* series = i < 0 ? nullptr : getDicomSeriesOfTile(uint32_t(tile));
    const int active = series ? series->GetActiveFrame() : -1;
    CDicomFrame* frame = active >= 0 ? series->GetFrame((unsigned long)active) : nullptr;
    return frame ? frame->GetCobbAngle(i) : nullptr;
}

bool NSViewFrames::planeLineOnTile_geometry(int tile, const CPlaneGeometry& geometry, NSPoint& a, NSPoint& b)
{
    double x1, y1, x2, y2;
    // The four numbers have no value until this succeeds, and a and b are written only when the
    // whole method does.
    if (!geometry.GetLocalizerEnds(x1, y1, x2, y2)) return false;
    CTile* pTile = tile < 0 ? nullptr : getTile(uint32_t(tile));
    if (!pTile) return false;
    const CTileTransform transform(*pTile, getPixelShapeOfTile(tile));
    // Keeps the fractions, so a slanted line does not shift by rounding at its ends.
    transform.ImageToViewUnrounded(x1, y1);
    transform.ImageToViewUnrounded(x2, y2);
    a = NSPoint(x1, y1);
    b = NSPoint(x2, y2);
    return true;
}

void NSViewFrames::matchFieldOfViewOfTile_placeholder(int active, NSImage* placeholder)
{
    CTile* from = active < 0 ? nullptr : getTile(uint32_t(active));
    if (!from) return;
    const double s = from->GetScale();
    const double f = getFitFactorOfTile(active);
    const CRect source = from->GetSourceRect();
    // The placeholder's size, or 512 without a usable one, stands in only for a dimension the
    // active tile reports as zero.
    const int fallbackW = placeholder && placeholder->pixelsWide() ? int(placeholder->pixelsWide()) : 512;
    const int fallbackH = placeholder && placeholder->pixelsHigh() ? int(placeholder->pixelsHigh()) : 512;
    int w = 0, h = 0;
    from->GetImageSize(w, h);
    if (w == 0) w = fallbackW;
    if (h == 0) h = fallbackH;
    for (long i = 0; i < getTilesCount(); ++i)
    {
        CTile* tile = getTile(uint32_t(i));
        if (!tile || int(i) == active) continue;
        int tw = 0, th = 0;
        tile->GetImageSize(tw, th);
        // The source rectangle is in the pixels of one image size, so it is copied only between
        // equal sizes. A fit factor of zero also takes this branch, which keeps it out of the
        // division below.
        if (f == 0 || (tw == w && th == h))
        {
            tile->SetScale(s);
            tile->SetSourceRect(source);
        }
        else
            tile->SetScale(getFitFactorOfTile(int(i)) / f * s);
    }
    // The tiles were set directly, without the zoom range check or a redraw for each, so one
    // request here covers them all.
    setNeedsDisplay(true);
}
