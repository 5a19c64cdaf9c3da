// The frames view's drawing pass: background, header strip, tile frames, and per tile the ruler strips,
// the frame picture, the overlays, the selection being drawn and the grid; then the zoom window.
#include "NSViewFrames.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "NSUserOptions.h"
#include "PixelShape.h"
#include "ViewerDelegate.h"

#include <algorithm>
#include <cmath>

namespace
{
const NSColor kHeaderBlue = NSColor::colorWithCalibratedRed_green_blue_alpha(0.25, 0.5, 1.0, 1.0);

NSRect ToNSRect(const CRect& r)
{
    return NSRect(r.left, r.top, r.Width(), r.Height());
}

// Draws two nested outlines just outside the tile, leaving its content uncovered: a tile from 10
// to 110 gets frames from 8 to 112 and from 9 to 111. The colour is whatever the caller has set.
void FrameTile(const CRect& tile)
{
    CRect outer = tile;
    outer.InflateRect(2, 2);
    NSFrameRect(ToNSRect(outer));
    CRect inner = tile;
    inner.InflateRect(1, 1);
    NSFrameRect(ToNSRect(inner));
}

void Line(double x0, double y0, double x1, double y1)
{
    NSBezierPath::strokeLineFromPoint_toPoint(NSPoint(x0, y0), NSPoint(x1, y1));
}

// White marks of length l along both edges from each corner of the rectangle.
void CornerMarks(const CRect& r, double l)
{
    NSColor::whiteColor().setStroke();
    Line(r.left, r.top, r.left + l, r.top);
    Line(r.left, r.top, r.left, r.top + l);
    Line(r.right, r.top, r.right - l, r.top);
    Line(r.right, r.top, r.right, r.top + l);
    Line(r.left, r.bottom, r.left + l, r.bottom);
    Line(r.left, r.bottom, r.left, r.bottom - l);
    Line(r.right, r.bottom, r.right - l, r.bottom);
    Line(r.right, r.bottom, r.right, r.bottom - l);
}

// A rubber-band oval: two pixels wide, black under white dashes.
void RubberOval(const NSRect& box)
{
    NSBezierPath path = NSBezierPath::bezierPathWithOvalInRect(box);
    path.setLineWidth(2);
    NSColor::blackColor().setStroke();
    path.stroke();
    const double dash[2] = {2, 2};
    path.setLineDash_count_phase(dash, 2, 0);
    NSColor::whiteColor().setStroke();
    path.stroke();
}

enum class Tick
{
    Long,
    Medium,
    Short
};

// The ticks of one axis of a ruler strip or of the grid, from the image origin in one direction: every
// step, long at the origin and every tenth step, medium at the fifth step after each long one. The tick
// position is the origin for the first and the rounded running position after each step. Ticks wholly
// before `from` (seen from the origin) are skipped without being visited; `within` ends the walk.
template <class Within, class Visit>
void WalkTicks(int origin, double stepPixels, int direction, double from, Within within, Visit visit)
{
    // A step of zero or NaN would keep the loop below on one spot for good, so such a step draws
    // nothing.
    if (!(stepPixels > 0) || !std::isfinite(stepPixels)) return;
    long long k = 0;
    const double ahead = (from - origin) * direction;
    // Starts one tick early to allow for rounding. With origin -1000, step 50 and from 0, ahead is
    // 1000 and k starts at 19 instead of 0. Because k still counts from the origin, tick 20
    // remains a long one; with an image far off screen this saves walking all the hidden ticks.
    if (ahead > 0) k = std::max(0LL, (long long)std::floor(ahead / stepPixels) - 1);
    for (;; ++k)
    {
        // Each position is worked out from k rather than by adding to the last one, so rounding
        // errors do not build up. From origin 100 with step 7.5, the ticks fall at 100, 108, 115
        // and 123.
        const int at = k == 0 ? origin : int(std::trunc(origin + direction * double(k) * stepPixels + 0.5));
        if (!within(at)) break;
        const int phase = int(k % 10);
        const Tick kind = phase == 0 ? Tick::Long : phase == 5 ? Tick::Medium : Tick::Short;
        // n of the label: 100 for every long tick passed before this one.
        visit(at, kind, (long long)(k / 10) * 100);
    }
}

// Ruler and grid step: 10k units for k pixels per unit rounded, 5 units when a unit is over 2 pixels.
bool RulerStep(double scale, double spacing, int& stepUnits, double& stepPixels)
{
    // q is screen pixels per unit, and k is units per pixel, rounded. Scale 1 with spacing 0.5
    // gives q = 2, k = 1 and a step of 10 units or 20 pixels; scale 2 gives q = 4, k = 0 and 5
    // units, again 20 pixels. A zero spacing makes q infinite or NaN and is refused.
    const double q = scale / spacing;
    if (!(q > 0) || !std::isfinite(q)) return false;
    const double k = std::trunc(1 / q + 0.5);
    // Past this, a step of pixels would no longer fit an int.
    if (k > 1e8) return false;
    stepUnits = k == 0 ? 5 : int(10 * k);
    stepPixels = stepUnits * q;
    return stepPixels > 0;
}
} // namespace

