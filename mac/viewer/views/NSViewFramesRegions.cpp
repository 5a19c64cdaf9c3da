// Overlays of regions and of the pixel, region-of-interest and crop tools: ultrasound regions, kept
// selections, the marching outline of the current selection, the colour probe, regions of interest
// with their statistics, the region being drawn, and the crop rectangle.
#include "NSViewFrames.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "MCImage.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"
#include "NSStringDrawing.h"
#include "NSTool.h"
#include "NSUserOptions.h"

#include <algorithm>
#include <cmath>

namespace
{
NSRect ToNSRect(const CRect& r)
{
    return NSRect(r.left, r.top, r.Width(), r.Height());
}

// The view position of image pixel (0, 0) of the tile's picture, zoomed regions being drawn from there.
NSPoint ZoomedOrigin(const CTile& tile)
{
    // Here z is view points per image pixel. With z = 2, D.left = 100 and S.left = 30 the result
    // is 100 - 60 = 40: pixel 0 lies 60 points left of the shown part, so the origin is often
    // outside the tile.
    const double z = tile.GetScale();
    const CRect D = tile.GetDestRect(), S = tile.GetSourceRect();
    // The source rectangle's bottom is counted from the image's last row upwards, so
    // m_nImageHeight - S.bottom is the number of rows cut off at the top. For a height of 512,
    // S.bottom = 500, z = 2 and D.top = 20, the origin is 20 - 24 = -4. Truncation keeps it on
    // whole points.
    return NSPoint(D.left - std::trunc(z * S.left), D.top - std::trunc(z * (double(tile.m_nImageHeight) - S.bottom)));
}

// Shared by the finished regions and the one being drawn, so that their texts look alike.
NSStringAttributes RoiTextStyle(double size)
{
    NSStringAttributes attributes;
    attributes.font = NSFont::fontWithName_size(GetMeasurementFontName(), size);
    attributes.foregroundColor = colorROI;
    return attributes;
}

NSColor Yellow()
{
    return NSColor::colorWithCalibratedRed_green_blue_alpha(1, 1, 0, 1);
}

// Halves as the region tools take them, truncated toward zero.
int Half(int v)
{
    return v / 2;
}
} // namespace

// While one of these drags runs, the kept selections and the marching outline are not drawn; the
// other overlays here do not ask.
bool NSViewFrames::isDraggingViewTool() const
{
    return bZoomDynamic || bZoomWindow || bScroll || bLevelWindow;
}

// The frame argument is not used: the regions come from the series' current data set.
void NSViewFrames::drawUSRegionsOnTile_andFrame(uint32_t tile, int)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (NSTool::getTool() != 13 || !series || !series->IsUSModality()) return;
    CDicomFile* file = series->GetDicomFile();
    if (!file) return;
    // Frames one region with two rectangles, the second a point further in, which gives a border
    // two points thick. The rectangle is fetched in image pixels and converted in place; a region
    // without one is passed over.
    auto frameRegion = [&](unsigned long index, const NSColor& colour)
    {
        CRect rc;
        if (!file->GetUSRegionRect(index, rc)) return;
        imageToScreenOfTile_Rect(int(tile), &rc);
        colour.set();
        NSFrameRect(NSRect(rc.left, rc.top, rc.Width(), rc.Height()));
        NSFrameRect(NSRect(rc.left + 1, rc.top + 1, rc.Width() - 2, rc.Height() - 2));
    };
    const unsigned long current = file->GetCurrentUSRegion();
    // The other regions need both the annotation setting and the file's own flag; the current one
    // needs neither. It is drawn last, so its green stays on top where borders overlap.
    if (GetViewAnnotations() && file->GetShowAllUSRegions())
        for (unsigned long i = 0; i < file->GetUSRegionCount(); ++i)
            if (i != current) frameRegion(i, NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0, 0, 1));
    frameRegion(current, NSColor::colorWithCalibratedRed_green_blue_alpha(0, 192.0 / 255.0, 0, 1));
}

