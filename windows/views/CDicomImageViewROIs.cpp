// The frames view's regions of interest: outlines, handles, statistics labels and the extent texts of a
// rectangle being drawn, moved or resized.
#include "CDicomImageView.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CRoi.h"
#include "D2DDrawing.h"
#include "FontFitting.h"
#include "ICanvas.h"
#include "MCImage.h"
#include "MouseTools.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Formats into a fixed buffer; snprintf cuts longer text and still ends it with a zero. Each char
// is then widened on its own, which suits ASCII only, so the superscript two of the area line is
// appended afterwards as a UTF-16 literal.
template <typename... Args> std::u16string Format(const char* format, Args... args)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// GetKeyState sets the high bit while a key is down. Comparing the two flags for inequality is an
// exclusive or: neither key or both keys held gives false.
bool ShiftOrControlAlone()
{
    const bool bShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool bControl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    return bShift != bControl;
}
} // namespace

// The size follows the tile's scale, so labels grow and shrink with the image: a base size of 14
// at scale 1.5 gives Trunc(21.5) = 21. Without a tile the scale counts as 1 and the image width as
// 0.
GfxFont CDicomImageView::GetROIFont(int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    const double s = pTile ? pTile->GetScale() : 1.0;
    const int nWidth = pTile ? static_cast<int>(pTile->m_nImageWidth) : 0;
    const std::u16string face = GetFontFitOptions().measurement.face;
    return ViewFont(face.empty() ? u"Verdana" : face, Trunc(GetMeasurementFontSize(nWidth) * s + 0.5), 400);
}

// Maps the two corners separately and doesn't reorder them, so a caller that needs left <= right
// has to normalise the result.
CRect CDicomImageView::ImageRectToClient(int nTile, const CRect& rc)
{
    int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    ImageToClient(nTile, &l, &t);
    ImageToClient(nTile, &r, &b);
    return CRect(l, t, r, b);
}

// Undoes the pixel shape's stretching: 512 shown columns with a ScaleX of 2 are 256 stored ones.
// ROI rectangles are compared with this size, not with the shown one. Without a tile it is 0 x 0,
// which callers must allow for.
CSize CDicomImageView::GetStoredImageSize(int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile) return CSize(0, 0);
    const PixelShape shape = GetTilePixelShape(nTile);
    return CSize(static_cast<int>(std::floor(pTile->m_nImageWidth / shape.ScaleX())),
                 static_cast<int>(std::floor(pTile->m_nImageHeight / shape.ScaleY())));
}

void CDicomImageView::DrawROIOutline(ICanvas& canvas, const CRect& rc, bool bRectangle, bool bCorners)
{
    const GfxColor color = GfxColor::FromColorRef(g_DisplaySwitches.clrROI), shadow = ShadowOf(color);
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const GfxColor none{0, 0, 0, 0};
    if (bRectangle)
    {
        // The shadow lies one pixel right and down and goes first, so that the coloured outline
        // covers it where they overlap.
        canvas.Rectangle(CRect(l + 1, t + 1, r + 1, b + 1), shadow, 1, none);
        canvas.Rectangle(CRect(l, t, r, b), color, 1, none);
        return;
    }
    // The centre falls on a whole pixel while the radii keep their half: a box 11 wide gets its
    // centre at l + 5 and a radius of 5.5.
    const double cx = l + (r - l) / 2, cy = t + (b - t) / 2, rx = (r - l) * 0.5, ry = (b - t) * 0.5;
    canvas.DrawEllipse(GfxPointF{cx + 1, cy + 1}, rx, ry, shadow, 1.0);
    canvas.DrawEllipse(GfxPointF{cx, cy}, rx, ry, color, 1.0);
    if (!bCorners) return;
    // Corner marks show the box the ellipse is drawn in: a short horizontal and vertical line inwards.
    const int gx = Trunc(std::min(10.0, (r - l) * 0.5)), gy = Trunc(std::min(10.0, (b - t) * 0.5));
    // The signs let one loop draw all four corners. A mark is at most 10 pixels long and at most
    // half the side, so in a box 12 wide the marks are 6 long and meet in the middle instead of
    // crossing.
    const struct
    {
        int x, y, sx, sy; // corner and the directions inwards
    } corners[] = {{l, t, 1, 1}, {r, t, -1, 1}, {l, b, 1, -1}, {r, b, -1, -1}};
    for (const auto& k : corners)
    {
        canvas.Line(CPoint(k.x, k.y + 1), CPoint(k.x + k.sx * gx, k.y + 1), shadow, 1);
        canvas.Line(CPoint(k.x, k.y), CPoint(k.x + k.sx * gx, k.y), color, 1);
        canvas.Line(CPoint(k.x + 1, k.y), CPoint(k.x + 1, k.y + k.sy * gy), shadow, 1);
        canvas.Line(CPoint(k.x, k.y), CPoint(k.x, k.y + k.sy * gy), color, 1);
    }
}