void NSViewFrames::drawRect(const NSRect&)
{
    // One tile with a series is enough for a black background; a view with none is dark grey.
    bool shows = false;
    for (long i = 0; i < getTilesCount() && !shows; ++i)
        shows = getDicomSeriesOfTile(uint32_t(i)) != nullptr;
    (shows ? NSColor::blackColor() : NSColor::darkGrayColor()).setFill();
    NSRectFill(bounds());
    // During a resize the pass stops at the background, so the tiles' sizes and scales are not
    // recomputed for each intermediate size.
    if (bIsResizing) return;
    // Must come before the tiles are drawn, since they read the scale and rectangles that a new
    // image size changes. The zoom window is drawn last so that it lies over the tiles.
    setImageSizes();
    onDrawPaneN1xN2();
    drawWindowRectangle(0);
}

void NSViewFrames::setImageSizes()
{
    for (long i = 0; i < getTilesCount(); ++i)
    {
        const uint32_t t = uint32_t(i);
        CDicomSeries* series = getDicomSeriesOfTile(t);
        const int frame = getFrameOfTile(t);
        MCImage* image = series && frame >= 0 ? series->GetImage((unsigned long)frame) : nullptr;
        CTile* tile = getTile(t);
        if (!image || !tile || image->GetWidth() == 0 || image->GetHeight() == 0) continue;
        // An unchanged size is skipped. Without this test each redraw would set the scale back to
        // the fit factor and undo any zoom.
        if (tile->m_nImageWidth == image->GetWidth() && tile->m_nImageHeight == image->GetHeight()) continue;
        tile->SetImageSize(int(image->GetWidth()), int(image->GetHeight()));
        // The fit factor is asked for after the new size is stored, so that it is worked out for
        // this image and not for the previous one.
        tile->SetScale(getFitFactorOfTile(int(t)));
    }
}

void NSViewFrames::drawHeaderWithTitle(const NSString& title)
{
    const double W = width();
    kHeaderBlue.setFill();
    NSRectFill(NSRect(2, 1, W - 4, 22));
    NSStringAttributes titleStyle;
    titleStyle.font = NSFont::fontWithName_size(QStringLiteral("Geneva"), 14);
    titleStyle.foregroundColor = NSColor::whiteColor();
    titleStyle.centred = true;
    NSStringDrawing::drawInRect_withAttributes(title, NSRect(2, 3, W - 4, 22), titleStyle);

    NSImage* tiles = m_bImgTilesChecked ? m_imgTilesChecked : m_imgTilesUnchecked;
    NSImage* close = m_bImgCloseChecked ? m_imgCloseChecked : m_imgCloseUnchecked;
    // Draws the button and records its rectangle in the member passed in, so rectTiles and
    // rectClose match what is on screen. A missing picture gets a rectangle of zero size. The
    // close button is set from the right: in a view 800 wide, a 16-pixel picture starts at 780.
    const auto place = [](NSImage* picture, double x, NSRect& at)
    {
        at = NSRect(x, 4, picture ? picture->pixelsWide() : 0, picture ? picture->pixelsHigh() : 0);
        if (picture)
            picture->drawInRect_fromRect_operation_fraction_respectFlipped_hints(
                at, NSRect(), NSCompositingOperationCopy, 1.0, true, nullptr);
    };
    place(tiles, 6, rectTiles);
    place(close, W - (close ? close->pixelsWide() : 0) - 4, rectClose);
}