void NSViewFrames::drawKeptSelectionsOnTile_andFrame(uint32_t tile, int frame)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    CTile* pTile = getTile(tile);
    // The test for a negative frame must come before the cast below, which would turn -1 into a
    // huge index.
    if (!series || !pTile || frame < 0 || !GetViewKeptSelections() || isDraggingViewTool()) return;
    const double z = pTile->GetScale();
    const NSPoint O = ZoomedOrigin(*pTile);
    const unsigned long f = (unsigned long)frame;
    for (unsigned long i = 0; i < series->GetSelectionCount(f); ++i)
    {
        MCRegion* region = nullptr;
        if (!series->GetSelection(f, i, &region) || !region) continue;
        MCRegion* zoomed = nullptr;
        // GetRegion hands back a separate region scaled by z, which this loop has to release at
        // the end of the pass. The series' own region is only read.
        if (!region->GetRegion(&zoomed, z) || !zoomed) continue;
        // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
        // 0xFF8000 gives 1.0, 0.502 and 0. This is the reverse of a Windows COLORREF.
        const unsigned int c = (unsigned int)region->GetColor();
        NSColor::colorWithCalibratedRed_green_blue_alpha(((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                                                         (c & 0xff) / 255.0, 1)
            .setFill();
        // The points are already zoomed, so only the origin is added, and each dot stays one unit
        // square at every zoom.
        for (int k = 0; k < zoomed->m_nPointsNum; ++k)
            NSRectFill(NSRect(O.x() + zoomed->m_lpPoint[k].x, O.y() + zoomed->m_lpPoint[k].y, 1, 1));
        if (GetDrawShapeCenter())
        {
            const CRect rc = zoomed->GetRegionRect();
            // A mark of 3 by 3 around the middle of the bounding rectangle: left 10 and width 21
            // give 10 + 10 - 1 = 19, so it covers 19 to 21 before the origin is added.
            NSRectFill(NSRect(rc.left + rc.Width() / 2 - 1 + O.x(), rc.top + rc.Height() / 2 - 1 + O.y(), 3, 3));
        }
        MCRegion::DeleteRegion(&zoomed);
    }
}

// Both arguments are ignored: one call draws the outlines of all tiles, each with its own frame
// and scale.
void NSViewFrames::drawMovingElemOnTile_andFrame(uint32_t, int)
{
    if (!GetViewSelections() || isDraggingViewTool() || bFrameBrowser || getTilesCount() < 1) return;
    for (long i = 0; i < getTilesCount(); ++i)
    {
        CDicomSeries* series = getDicomSeriesOfTile(uint32_t(i));
        CTile* pTile = getTile(uint32_t(i));
        const int frame = getFrameOfTile(uint32_t(i));
        CDicomFrame* pFrame = series && frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
        if (!pFrame || !pTile) continue;
        MCRegion* zoomed = pFrame->GetZoomedRegion(pTile->GetScale());
        if (!zoomed) continue;
        const NSPoint O = ZoomedOrigin(*pTile);
        NSGraphicsContext::saveGraphicsState();
        // Dashes of six white and six black pixels that march as the timer advances the phase.
        for (int k = 0; k < zoomed->m_nPointsNum; ++k)
        {
            const double qx = O.x() + zoomed->m_lpPoint[k].x, qy = O.y() + zoomed->m_lpPoint[k].y;
            // The dash position is taken along x + y, so horizontal and vertical edges both get
            // dashes of six. At (10, 5) with nStartPos 0 it is 21 % 12 = 9, black; with nStartPos
            // 4 it is 17 % 12 = 5, white. Raising nStartPos moves the pattern right and down.
            const int phase = (int(std::trunc(qx) + 0.5) + int(std::trunc(qy) + 0.5) - nStartPos + 6) % 12;
            (phase >= 0 && phase <= 5 ? NSColor::whiteColor() : NSColor::blackColor()).setFill();
            NSRectFill(NSRect(qx, qy, 1, 1));
        }
        NSGraphicsContext::restoreGraphicsState();
    }
}

void NSViewFrames::drawColorProbeOnTile_andFrame(uint32_t tile, int frame)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    CTile* pTile = getTile(tile);
    if (!bLColorProbe || !series || !pTile || frame < 0) return;
    const NSPoint V = convertPoint_fromView(mouseLocationOutsideOfEventStream(), nullptr);
    NSPoint I = V;
    screenToImageOfTile_Point_ChangeAspect(int(tile), &I, true);
    CDicomFrame* pFrame = series->GetFrame((unsigned long)frame);
    // The hit test answers with the tile's index plus one, so the probe appears only in the tile
    // under the pointer.
    if (cursorInsideImage_Point(tile, V) != int(tile) + 1 || !pFrame || !pFrame->GetImage()) return;
    int value = 0;
    unsigned char r = 0, g = 0, b = 0;
    const bool colour = series->GetPixelValue((unsigned long)frame, int(I.x()), int(I.y()), value, r, g, b);
    NSStringAttributes style;
    style.font = NSFont::fontWithName_size(GetMeasurementFontName(), 12);
    const NSString line1 = QString::asprintf("x:%d y:%d", int(I.x() + 0.5), int(I.y() + 0.5));
    const NSString line2 = colour ? QString::asprintf("r:%d g:%d b:%d", r, g, b) : QString::asprintf("value:%d", value);
    const NSSize s1 = NSStringDrawing::sizeWithAttributes(line1, style), s2 = NSStringDrawing::sizeWithAttributes(line2, style);
    const int Wt = int(std::max(s1.width(), s2.width()) + 0.5), Ht = int(std::max(s1.height(), s2.height()) + 0.5);
    MCImage* image = pFrame->GetImage();
    // The text goes to the side of the pointer that faces the middle of the image. With Wt = 60 it
    // starts 71 points to the left in the right half, and 11 to the right otherwise.
    const double dx = I.x() > int(image->GetWidth()) / 2 ? -11 - Wt : 11;
    // In the lower half both lines and their gap of 3 go above the pointer: with Ht = 15 they
    // start 33 points up, and the second line ends level with it.
    const double dy = I.y() > int(image->GetHeight()) / 2 ? -3 - 2 * Ht : 0;
    // Draws a black copy first and a yellow one a point to its left, for contrast on light and
    // dark pixels. The yellow height is passed separately because it is a point lower on the first
    // line and a point higher on the second.
    auto twice = [&](const NSString& text, double x, double y, double yYellow)
    {
        style.foregroundColor = NSColor::blackColor();
        NSStringDrawing::drawAtPoint_withAttributes(text, NSPoint(x, y), style);
        style.foregroundColor = Yellow();
        NSStringDrawing::drawAtPoint_withAttributes(text, NSPoint(x - 1, yYellow), style);
    };
    twice(line1, V.x() + dx, V.y() + dy, V.y() + dy + 1);
    twice(line2, V.x() + dx, V.y() + dy + Ht + 3, V.y() + dy + Ht + 2);
}