// Draws the rectangle being dragged out first, then the frame's finished ROIs. It works in client
// pixels, while finished ROIs are held in image pixels and converted on each draw.
void CDicomImageView::DrawROIs(ICanvas& canvas, int nFrame, int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    if (!g_DisplaySwitches.bShowMeasurements || !pSeries || !pFrame || !GetTileRecord(nTile)) return;
    const bool bRubber = m_bROITool || m_bRectROITool;
    // A frame without ROIs must still get past this point while a new one is being drawn, or its
    // rubber band would not show.
    if (pFrame->GetRoiCount() == 0 && !bRubber) return;
    const GfxColor color = GfxColor::FromColorRef(g_DisplaySwitches.clrROI), shadow = ShadowOf(color);

    if (bRubber && nTile == GetActiveTile())
    {
        // m_rcNewROI is in client pixels. Going to image pixels and back snaps the outline to
        // whole image pixels, so that it matches the numbers DrawROIExtent prints.
        CRect rc = m_rcNewROI;
        ClientToImageRect(nTile, &rc, true);
        rc = ImageRectToClient(nTile, rc);
        if (g_nMouseTool == TOOL_RECT_ROI)
            DrawROIOutline(canvas, rc, true, false);
        else if (g_nMouseTool == TOOL_ROI)
            DrawROIOutline(canvas, rc, false, true);
        DrawROIExtent(canvas, nFrame, nTile, rc);
    }

    // The move and erase tools show handles all the time; the two drawing tools show them only
    // while exactly one of Shift and Ctrl is held.
    const bool bHandles =
        g_nMouseTool == TOOL_MOVE || g_nMouseTool == TOOL_ERASE ||
        ((g_nMouseTool == TOOL_ROI || g_nMouseTool == TOOL_RECT_ROI) && ShiftOrControlAlone());
    std::vector<CRoi>& rois = pFrame->GetRois();
    for (size_t k = 0; k < rois.size(); ++k)
    {
        CRoi& roi = rois[k];
        // The active ROI is recognised by its address, so m_pActiveRoi has to point into this very
        // vector; a copy of the ROI would not match.
        const bool bChanging = &roi == m_pActiveRoi && (m_bChangeROITool || m_bMoveROITool);
        // Unlike m_rcNewROI, m_rcChangeROI is already in image pixels, so it takes the same
        // conversion as a stored rectangle.
        const CRect rc = ImageRectToClient(nTile, bChanging ? m_rcChangeROI : roi.GetROIRect());
        const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
        DrawROIOutline(canvas, rc, roi.IsRectangle(), false);
        const int cx = l + (r - l) / 2, cy = t + (b - t) / 2;
        if (g_DisplaySwitches.bDrawShapeCenter)
        {
            FillEllipseD2D(&canvas, shadow, CRect(cx - 2, cy - 2, cx + 3, cy + 3));
            FillEllipseD2D(&canvas, color, CRect(cx - 3, cy - 3, cx + 2, cy + 2));
        }
        // Eight handles, at the corners and the middles of the sides, each reaching 3 pixels
        // around its point.
        if (bHandles)
            for (CPoint p : {CPoint(l, t), CPoint(r, t), CPoint(l, b), CPoint(r, b), CPoint(cx, t),
                             CPoint(cx, b), CPoint(l, cy), CPoint(r, cy)})
                FillEllipseD2D(&canvas, color, CRect(p.x - 3, p.y - 3, p.x + 3, p.y + 3));
        // During a change the extent replaces the statistics. DrawROIText is skipped, so the ROI's
        // text box also keeps its last value until the change ends.
        if (bChanging)
            DrawROIExtent(canvas, nFrame, nTile, rc);
        else
            DrawROIText(canvas, nFrame, nTile, roi, static_cast<int>(k));
    }
}