void NSViewFrames::drawTileOutline(const CRect& tile)
{
    FrameTile(tile);
}

void NSViewFrames::onDrawPaneN1xN2()
{
    const int active = getActiveTile();
    CDicomSeries* activeSeries = active >= 0 ? getDicomSeriesOfTile(uint32_t(active)) : nullptr;
    drawHeaderWithTitle(
        activeSeries
            ? LoadLocaleText(QStringLiteral("Image Window - %1")).arg(getPatientNameOfSeries(activeSeries))
            : LoadLocaleText(QStringLiteral("Image Window")));

    kHeaderBlue.set();
    const long count = getTilesCount();
    // All frames are drawn blue in a first pass, before any tile content. With a single tile this
    // is its final frame.
    for (long i = 0; i < count; ++i)
        if (const CTile* tile = getTile(uint32_t(i))) FrameTile(tile->m_rcTile);

    for (long i = 0; i < count; ++i)
    {
        const uint32_t t = uint32_t(i);
        CTile* tile = getTile(t);
        if (!tile) continue;
        CDicomSeries* series = getDicomSeriesOfTile(t);
        const int frame = getFrameOfTile(t);
        if (count >= 2)
        {
            // With two or more tiles, a tile is marked magenta when it shows its series' active
            // frame. This is tested per series, so several tiles can be magenta at once when they
            // hold different series.
            const bool showsActive = series && series->GetActiveFrame() == frame;
            (showsActive ? NSColor::magentaColor() : kHeaderBlue).set();
            FrameTile(tile->m_rcTile);
        }
        if (!series || frame < 0 || (unsigned long)frame >= series->GetFrameCount())
        {
            // A protected series none of whose files opened has no frame to show: its first tile says
            // why, with the padlock at a third of the tile.
            if (series && frame == 0 && DICOMSeries::isProtectedWithoutFiles(series))
                if (NSImage* lock = NSImage::imageNamed(QStringLiteral("lock")))
                {
                    const CRect& in = tile->m_rcInner;
                    // The square is centred in the inner rectangle: 300 by 240 gives a side of 80,
                    // placed 110 from the left and 80 from the top.
                    const double side = std::trunc(std::min(in.Width(), in.Height()) / 3.0);
                    const NSRect at(in.left + std::trunc((in.Width() - side) / 2),
                                    in.top + std::trunc((in.Height() - side) / 2), side, side);
                    lock->drawInRect_fromRect_operation_fraction_respectFlipped_hints(
                        at, NSRect(), NSCompositingOperationSourceOver, 1.0, true, nullptr);
                }
            continue;
        }
        drawRulersOnTile(t);

        // The picture step narrows the clip to this tile's inner rectangle, and clips can only
        // shrink. Without the restore the next tile would be clipped to the overlap of both, which
        // is nothing. The rulers lie outside that rectangle, so they are drawn before.
        NSGraphicsContext::saveGraphicsState();
        drawPictureOfTile_andFrame(t, frame);
        drawOverlaysOnTile_andFrame(t, frame);
        NSGraphicsContext::restoreGraphicsState();
    }
}

// Leaves its clip in force on return, which is how the overlays drawn afterwards stay inside the
// tile. The caller must have saved the graphics state. A missing tile returns an empty rectangle
// and sets no clip.
CRect NSViewFrames::drawPictureOfTile_andFrame(uint32_t t, int frame)
{
    const CTile* tile = getTile(t);
    if (!tile) return CRect();
    NSRectClip(ToNSRect(tile->m_rcInner));
    const CRect dest = tile->m_rcDest, source = tile->m_rcSource;
    drawImageOnTile_andFrame_andDestRect_andSrcRect(t, frame, &dest, &source);
    // The corner texts are sized for the screen: scaled with the image they grew huge on a small matrix
    // and tiny on a large one.
    drawDefaultAnnotationsOnTile_andFrame_andScale_andFontScale(t, frame, tile->GetScale(), 1.0);
    drawImageRulersOnTile_andFrame(t, frame);
    return dest;
}