void NSViewFrames::drawROIToolRectangleOnTile_andFrame(uint32_t tile, int frame)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    CTile* pTile = getTile(tile);
    if (!series || !pTile || frame < 0 || !GetViewRegionsOfInterest()) return;
    const unsigned long f = (unsigned long)frame;
    CDicomFrame* pFrame = series->GetFrame(f);
    MCImage* image = pFrame ? pFrame->GetImage() : nullptr;
    if (!image || series->GetRoiCount(f) == 0) return;
    NSStringAttributes style = RoiTextStyle(screenTextSizeOfTile(pTile, true));
    colorROI.setStroke();
    colorROI.setFill();
    const int tool = NSTool::getTool();
    const bool handles = tool == 23 || tool == 24 || (tool == 31 && (nKeyState == 1 || nKeyState == 2));
    for (unsigned long i = 0; i < series->GetRoiCount(f); ++i)
    {
        CRoi* roi = series->GetRoi(f, i);
        if (!roi) continue;
        // During a move or resize the outline follows rcROITool, while the statistics and the text
        // position still come from the region object.
        const bool editing = roi == pActiveRoi && (bMoveROITool || bChangeROITool);
        // This copy stays in image pixels for the side test of the number label further down; rc
        // is converted to view points.
        const CRect stored = editing ? rcROITool : roi->GetROIRect();
        CRect rc = stored;
        imageToScreenOfTile_Rect(int(tile), &rc);
        const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
        if (roi->IsRectangle())
            NSFrameRect(ToNSRect(rc));
        else
        {
            NSBezierPath oval = NSBezierPath::bezierPathWithOvalInRect(ToNSRect(rc));
            oval.setLineWidth(1);
            oval.stroke();
        }
        if (GetDrawShapeCenter()) NSRectFill(NSRect(L + rc.Width() / 2 - 2, T + rc.Height() / 2 - 2, 5, 5));
        if (handles)
        {
            // Eight handles of 7 by 7, centred on the corners and edge middles: L = 10 and R = 31
            // give mx = 20, and that handle covers 17 to 23.
            const int mx = L + Half(R - L), my = T + Half(B - T);
            for (const auto& [x, y] : {std::pair{L, T}, {R, T}, {L, B}, {R, B}, {mx, T}, {mx, B}, {L, my}, {R, my}})
                NSRectFill(NSRect(x - 3, y - 3, 7, 7));
        }
        // With this tool only the outline, centre mark and handles are drawn. The text rectangle
        // is not refreshed either, so it keeps the value of an earlier draw.
        if (tool == 24) continue;
        const long n = long(i + 1);
        // The statistics labels are drawn alike in every language, as they are burnt into saved images.
        const NSString l1 = QString::asprintf("%ld: Min/Max: %d/%d", n, int(roi->GetROIMinValue()), int(roi->GetROIMaxValue()));
        const NSString l2 = QString::asprintf("%ld: Mean/SD: %.2f/%.2f", n, roi->GetROIMeanValue(), roi->GetROIStdDeviation());
        // Without a positive area both the third line and the number beside the shape are left
        // out.
        const bool area = roi->GetROIArea() > 0;
        const NSString l3 = area ? QString::asprintf("%ld: Area: %.2f sq.cm", n, roi->GetROIArea()) : NSString();
        const NSString label = QString::asprintf("%ld", n);
        // The offset is held in image pixels, so the text moves with the picture when it is panned
        // or zoomed.
        NSPoint P(roi->GetOffsetX(), roi->GetOffsetY());
        imageToScreenOfTile_Point(int(tile), &P);
        const NSSize s1 = NSStringDrawing::sizeWithAttributes(l1, style), s2 = NSStringDrawing::sizeWithAttributes(l2, style);
        const NSSize s3 = area ? NSStringDrawing::sizeWithAttributes(l3, style) : NSSize(0, 0);
        const NSSize sl = NSStringDrawing::sizeWithAttributes(label, style);
        // One height serves all lines to space them evenly: with Ht = 14 they start 5, 19 and 33
        // points below P.
        const int Ht = int(std::max({s1.height(), s2.height(), s3.height(), sl.height()}));
        const double Wt = std::max({s1.width(), s2.width(), s3.width(), sl.width()});
        NSStringDrawing::drawAtPoint_withAttributes(l1, NSPoint(P.x(), P.y() + 5), style);
        NSStringDrawing::drawAtPoint_withAttributes(l2, NSPoint(P.x(), P.y() + 5 + Ht), style);
        if (area) NSStringDrawing::drawAtPoint_withAttributes(l3, NSPoint(P.x(), P.y() + 5 + 2 * Ht), style);
        // The text box, hit-tested by the tools in stored pixels.
        CRect box(int(P.x()), int(P.y()), int(P.x() + std::trunc(Wt)), int(P.y() + 3 * Ht));
        screenToImageOfTile_Rect_ChangeAspect(int(tile), &box, true);
        // Stored anew on each draw, because the box depends on the measured text as well as on the
        // tile's zoom. Its height is three lines even when the area line is absent.
        roi->SetTextRect(box);
        if (area)
        {
            const int cx = stored.left + Half(stored.Width());
            // The image is as wide as shown, the region is in stored pixels, so the width is
            // divided back. A width of 800 with ScaleX 2 gives 400; a region centred at 250 is
            // past 200, and its number goes on the left, towards the middle.
            const int iw = int(std::lround(image->GetWidth() / getPixelShapeOfTile(int(tile)).ScaleX()));
            const double x = cx > iw / 2 ? L - sl.width() - 1 : R + 1;
            NSStringDrawing::drawAtPoint_withAttributes(label, NSPoint(x, T + Half(B - T) - sl.height()), style);
        }
    }
}