// Besides drawing, this stores the label's box in the ROI through SetTextRect, so the box matches
// the font and scale of the latest draw.
void CDicomImageView::DrawROIText(ICanvas& canvas, int /*nFrame*/, int nTile, CRoi& roi, int nIndex)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile || (&roi == m_pActiveRoi && (m_bChangeROITool || m_bMoveROITool))) return;
    const GfxColor color = GfxColor::FromColorRef(g_DisplaySwitches.clrROI), shadow = ShadowOf(color);
    const GfxFont font = GetROIFont(nTile);
    const int m = nIndex + 1;
    const std::u16string t1 = Format("%d: Min/Max: %d/%d", m, static_cast<int>(roi.GetROIMinValue()),
                                     static_cast<int>(roi.GetROIMaxValue()));
    const std::u16string t2 =
        Format("%d: Mean/SD: %.2f/%.2f", m, roi.GetROIMeanValue(), roi.GetROIStdDeviation());
    // Without a positive area the third line is empty, but it still takes up its row below.
    const std::u16string t3 = roi.GetROIArea() > 0
                                  ? Format("%d: Area: %.2f cm", m, roi.GetROIArea()) + u"\u00b2"
                                  : std::u16string();
    const std::u16string t4 = Format("%d", m);
    const CRect& D = pTile->m_rcDest;
    const CSize s1 = MeasureText(t1, D, font), s2 = MeasureText(t2, D, font), s3 = MeasureText(t3, D, font),
                s4 = MeasureText(t4, D, font);
    // One height for all three rows, the tallest of them. Rows are Q + 1 apart: with Q = 14 they
    // start at 0, 15 and 30 and end at 45, which is the 3 * Q + 3 of the block's box.
    const int Q = std::max({s1.cy, s2.cy, s3.cy});
    const int w = std::max({s1.cx, s2.cx, s3.cx, s4.cx});

    const CPoint anchor = ToClient(nTile, roi.GetROITextPoint());
    const int x = anchor.x, y = anchor.y;
    const std::u16string* lines[] = {&t1, &t2, &t3};
    for (int i = 0; i < 3; ++i)
    {
        const CRect box(x, y + i * (Q + 1), x + w + 1, y + (i + 1) * (Q + 1));
        canvas.DrawText(*lines[i], CRect(box.left + 1, box.top + 1, box.right + 1, box.bottom + 1),
                        GFX_NOPREFIX, font, shadow, std::nullopt);
        canvas.DrawText(*lines[i], box, GFX_NOPREFIX, font, color, std::nullopt);
    }
    // The tools pick and drag the label by this box; an empty third line keeps its place.
    CRect rcBlock(x, y, x + w + 1, y + 3 * Q + 3);
    // The box is kept in image pixels, like the ROI's own rectangle.
    ClientToImageRect(nTile, &rcBlock, true);
    roi.SetTextRect(rcBlock);

    // The number beside the ROI, at its middle, on the side away from the image's nearer edge.
    const CRect rc = ImageRectToClient(nTile, roi.GetROIRect());
    const CRect rcImage = roi.GetROIRect();
    const CSize stored = GetStoredImageSize(nTile);
    // An ROI may reach past the image, so its middle is held inside: with 512 columns, 480 to 600
    // has its middle at 540, which becomes 511. The max keeps the upper bound from dropping below
    // 0 for an empty size, where std::clamp would be undefined.
    const int cxi =
        std::clamp(rcImage.left + (rcImage.right - rcImage.left) / 2, 0, std::max(stored.cx - 1, 0));
    const int cyi =
        std::clamp(rcImage.top + (rcImage.bottom - rcImage.top) / 2, 0, std::max(stored.cy - 1, 0));
    const int yc = rc.top + (rc.bottom - rc.top) / 2;
    CPoint at, atShadow;
    if (cxi <= stored.cx / 2)
    {
        at = CPoint(rc.right, yc - s4.cy);
        atShadow = CPoint(rc.right + 1, yc - s4.cy + 1);
    }
    else
    {
        // In the lower right quarter the number is raised by the row pitch Q + 1, elsewhere by its
        // own height.
        const int y2 = cyi > stored.cy / 2 ? yc - (Q + 1) : yc - s4.cy;
        at = CPoint(rc.left - s4.cx - 1, y2);
        atShadow = CPoint(rc.left - s4.cx, y2 + 1);
    }
    canvas.DrawText(t4, CRect(atShadow.x, atShadow.y, atShadow.x + s4.cx, atShadow.y + s4.cy), GFX_NOPREFIX,
                    font, shadow, std::nullopt);
    canvas.DrawText(t4, CRect(at.x, at.y, at.x + s4.cx, at.y + s4.cy), GFX_NOPREFIX, font, color,
                    std::nullopt);
}