// The order is the stacking order: what is drawn later covers what came before, with the grid on
// top of everything. The shapes being drawn form one else-if chain, so at most one of them appears
// even if several flags are set.
void NSViewFrames::drawOverlaysOnTile_andFrame(uint32_t tile, int frame)
{
    const uint32_t t = tile;
    drawColorProbeOnTile_andFrame(t, frame);
    drawMovingElemOnTile_andFrame(t, frame);
    drawUSRegionsOnTile_andFrame(t, frame);
    drawKeptSelectionsOnTile_andFrame(t, frame);
    drawAnnotationTextsOnTile_andFrame(t, frame);
    drawAnnotationArrowsOnTile_andFrame(t, frame);
    drawDistancesOnTile_andFrame(t, frame);
    drawAnglesOnTile_andFrame(t, frame);
    drawCobbAnglesOnTile_andFrame(t, frame);
    drawPolylinesOnTile_andFrame(t, frame);

    if (bSelPolygon && clRegion.m_nPointsNum > 0 && clRegion.m_lpPoint)
    {
        NSColor::whiteColor().setStroke();
        for (int k = 1; k < clRegion.m_nPointsNum; ++k)
            Line(clRegion.m_lpPoint[k - 1].x, clRegion.m_lpPoint[k - 1].y, clRegion.m_lpPoint[k].x,
                 clRegion.m_lpPoint[k].y);
        // The open side of the polygon runs from the last fixed point to the pointer. The
        // pointer's position is given in window coordinates and must be converted to the view's
        // before it can be joined to the points.
        const NSPoint pointer = convertPoint_fromView(mouseLocationOutsideOfEventStream(), nullptr);
        const CPoint& last = clRegion.m_lpPoint[clRegion.m_nPointsNum - 1];
        Line(last.x, last.y, pointer.x(), pointer.y());
    }
    else if (bSelCircle)
    {
        NSColor::whiteColor().setStroke();
        // ptStart is the centre and ptEnd lies on the circle. Centre (100, 100) and end (130, 140)
        // give a radius of 50 and a box from 50 to 150. A radius that rounds to 0 draws nothing.
        const double R = std::trunc(std::hypot(ptEnd.x() - ptStart.x(), ptEnd.y() - ptStart.y()) + 0.5);
        if (R > 0)
        {
            RubberOval(NSRect(ptStart.x() - R, ptStart.y() - R, 2 * R, 2 * R));
            CornerMarks(rcSel, std::min(R, 10.0));
        }
    }
    else if (bSelEllipse)
    {
        NSColor::whiteColor().setStroke();
        RubberOval(ToNSRect(rcSel));
        // Marks are at most 10 long and no more than half a side, so those from opposite corners
        // cannot overlap: a 12 by 30 box gets marks of 6.
        CornerMarks(rcSel, std::min({rcSel.Width() / 2, rcSel.Height() / 2, 10}));
    }
    else if (bSelFreeHand && clRegion.m_lpPoint)
    {
        NSColor::whiteColor().setStroke();
        // The freehand line is left open: unlike the polygon it has no segment to the pointer.
        for (int k = 1; k < clRegion.m_nPointsNum; ++k)
            Line(clRegion.m_lpPoint[k - 1].x, clRegion.m_lpPoint[k - 1].y, clRegion.m_lpPoint[k].x,
                 clRegion.m_lpPoint[k].y);
    }
    else if (bROITool || bRectROITool)
        drawROIToolPosOnTile_andFrame_andRect(t, frame, ToNSRect(rcPrevRect));

    drawROIToolRectangleOnTile_andFrame(t, frame);
    drawCropRectangleOnTile_andFrame(t, frame);
    drawGridOfTile(t);
}

void NSViewFrames::drawImageOnTile_andFrame_andDestRect_andSrcRect(uint32_t tile, int frame,
                                                                   const CRect* dest, const CRect* source)
{
    NSImage* picture = getImageOfTile_andFrame(tile, frame);
    // A frame without a picture shows imageStop instead, so the tile is not simply left black.
    if (!picture) picture = imageStop;
    if (!picture || !dest || !source) return;
    // The source's right and bottom are its last visible column and row: both belong to the picture.
    const NSRect from(source->left, source->top, source->Width() + 1, source->Height() + 1);
    picture->drawInRect_fromRect_operation_fraction_respectFlipped_hints(
        ToNSRect(*dest), from, NSCompositingOperationCopy, 1.0, true, nullptr);
}