void NSViewFrames::drawROIToolPosOnTile_andFrame_andRect(uint32_t tile, int frame, const NSRect& rect)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    CTile* pTile = getTile(tile);
    CDicomFrame* pFrame = series && frame >= 0 ? series->GetFrame((unsigned long)frame) : nullptr;
    MCImage* image = pFrame ? pFrame->GetImage() : nullptr;
    // The rectangle comes in view points; one thinner than a point on either side is not drawn, so
    // a mere click shows nothing.
    if (!pTile || !image || !GetViewRegionsOfInterest() || rect.width() < 1 || rect.height() < 1) return;
    NSColor::whiteColor().setStroke();
    NSBezierPath shape = bROITool ? NSBezierPath::bezierPathWithOvalInRect(rect) : NSBezierPath::bezierPathWithRect(rect);
    shape.setLineWidth(1);
    shape.stroke();
    const NSStringAttributes style = RoiTextStyle(screenTextSizeOfTile(pTile, true));
    const CRect view(int(rect.x()), int(rect.y()), int(rect.x() + rect.width()), int(rect.y() + rect.height()));
    CRect img = view;
    screenToImageOfTile_Rect_ChangeAspect(int(tile), &img, true);
    QStringList lines{QString::asprintf("x:%d, y:%d", img.left, img.top),
                      QString::asprintf("dx:%d, dy:%d", img.Width(), img.Height())};
    double sa = 0, sb = 0;
    // Lengths in the file's own spacings, on the stored points.
    if (series->GetPixelSpacing((unsigned long)frame, sa, sb))
    {
        // The lengths of the top and left edges, in millimetres: unit 2 divides them by ten, so
        // 42.5 mm reads 4.25 cm. With other units, or no spacing, only the two pixel lines remain.
        const double w = CAnnotation::CalculateDistance(img.left, img.top, img.right, img.top, sa, sb);
        const double h = CAnnotation::CalculateDistance(img.left, img.top, img.left, img.bottom, sa, sb);
        if (series->GetUnit() == 1) lines << QString::asprintf("dx:%0.2f mm, dy:%0.2f mm", w, h);
        else if (series->GetUnit() == 2) lines << QString::asprintf("dx:%0.2f cm, dy:%0.2f cm", w / 10, h / 10);
    }
    double Wt = 0, Hd = 0;
    for (const QString& line : lines)
    {
        const NSSize s = NSStringDrawing::sizeWithAttributes(line, style);
        Wt = std::max(Wt, s.width()), Hd = std::max(Hd, s.height());
    }
    const int Ht = int(Hd);
    // The rectangle is in stored pixels, so is the half of the image it is compared with.
    const PixelShape pixel = getPixelShapeOfTile(int(tile));
    const int iw = int(std::lround(image->GetWidth() / pixel.ScaleX()));
    const int ih = int(std::lround(image->GetHeight() / pixel.ScaleY()));
    const int cx = img.left + Half(img.Width()), cy = img.top + Half(img.Height());
    // In the right half the text ends at the rectangle's right edge, otherwise it starts at the
    // left one, so it runs towards the middle of the image.
    const double x = cx > iw / 2 ? view.right - int(Wt) : view.left;
    const bool above = cy > ih / 2;
    for (int k = 0; k < int(lines.size()); ++k)
    {
        // Three line places are reserved above the rectangle. With top = 300 and Ht = 14 they
        // start at 253, 267 and 281, the last ending 5 points short of the edge; when there are
        // two lines the nearest place stays empty.
        const double y = above ? view.top - (3 - k) * Ht - 5 : view.bottom + 5 + k * Ht;
        NSStringDrawing::drawAtPoint_withAttributes(lines[k], NSPoint(x, y), style);
    }
}