// Takes client pixels and converts them back to image pixels for the texts, so the numbers always
// belong to the rectangle just drawn. Without a tile, image or file nothing is printed.
void CDicomImageView::DrawROIExtent(ICanvas& canvas, int nFrame, int nTile, const CRect& rcClient)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CTile* pTile = GetTileRecord(nTile);
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    CDicomFile* pFile = pFrame ? pFrame->GetDicomFile() : nullptr;
    if (!pTile || !pFrame || !pFrame->GetImage() || !pFile) return;
    const GfxColor color = GfxColor::FromColorRef(g_DisplaySwitches.clrROI), shadow = ShadowOf(color);
    const GfxFont font = GetROIFont(nTile);
    CRect rc = rcClient;
    // A rectangle dragged up or to the left can arrive with its sides swapped; ordering them first
    // gives the texts and their placing a proper left, top, right and bottom.
    rc.NormalizeRect();
    CRect rcImage = rc;
    ClientToImageRect(nTile, &rcImage, true);
    const int il = rcImage.left, it = rcImage.top, ir = rcImage.right, ib = rcImage.bottom;
    const std::u16string e1 = Format("x:%d, y:%d", il, it);
    const std::u16string e2 = Format("dx:%d, dy:%d", ir - il, ib - it);
    std::u16string e3;
    double h = 0, v = 0;
    // Spacing is in millimetres per pixel, hence the division by 10 for centimetres: 40 pixels at
    // 0.5 give 20 mm, or 2.00 cm. With no spacing, or a unit other than 1 or 2, the third line
    // stays empty.
    if (pFile->GetPixelSpacing(static_cast<unsigned long>(pFrame->GetFrameNumber()), h, v))
    {
        if (pSeries->GetUnit() == 2)
            e3 = Format("dx:%0.2f cm, dy:%0.2f cm", (ir - il) * h / 10, (ib - it) * v / 10);
        else if (pSeries->GetUnit() == 1)
            e3 = Format("dx:%0.2f mm, dy:%0.2f mm", (ir - il) * h, (ib - it) * v);
    }
    const CRect& D = pTile->m_rcDest;
    const CSize s1 = MeasureText(e1, D, font), s2 = MeasureText(e2, D, font), s3 = MeasureText(e3, D, font);
    const int Q = std::max({s1.cy, s2.cy, s3.cy}), w = std::max({s1.cx, s2.cx, s3.cx});
    const CSize stored = GetStoredImageSize(nTile);
    const int cx = std::clamp(il + (ir - il) / 2, 0, std::max(stored.cx - 1, 0));
    const int cy = std::clamp(it + (ib - it) / 2, 0, std::max(stored.cy - 1, 0));
    // In the right half of the image the text ends at the rectangle's right side, otherwise it
    // starts at the left side, so it runs towards the middle.
    const int x0 = cx > stored.cx / 2 ? rc.right - w - 1 : rc.left;
    const std::u16string* lines[] = {&e1, &e2, &e3};
    for (int i = 0; i < 3; ++i)
    {
        // The text goes below a rectangle in the upper half and above one in the lower half, 5
        // pixels clear of it either way. Above, with Q = 14, the rows start 50 pixels over the top
        // edge and the last one ends 45 pixels further down.
        const int top = cy <= stored.cy / 2 ? rc.bottom + 5 + i * (Q + 1) : rc.top - 3 * Q - 8 + i * (Q + 1);
        const CRect box(x0, top, x0 + w + 1, top + Q + 1);
        canvas.DrawText(*lines[i], CRect(box.left + 1, box.top + 1, box.right + 1, box.bottom + 1),
                        GFX_NOPREFIX, font, shadow, std::nullopt);
        canvas.DrawText(*lines[i], box, GFX_NOPREFIX, font, color, std::nullopt);
    }
}