CRect NSViewFrames::getHorizontalRulerRect(const CRect& T)
{
    ViewerDelegate* shell = ViewerDelegate::current();
    if (!shell || !shell->getShowHorizontalRuler()) return CRect(0, 0, 0, 0);
    const int D = int(clViewMode.m_nRulerDy);
    CRect r(T.left, T.top, T.right, T.top + D);
    // When both rulers show, each gives up the corner square: this strip starts D further right
    // and the vertical one D further down. An empty rectangle means the ruler is off, and
    // drawRulersOnTile tests for that.
    if (shell->getShowVerticalRuler()) r.left = T.left + D;
    return r;
}

CRect NSViewFrames::getVerticalRulerRect(const CRect& T)
{
    ViewerDelegate* shell = ViewerDelegate::current();
    if (!shell || !shell->getShowVerticalRuler()) return CRect(0, 0, 0, 0);
    // Its own width, so that a vertical ruler shown alone still has one (both are equal together).
    const int D = int(clViewMode.m_nRulerDx);
    CRect r(T.left, T.top, T.left + D, T.bottom);
    if (shell->getShowHorizontalRuler()) r.top = T.top + D;
    return r;
}

// Returns the screen row where the image's first row lies, or would lie if it is scrolled out of
// view; the result can then be negative. Ruler and grid both count from it, which keeps their
// lines in step.
int NSViewFrames::getImageOriginYOfTile(uint32_t tile)
{
    const CTile* t = getTile(tile);
    if (!t) return 0;
    const double s = t->GetScale();
    if (s == 0) return 0;
    const CRect& d = t->m_rcDest;
    const CRect& src = t->m_rcSource;
    const long long H = t->m_nImageHeight;
    // True when the image is higher than the space at this scale, with 4 pixels of slack, and some
    // rows are left out. Otherwise the image starts at the top of its destination.
    const bool cut =
        std::trunc((d.Height() + 4) / s) < double(H) - 1 && H != 1 && (src.top != 0 || src.bottom != H - 1);
    if (!cut) return d.top;
    // The picture shows its rows from the lower edge up to the source's bottom: the rows above it are
    // the hidden ones.
    const long long hidden = std::max(0LL, H - 1 - src.bottom);
    return d.top - int(std::trunc(double(hidden) * s));
}

namespace
{
// Spacing the ruler strips and the grid count in, for the series' active frame: pixels unless the unit
// is millimetres or centimetres; measured on a shown pixel, which is square at the smaller spacing.
void StripSpacing(CDicomSeries* series, double& p1, double& p2, int& unit)
{
    p1 = p2 = 1;
    unit = series ? int(series->GetUnit()) : 2;
    if (!series || (unit != 1 && unit != 2)) return;
    const int active = series->GetActiveFrame();
    // A series without an active frame reports a negative number; the first frame's spacing is
    // used then.
    const unsigned long frame = (unsigned long)std::max(active, 0);
    series->GetPixelSpacing(frame, p1, p2);
    if (CDicomFile* file = series->GetDicomFileFromFrame(frame))
    {
        const PixelShape shape = PixelShape::Of(*file);
        p1 /= shape.ScaleX();
        p2 /= shape.ScaleY();
    }
    // One unusable value resets both axes to 1, so a real spacing is not combined with a made-up
    // one.
    if (!(p1 > 0) || !(p2 > 0) || !std::isfinite(p1) || !std::isfinite(p2)) p1 = p2 = 1;
}
} // namespace