void NSViewFrames::drawCropRectangleOnTile_andFrame(uint32_t tile, int)
{
    CDicomSeries* series = getDicomSeriesOfTile(tile);
    if (!series || !(series->GetCropEnabled() || bCreateCrop || bMoveCrop)) return;
    CRect rc = series->GetCropRectangle();
    // While the crop is being created its rectangle is used as view points directly; afterwards it
    // is in image pixels and has to be converted.
    if (!bCreateCrop) imageToScreenOfTile_Rect(int(tile), &rc);
    const double L = rc.left, T = rc.top, R = rc.right, B = rc.bottom, W = rc.Width(), H = rc.Height();
    NSBezierPath path;
    path.moveToPoint(NSPoint(L, T));
    path.lineToPoint(NSPoint(R, T));
    path.lineToPoint(NSPoint(R, B));
    path.lineToPoint(NSPoint(L, B));
    path.closePath();
    path.setLineWidth(2);
    NSColor::blackColor().setStroke();
    // The solid black stroke must come before the dashes are set: the yellow ones then cover every
    // other 4 points of it, and the border shows on light and dark images.
    path.stroke();
    const double dash[2] = {4, 4};
    path.setLineDash_count_phase(dash, 2, 0);
    Yellow().setStroke();
    path.stroke();
    Yellow().setFill();
    // Handles of 6 by 6 that reach one point outside the border: L = 100 and W = 200 give 99 to
    // 105, 197 to 203 and 295 to 301.
    for (const auto& [x, y] : {std::pair{L - 1, T - 1}, {L + W - 5, T - 1}, {L - 1, T + H - 5}, {L + W - 5, T + H - 5},
                               {L + W / 2 - 3, T - 1}, {L + W / 2 - 3, T + H - 5}, {L - 1, T + H / 2 - 3},
                               {L + W - 5, T + H / 2 - 3}})
        NSRectFill(NSRect(x, y, 6, 6));
}