void NSViewFrames::drawRulersOnTile(uint32_t t)
{
    CTile* tile = getTile(t);
    if (!tile) return;
    const CRect T = tile->m_rcTile;
    CDicomSeries* series = getDicomSeriesOfTile(t);
    double p1 = 1, p2 = 1;
    int unit = 2;
    StripSpacing(series, p1, p2, unit);
    const double s = tile->GetScale();
    const CRect H = getHorizontalRulerRect(T), V = getVerticalRulerRect(T);
    const bool showH = !H.IsRectEmpty(), showV = !V.IsRectEmpty();
    NSStringAttributes labelStyle;
    labelStyle.font = NSFont::fontWithName_size(GetAnnotationFontName(), 9);
    labelStyle.centred = true;
    // The walk passes n = 100 for each long tick, which is ten steps. With a step of 10 units the
    // first long tick reads 100 * 10 / 10 = 100; for unit 2 it is a tenth of that, 10.
    const int divisor = unit == 2 ? 100 : 10;

    if (showH && showV)
    {
        NSColor::colorWithCalibratedRed_green_blue_alpha(0.75, 0.75, 0.75, 1.0).setFill();
        NSRectFill(NSRect(T.left, T.top, H.right - T.left, H.bottom - T.top));
        NSRectFill(NSRect(T.left, T.top, V.right - T.left, V.bottom - T.top));
    }

    // One strip: ticks across it at steps along it, red before the image's first row or column (counting
    // outwards, the origin unlabelled), black from it on.
    const auto strip = [&](const CRect& S, bool vertical, int origin, int limit, double spacing)
    {
        int stepUnits = 0;
        double stepPixels = 0;
        // Without a usable step the strip stays empty. The return comes before the graphics state
        // is saved, so save and restore remain paired.
        if (!RulerStep(s, spacing, stepUnits, stepPixels)) return;
        NSGraphicsContext::saveGraphicsState();
        NSRectClip(ToNSRect(S));
        const int start = vertical ? S.top : S.left, end = vertical ? S.bottom : S.right;
        // across is the strip's edge next to the picture: its right side when vertical, its bottom
        // when horizontal. Ticks of each length end there and differ in where they start.
        const int across = vertical ? S.right : S.bottom, extent = vertical ? S.Width() : S.Height();
        const auto walk = [&](int direction, const NSColor& colour, bool labelOrigin)
        {
            colour.setStroke();
            labelStyle.foregroundColor = colour;
            WalkTicks(
                origin, stepPixels, direction, direction > 0 ? start : end,
                [&](int at) { return direction > 0 ? at <= end : at > limit; },
                [&](int at, Tick kind, long long n)
                {
                    // In a horizontal strip from 0 to 20, long ticks run from 2 to 19, medium ones
                    // from 9 to 19 and short ones from 14 to 19.
                    const int from = kind == Tick::Long     ? (vertical ? S.left : S.top) + 2
                                     : kind == Tick::Medium ? across - extent / 2 - 1
                                                            : across - extent / 4 - 1;
                    if (vertical)
                        Line(from, at, across - 1, at);
                    else
                        Line(at, from, at, across - 1);
                    // The origin is a long tick in both directions. Only the black walk labels it,
                    // so the 0 is not drawn in both colours.
                    if (kind != Tick::Long || (n == 0 && !labelOrigin)) return;
                    const NSString label = QString::number(n * stepUnits / divisor);
                    if (!vertical)
                    {
                        NSStringDrawing::drawAtPoint_withAttributes(label, NSPoint(at + 2, S.top),
                                                                    labelStyle);
                        return;
                    }
                    const NSSize size = NSStringDrawing::sizeWithAttributes(label, labelStyle);
                    // Read upwards, just below the tick, inside the strip.
                    const double a = std::trunc(-size.height() / 2 * 0.9999999999991198 + 0.5);
                    const double b = std::trunc(size.height() / 2 * 1.3267948966775328e-6 + 0.5);
                    NSGraphicsContext::saveGraphicsState();
                    NSAffineTransform turn;
                    // After the turn the text runs upwards, so it has to start its own width below
                    // the tick. A label 12 wide at tick 100 starts near 114 and ends near 102,
                    // keeping a gap of 2.
                    turn.translateXBy_yBy(T.left - 4 - a, at + size.width() + 2 - b);
                    turn.rotateByDegrees(-90);
                    turn.concat();
                    NSStringDrawing::drawAtPoint_withAttributes(label, NSPoint(0, 0), labelStyle);
                    NSGraphicsContext::restoreGraphicsState();
                });
        };
        // The red walk is needed only when there is room before the image's origin. The limit is
        // the edge of the other ruler if it shows, so ticks do not run into the corner.
        if (origin > limit) walk(-1, NSColor::redColor(), false);
        walk(1, NSColor::blackColor(), true);
        NSGraphicsContext::restoreGraphicsState();
    };
    if (showV) strip(V, true, getImageOriginYOfTile(t), showH ? H.bottom : 0, p2);
    if (showH) strip(H, false, tile->GetImageOriginX(), showV ? V.right : 0, p1);
}

void NSViewFrames::drawGridOfTile(uint32_t t)
{
    CTile* tile = getTile(t);
    CDicomSeries* series = getDicomSeriesOfTile(t);
    ViewerDelegate* shell = ViewerDelegate::current();
    if (!tile || !series || !shell || !shell->getShowGrid()) return;
    const CRect A = tile->m_rcInner;
    double p1 = 1, p2 = 1;
    int unit = 2;
    StripSpacing(series, p1, p2, unit);
    const double s = tile->GetScale();
    const NSColor major = NSColor::colorWithCalibratedRed_green_blue_alpha(0.65, 0.75, 0.75, 1.0);
    const NSColor middle = NSColor::colorWithCalibratedRed_green_blue_alpha(0.55, 0.65, 0.65, 1.0);
    // Short ticks yield no colour and therefore no line: the grid has a line at every fifth step
    // of the ruler, in two shades.
    const auto colourOf = [&](Tick kind) -> const NSColor* {
        return kind == Tick::Long ? &major : kind == Tick::Medium ? &middle : nullptr;
    };
    int stepUnits = 0;
    double stepPixels = 0;
    // Horizontal lines use the vertical spacing p2, and the step is worked out again with p1 for
    // the vertical lines. The two can differ when the pixels are not square.
    if (RulerStep(s, p2, stepUnits, stepPixels))
    {
        const int y0 = getImageOriginYOfTile(t);
        const auto line = [&](int Y, Tick kind, long long)
        {
            if (const NSColor* c = colourOf(kind))
            {
                c->setStroke();
                Line(A.left, Y, A.right, Y);
            }
        };
        WalkTicks(
            y0, stepPixels, 1, A.top, [&](int Y) { return Y <= A.bottom; }, line);
        // Lines before the image's origin are a second walk, needed only if the origin is on
        // screen. It runs on to 0, past the tile's edge; the clip set for the picture cuts off the
        // rest.
        if (y0 > 0)
            WalkTicks(
                y0, stepPixels, -1, A.bottom, [&](int Y) { return Y > 0; }, line);
    }
    if (RulerStep(s, p1, stepUnits, stepPixels))
    {
        const int x0 = tile->GetImageOriginX();
        const auto line = [&](int X, Tick kind, long long)
        {
            if (const NSColor* c = colourOf(kind))
            {
                c->setStroke();
                Line(X, A.top, X, A.bottom);
            }
        };
        WalkTicks(
            x0, stepPixels, 1, A.left, [&](int X) { return X <= A.right; }, line);
        if (x0 > 0)
            WalkTicks(
                x0, stepPixels, -1, A.right, [&](int X) { return X > 0; }, line);
    }
}

void NSViewFrames::drawWindowRectangle(int phase)
{
    if (!bZoomWindow && !bSelRectangle) return;
    NSBezierPath::setDefaultLineWidth(1.1);
    const double a = rectWindow.left, b = rectWindow.top, c = rectWindow.right, d = rectWindow.bottom;
    // Along each path from the top-left corner: pixels 12k + 1 to 12k + 6 white, the others black.
    const double whiteDash[2] = {6, 6};
    // Both paths start at the top left and end at the bottom right, one over the top right corner
    // and the other over the bottom left. The dashes therefore run away from the first corner on
    // both sides, as they would not on one closed outline.
    for (int k = 0; k < 2; ++k)
    {
        NSBezierPath path;
        path.moveToPoint(NSPoint(a, b));
        path.lineToPoint(k == 0 ? NSPoint(c - 1, b) : NSPoint(a, d - 1));
        path.lineToPoint(NSPoint(c - 1, d - 1));
        NSColor::blackColor().setStroke();
        path.stroke();
        // The pattern is 12 long. Starting at 11.5 leaves half a pixel of gap, and white then
        // covers 0.5 to 6.5 along the path. A larger phase shifts the dashes back toward the
        // start, and 12 brings the same picture again.
        path.setLineDash_count_phase(whiteDash, 2, 11.5 + phase);
        NSColor::whiteColor().setStroke();
        path.stroke();
    }
}
