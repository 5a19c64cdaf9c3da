// The frames view's measurement tools: distances, angles, Cobb angles, polylines and ROIs made by clicks
// and drags, and the placing of an ROI's statistics label.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CUSRegion.h"
#include "D2DDrawing.h"
#include "FontFitting.h"
#include "MCImage.h"
#include "MouseTools.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

namespace
{
// Degrees to radians as the angle labels have always been placed (pi taken as 3.14159).
constexpr double kDegree = 0.017453277777777776;
// Half a turn in radians, with the same rounded pi. OnToolAngle adds it to an arm's direction to
// get the opposite direction.
constexpr double kHalfTurn = 3.14159;

// Drops the fraction toward zero. Callers add 0.5 first to round, which gives the nearest pixel
// for positive values: 2.6 becomes 3. A negative value is pulled toward zero, so -2.6 becomes -2.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Each char becomes one UTF-16 unit, which is right for ASCII only. That is why the degree sign
// and the superscript two are appended as UTF-16 literals after the call.
std::u16string Widen(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// " 12.3° ", the label of an angle.
std::u16string DegreeLabel(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %.1f", value);
    return Widen(buffer) + u"\u00b0 ";
}

// The high bit of GetKeyState's result tells that the key is down. The low bit is the toggle
// state, so a plain test against zero would also react to earlier presses.
bool ControlHeld()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}
} // namespace

// ---------------------------------------------------------------- shared pieces

void CDicomImageView::CancelMeasurementTools()
{
    // The unfinished annotation is destroyed here without reaching the series. m_pAnnotation may
    // point at it, so it has to be cleared together with it.
    m_pNewAnnotation.reset();
    m_pAnnotation = nullptr;
    m_bMeasureDistance = m_bMeasureAngle = m_bMeasureCobbAngle = m_bPolyline = false;
    m_bROITool = m_bRectROITool = m_bChangeROITool = m_bMoveROITool = m_bMoveROIText = false;
    m_bMoveDistancePoint = m_bMoveAnglePoint = m_bMoveCobbAnglePoint = m_bMoveCobbAngleText = false;
    m_bMovePolylinePoint = m_bMovePolylineText = m_bEraser = false;
    m_pHitCobbAngle = nullptr;
    m_pHitLine = nullptr;
    m_pHitPolyline = nullptr;
    m_pActiveRoi = nullptr;
    // Point indices start at 0, so -1 means that no point is being changed.
    m_nChangedPoint = -1;
    m_nROIHit = 0;
    // With the count at 0 the next press starts a new distance, angle, Cobb angle or polyline
    // instead of continuing the old one.
    m_nClicks = 0;
    // The Cobb angle and the polyline are built in member objects that serve one construction
    // after another, so they are emptied here and not destroyed.
    m_clCobbAngle.DeleteAllLines();
    m_clPolyline.DeleteLine();
}

namespace
{
// A measurement annotation over the whole stored image, its points in stored pixels.
std::unique_ptr<CAnnotation> NewMeasurement(_MANNOTATION::TYPE nType, CSize stored,
                                            std::initializer_list<CPoint> points)
{
    auto pAnno = std::make_unique<CAnnotation>(nType);
    pAnno->SetParentRect(CRect(0, 0, stored.cx, stored.cy));
    // The offsets mean different things later: DrawDistances adds them to both end points, while
    // DrawAngles takes them as the position of the label.
    pAnno->SetOffsetX(0);
    pAnno->SetOffsetY(0);
    // The order of the list gives the point index. For an angle, index 0 is the vertex and indices
    // 1 and 2 are the ends of the arms.
    int i = 0;
    for (const CPoint& p : points)
        pAnno->SetPoint(i++, p);
    return pAnno;
}

} // namespace

// Returns null when the tile lacks a series, a record, a frame or an image; BeginMeasurement turns
// that null into a switched-off tool. The presses pass the same point twice, and the moves then
// shift the ends.
std::unique_ptr<CAnnotation> CDicomImageView::CreateDistanceAnnotation(int nTile, CPoint p0, CPoint p1,
                                                                       int nRegion)
{
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!GetTileSeries(nTile) || !GetTileRecord(nTile) || !pFrame || !pFrame->GetImage()) return nullptr;
    auto pAnno = NewMeasurement(_MANNOTATION::DISTANCE, GetStoredImageSize(nTile), {p0, p1});
    // Region numbers start at 1 here, and 0 is what the plain distance tool passes. Negative
    // values are raised to 0, since the cast to an unsigned type would make them huge.
    pAnno->SetUSRegion(static_cast<uint64_t>(std::max(nRegion, 0)));
    // The inclusive pixel length; the label in the series' unit is formed when it is drawn.
    const double dx = std::abs(p1.x - p0.x) + 1, dy = std::abs(p1.y - p0.y) + 1;
    char text[64];
    // The length is rounded to a whole number before it is printed. From (10,10) to (13,14) the
    // sides are 4 and 5, the root is 6.40, and the text reads "6.00". Two equal points give
    // "1.00".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(Trunc(std::sqrt(dx * dx + dy * dy) + 0.5)));
    pAnno->SetText(text);
    return pAnno;
}

// Has the same preconditions as CreateDistanceAnnotation, with p0 as the vertex. No text is set
// here, and DrawAngles shows no label while the first arm is still being drawn.
std::unique_ptr<CAnnotation> CDicomImageView::CreateAngleAnnotation(int nTile, CPoint p0, CPoint p1,
                                                                    CPoint p2)
{
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!GetTileSeries(nTile) || !GetTileRecord(nTile) || !pFrame || !pFrame->GetImage()) return nullptr;
    return NewMeasurement(_MANNOTATION::ANGLE, GetStoredImageSize(nTile), {p0, p1, p2});
}

// Finds the top-left corner, in stored pixels, of a block of three text lines beside rc. The block
// is put on the side of rc that faces the middle of the image. Without a series, tile, frame or
// image the result is (0,0).
CPoint CDicomImageView::GetROITextPosition(CDicomFrame* pFrame, int nTile, const CRect& rc)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!GetTileSeries(nTile) || !pTile || !pFrame || !pFrame->GetImage()) return CPoint(0, 0);
    const std::u16string face = GetFontFitOptions().measurement.face;
    const GfxFont font = ViewFont(face.empty() ? u"Verdana" : face,
                                  GetMeasurementFontSize(static_cast<int>(pTile->m_nImageWidth)) + 0.5, 400);
    char buffer[3][96];
    // Large sample values are measured in place of the region's own statistics, so the position
    // depends on the rectangle and the font but not on the pixels inside.
    std::snprintf(buffer[0], sizeof buffer[0], "%d: Min/Max: %d/%d", 99, 9999, 9999);
    std::snprintf(buffer[1], sizeof buffer[1], "%d: Mean/SD: %.2f/%.2f", 99, 9999.9, 9999.9);
    std::snprintf(buffer[2], sizeof buffer[2], "%d: Area: %.2f cm", 99, 99.99);
    double LW = 0, LH = 0;
    for (int i = 0; i < 3; ++i)
    {
        const std::u16string text = Widen(buffer[i]) + (i == 2 ? u"\u00b2" : u"");
        const CSize size = MeasureText(text, pTile->m_rcDest, font);
        // The widest and the tallest line are kept separately, so the block is LW wide and three
        // times LH high.
        LW = std::max(LW, static_cast<double>(size.cx));
        LH = std::max(LH, static_cast<double>(size.cy));
    }
    // The block is measured on the shown image; the position counts stored pixels.
    const PixelShape shape = GetTilePixelShape(nTile);
    // With a ScaleX of 2, a text 100 shown pixels wide covers 50 stored columns.
    LW /= shape.ScaleX();
    LH /= shape.ScaleY();
    const CSize image = GetStoredImageSize(nTile);
    // A region centred in the left half shares its left edge with the text; otherwise the right
    // edges meet. In an image 1000 wide, a region from 100 to 300 gives 100, and one from 700 to
    // 900 with a text of 150 gives 750.
    const int x = rc.left + (rc.right - rc.left) / 2 <= image.cx / 2 ? rc.left : rc.right - Trunc(LW + 0.5);
    // In the upper half the text goes 5 pixels below the region, in the lower half 5 pixels above
    // it. With a top of 600 and lines of 20 the result is 600 - 60 - 5 = 535.
    const int y =
        rc.top + (rc.bottom - rc.top) / 2 <= image.cy / 2 ? rc.bottom + 5 : rc.top - 3 * Trunc(LH + 0.5) - 5;
    return CPoint(x, y);
}

// Takes ownership of the new annotation. bTool is the calling tool's own flag; it is cleared when
// pNew is null, so that the tool does not stay on with nothing to build.
bool CDicomImageView::BeginMeasurement(std::unique_ptr<CAnnotation> pNew, bool& bTool)
{
    m_pNewAnnotation = std::move(pNew);
    // This is a plain pointer to the object just taken over. The move handlers compare the two
    // pointers to make sure that they change the annotation under construction.
    m_pAnnotation = m_pNewAnnotation.get();
    if (!m_pAnnotation)
    {
        bTool = false;
        return false;
    }
    // The press that created the annotation counts as the first click.
    m_nClicks = 1;
    return true;
}

// Destroys the construction, so a tool must insert the annotation into the series before it calls
// this.
void CDicomImageView::EndMeasurement(bool& bTool)
{
    m_pNewAnnotation.reset();
    m_pAnnotation = nullptr;
    bTool = false;
    m_nClicks = 0;
    UpdateTileImageSizes(false);
}

// The client point is tested before it is converted. p is written only when the result is true, so
// callers must check the result before using it.
bool CDicomImageView::PressInImage(int nTile, CPoint pt, CPoint& p)
{
    if (!IsPointInImage(nTile, pt)) return false;
    p = pt;
    ClientToImageClamped(nTile, &p, true);
    return true;
}

// Clips in client pixels against m_ptStart and converts afterwards, so m_ptStart must hold a
// client point when this is called.
CPoint CDicomImageView::FollowedPoint(int nTile, CPoint pt)
{
    ClipToTileImage(nTile, m_ptStart, &pt);
    ClientToImageClamped(nTile, &pt, true);
    return pt;
}

// ---------------------------------------------------------------- distance

bool CDicomImageView::OnToolDistance(int nKind, UINT, CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return false;
    // nKind is 0 for a press and 1 for a move. Two presses make a distance: the first creates the
    // annotation, moves drag its second point, and the second press stores it.
    if (nKind == 0 && m_nClicks == 0)
    {
        CPoint p;
        m_bMeasureDistance = PressInImage(nTile, pt, p);
        if (!m_bMeasureDistance) return false;
        // When creation fails, BeginMeasurement has already cleared the flag, and the press still
        // returns true.
        if (!BeginMeasurement(CreateDistanceAnnotation(nTile, p, p, 0), m_bMeasureDistance)) return true;
        // Here m_ptFirst holds stored pixels, while OnToolAngle keeps client pixels in it.
        m_ptFirst = p;
        UpdateTileImageSizes(false);
        return true;
    }
    if (nKind == 0 && m_nClicks == 1)
    {
        // The annotation is stored with the points the last move gave it; the position of the
        // second press is not read.
        if (m_bMeasureDistance && m_pNewAnnotation) pSeries->InsertDistanceAnnotation(*m_pNewAnnotation);
        EndMeasurement(m_bMeasureDistance);
        return true;
    }
    if (nKind == 1 && m_bMeasureDistance && m_pNewAnnotation && m_pAnnotation == m_pNewAnnotation.get() &&
        m_pAnnotation->GetType() == _MANNOTATION::DISTANCE)
    {
        // The construction belongs to the tile it started in, which the press made active.
        const int nActive = GetActiveTile();
        CPoint q = pt;
        ClientToImage(nActive, &q, true);
        // m_ptFirst is in image pixels, so q has to be converted before it can be clipped against
        // it.
        ClipToImage(nActive, m_ptFirst, &q);
        // The text along the line is never written upside down.
        double a = CAnnotation::CalculateAngle(m_ptFirst, q);
        // A line at 170 degrees is measured from its other end and gives -10. Only the text angle
        // changes; the two points keep their order.
        if (a > 90 || a < -90) a = CAnnotation::CalculateAngle(q, m_ptFirst);
        m_pAnnotation->SetFontAngle(a);
        m_pAnnotation->SetPoint(0, m_ptFirst);
        m_pAnnotation->SetPoint(1, q);
        UpdateTileImageSizes(false);
        return true;
    }
    return false;
}

bool CDicomImageView::OnToolDistanceUS(int nKind, UINT nFlags, CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return false;
    if (nKind == 0 && m_nClicks == 0)
    {
        // The region is selected before GetCurrentUSRegion is read below, so the annotation
        // carries the number of the region selected by this press.
        SelectUSRegionAtPoint(nTile, pt);
        m_bMeasureDistance = IsPointInUSRegion(nTile, pt);
        CDicomFile* pFile = GetTileDicomFile(nTile);
        if (!m_bMeasureDistance || !pFile) return m_bMeasureDistance;
        CPoint p = pt;
        ClientToImageClamped(nTile, &p, true);
        if (!BeginMeasurement(
                CreateDistanceAnnotation(nTile, p, p, static_cast<int>(pFile->GetCurrentUSRegion()) + 1),
                m_bMeasureDistance))
            return true;
        // The start is kept as a client point, because every move converts it anew together with
        // the mouse position.
        m_ptStart = pt;
        UpdateTileImageSizes(false);
        return true;
    }
    // The press that ends the measurement needs nothing special for ultrasound, so the plain
    // distance tool stores the annotation and resets the state.
    if (nKind == 0) return OnToolDistance(nKind, nFlags, pt);
    if (nKind != 1 || !m_bMeasureDistance || !m_pNewAnnotation || m_pAnnotation != m_pNewAnnotation.get())
        return false;
    const int nActive = GetActiveTile();
    CDicomFile* pFile = GetTileDicomFile(nActive);
    const CUSRegion* pRegion = pFile ? pFile->GetUSRegion() : nullptr;
    // start is a copy, so the conversions and the swap below leave m_ptStart as it was for the
    // next move.
    CPoint start = m_ptStart, q = pt;
    ClipToTileImage(nActive, start, &q);
    // Axes measured in different units only make sense along one axis at a time.
    if (ControlHeld() && pRegion && pRegion->GetUnitsX() != pRegion->GetUnitsY())
    {
        // The axis with the longer drag wins. From (100,100) to (160,120) the line becomes
        // horizontal at 100; equal drags give a vertical line.
        if (std::abs(q.x - start.x) > std::abs(q.y - start.y))
            q.y = start.y;
        else
            q.x = start.x;
    }
    ClientToUSRegion(nActive, &start);
    ClientToUSRegion(nActive, &q);
    // Regions lie on the shown image; annotations keep stored pixels.
    const PixelShape shape = GetTilePixelShape(nActive);
    for (CPoint* p : {&start, &q})
    {
        // Rounding down gives all shown pixels of one stored pixel the same result: with a ScaleX
        // of 2, columns 6 and 7 both become 3.
        p->x = static_cast<int>(std::floor(p->x / shape.ScaleX()));
        p->y = static_cast<int>(std::floor(p->y / shape.ScaleY()));
    }
    double a = CAnnotation::CalculateAngle(start, q);
    if (a > 90 || a < -90)
    {
        // Unlike OnToolDistance, this exchanges the ends themselves. The next move starts again
        // from m_ptStart, so swaps do not add up.
        std::swap(start, q);
        a = CAnnotation::CalculateAngle(start, q);
    }
    m_pAnnotation->SetFontAngle(a);
    m_pAnnotation->SetPoint(0, start);
    m_pAnnotation->SetPoint(1, q);
    UpdateTileImageSizes(false);
    return true;
}

// ---------------------------------------------------------------- angle

bool CDicomImageView::OnToolAngle(int nKind, UINT, CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return false;
    // Three presses make an angle. The first two fix the vertex and the end of the first arm, in
    // an order set by the tool, and the third stores the annotation with the second arm where the
    // last move left it.
    if (nKind == 0 && m_nClicks == 0)
    {
        CPoint p;
        m_bMeasureAngle = PressInImage(nTile, pt, p);
        if (!m_bMeasureAngle) return false;
        // The press is kept in client pixels and converted again on each move.
        m_ptStart = pt;
        if (BeginMeasurement(CreateAngleAnnotation(nTile, p, p, p), m_bMeasureAngle))
            UpdateTileImageSizes(false);
        return true;
    }
    if (!m_bMeasureAngle || !m_pNewAnnotation || m_pAnnotation != m_pNewAnnotation.get()) return false;
    const int nActive = GetActiveTile();
    if (nKind == 0 && m_nClicks == 1)
    {
        m_ptFirst = pt;
        m_nClicks = 2;
        if (g_nMouseTool == TOOL_ANGLE_VERTEX_SECOND)
        {
            // The second click is the vertex, the first the end of the first arm.
            std::swap(m_ptStart, m_ptFirst);
            // After the swap m_ptStart holds the vertex and m_ptFirst the end of the first arm, as
            // in the other order of clicks, so the moves below need not know which tool is active.
            CPoint F = m_ptFirst, V = m_ptStart;
            ClientToImage(nActive, &F, true);
            ClientToImage(nActive, &V, true);
            ClipToImage(nActive, F, &V);
            m_pAnnotation->SetPoint(0, V);
            m_pAnnotation->SetPoint(1, F);
            m_pAnnotation->SetPoint(2, F);
        }
        UpdateTileImageSizes(false);
        return true;
    }
    if (nKind == 0 && m_nClicks == 2)
    {
        CDicomFrame* pActive = pSeries->GetFrame();
        if (GetApplyAnnotationsToRange())
        {
            // Both ends of the range are included, and numbers without a frame are passed over.
            // Each frame is given the same points and label position.
            for (unsigned long i = pSeries->GetFrameRangeFrom(); i <= pSeries->GetFrameRangeTo(); ++i)
                if (CDicomFrame* pFrame = pSeries->GetFrame(i))
                    pSeries->InsertAngleAnnotation(pFrame, *m_pAnnotation);
        }
        else if (pActive)
            pSeries->InsertAngleAnnotation(pActive, *m_pAnnotation);
        EndMeasurement(m_bMeasureAngle);
        return true;
    }
    if (nKind != 1) return false;

    // With one click the first arm follows the mouse. With two it stays at m_ptFirst, and pt
    // drives the second arm below.
    CPoint V = m_ptStart, Q = m_nClicks == 1 ? pt : m_ptFirst;
    ClientToImage(nActive, &V, true);
    ClientToImage(nActive, &Q, true);
    ClipToImage(nActive, V, &Q);
    if (m_nClicks == 1)
    {
        // Until the first arm is fixed, both arms end in the same point and lie on top of each
        // other.
        m_pAnnotation->SetPoint(1, Q);
        m_pAnnotation->SetPoint(2, Q);
    }
    const double t = CAnnotation::CalculateAngle(V, Q) * kDegree;
    // A lies 30 pixels from the vertex along the first arm. The sine is subtracted because rows
    // count downward: from (100,100), 0 degrees gives (130,100) and 90 degrees gives (100,70).
    const CPoint A(Trunc(V.x + 30 * std::cos(t) + 0.5), Trunc(V.y - 30 * std::sin(t) + 0.5));
    if (m_nClicks == 2)
    {
        CPoint R = pt;
        ClientToImage(nActive, &R, true);
        ClipToImage(nActive, V, &R);
        m_pAnnotation->SetPoint(2, R);
        const double g = CAnnotation::CalculateAngle(V, R) * kDegree;
        const CPoint B(Trunc(V.x + 30 * std::cos(g) + 0.5), Trunc(V.y - 30 * std::sin(g) + 0.5));
        const CSize size = MeasureMeasurementText(DegreeLabel(CAnnotation::CalculateAngle(V, A, B)), nActive);
        // The label sits beside the vertex, on the side away from the opening of the angle.
        const double m = std::max(CAnnotation::CalculateDistance(V, A), CAnnotation::CalculateDistance(V, R));
        const double J = t + kHalfTurn, K = g + kHalfTurn;
        // Both arms are prolonged backward through the vertex by m, and the midpoint of the two
        // ends shows the free side. With V at (200,200), arms at 0 and 90 degrees and m = 40, the
        // ends are (160,200) and (200,240) and the midpoint is (180,220), so the label goes to the
        // left and below.
        const int y1 = Trunc(0.5 + V.y - m * std::sin(J)), y2 = Trunc(0.5 + V.y - m * std::sin(K));
        const int my = y1 - (y1 - y2) / 2;
        const int x1 = Trunc(0.5 + V.x + m * std::cos(J)), x2 = Trunc(0.5 + V.x + m * std::cos(K));
        const int mx = x1 + (x2 - x1) / 2;
        m_pAnnotation->SetOffsetX(V.x <= mx ? V.x + 3 : V.x - size.cx - 3);
        m_pAnnotation->SetOffsetY(V.y <= my ? V.y + 3 : V.y - size.cy - 3);
    }
    UpdateTileImageSizes(false);
    return true;
}

// ---------------------------------------------------------------- Cobb angle

void CDicomImageView::PlaceCobbAngleLabel(CCobbAngle& cobb, int nTile, int nWidth, bool bAbove)
{
    // 360 stands for a missing angle and takes the branches meant for angles over 90.
    double a = 360;
    if (!cobb.GetAngle(a)) a = 360;
    // The label shows the angle between the lines as at most 90 degrees, so 120 is measured as 60.
    const double v = a <= 90 ? a : 180 - a;
    const CSize size = MeasureMeasurementText(DegreeLabel(v), nTile);
    const int tw = size.cx, th = size.cy;
    CPoint P0 = m_ptStart, P1 = m_ptStart;
    if (const CLine* pLine = cobb.GetLine(0))
    {
        P0 = pLine->GetFirstPoint();
        P1 = pLine->GetLastPoint();
    }
    // The label belongs to the end of the first line where the angle is drawn; DrawCobbAngles
    // picks its apex by the same rule.
    const CPoint anchor = a <= 90 ? P0 : P1;
    const int other = a <= 90 ? P1.x : P0.x;
    // The text goes outward from the anchor, away from the line's other end.
    int x = anchor.x >= other ? anchor.x + 2 : anchor.x - tw - 2;
    // A label that starts left of the image is moved across the anchor. With the anchor at 10 and
    // a text of 40, x is -32 and becomes 30.
    if (x < 0) x += (3 * tw) / 2 + 2;
    if (x > nWidth) x -= (3 * tw) / 2 + 2;
    int y;
    if (bAbove)
    {
        y = anchor.y - th - 2;
        if (y < 0) y = anchor.y + th + 2;
    }
    else
    {
        y = anchor.y - th / 2 - 2;
        if (y < 0) y = anchor.y - th / 2 + th;
    }
    cobb.SetOffsets(x, y);
}

bool CDicomImageView::OnToolCobbAngle(int nKind, UINT, CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return false;
    if (nKind == 0)
    {
        CPoint p;
        if (!PressInImage(nTile, pt, p)) return false;
        const CSize image = GetStoredImageSize(nTile);
        // Four presses make a Cobb angle: the first and third start a line of zero length, the
        // second and fourth fix its end.
        switch (m_nClicks)
        {
        case 0:
            m_bMeasureCobbAngle = true;
            m_clCobbAngle.DeleteAllLines();
            m_clCobbAngle.AddLine(p, p);
            m_ptStart = pt;
            m_nClicks = 1;
            break;
        case 1:
            m_clCobbAngle.ModifyLastPoint(p);
            m_nClicks = 2;
            break;
        case 2:
            m_clCobbAngle.AddLine(p, p);
            m_nClicks = 3;
            break;
        default:
            m_clCobbAngle.ModifyLastPoint(p);
            m_clCobbAngle.Finalize(image.cx, image.cy);
            // The label is placed before the angle is handed to the frame, and the member is
            // emptied only after that.
            PlaceCobbAngleLabel(m_clCobbAngle, nTile, image.cx, false);
            if (m_clCobbAngle.GetLineCount() >= 1)
                if (CDicomFrame* pFrame = pSeries->GetFrame()) pFrame->AddCobbAngle(&m_clCobbAngle);
            m_clCobbAngle.DeleteAllLines();
            m_bMeasureCobbAngle = false;
            m_nClicks = 0;
            break;
        }
        UpdateTileImageSizes(false);
        return true;
    }
    // Only after the first and third press does a line have a loose end. After the second press
    // moves change nothing, so the finished line stays put.
    if (nKind == 1 && m_bMeasureCobbAngle && (m_nClicks == 1 || m_nClicks == 3))
    {
        // The first click stays the clipping anchor of both lines.
        m_clCobbAngle.ModifyLastPoint(FollowedPoint(GetActiveTile(), pt));
        UpdateTileImageSizes(false);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- polyline

void CDicomImageView::PlacePolylineLabel(int nTile, std::u16string_view text)
{
    // The text is measured in the zoomed font because it is laid out around a client point.
    const CSize size = MeasureScaledMeasurementText(text, nTile);
    const CSize image = GetStoredImageSize(nTile);
    const int tw = size.cx, th = size.cy;
    // Client pixels against half the image size, as the label has always been placed.
    const CPoint c = m_ptStart;
    CPoint at(c.x > image.cx / 2 ? c.x - tw - 2 : c.x,
              c.y - th / 2 - 2 > image.cy / 2 ? c.y - 2 * (th / 2) - 4 : c.y);
    // The position is turned back into image pixels, since DrawPolylines converts the offsets to
    // client pixels each time it draws.
    ClientToImageClamped(nTile, &at, true);
    m_clPolyline.SetOffsets(at.x, at.y);
}

void CDicomImageView::PlacePolylineLengthLabel(int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return;
    const CString text(pSeries->CalculatePolylineLength(pSeries->GetActiveFrame(), &m_clPolyline));
    PlacePolylineLabel(nTile, text.str());
}

bool CDicomImageView::OnToolPolyline(int nKind, UINT, CPoint pt)
{
    const int nTile = GetTileAtPoint(pt);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    if (!pSeries) return false;
    if (nKind == 0)
    {
        CPoint p;
        if (!PressInImage(nTile, pt, p)) return false;
        if (m_nClicks == 0)
        {
            m_bPolyline = true;
            // Both ends start at the pressed point, and the moves then pull the second one.
            m_clPolyline.CreatePolyline(p, p);
            m_ptStart = pt;
            // There is no length to show yet, so a sample text gives the label its size.
            PlacePolylineLabel(nTile, u"100mm");
            m_nClicks = 1;
        }
        else
        {
            // The label must be placed before m_ptStart moves to the new point: it stays beside
            // the first point, and later presses leave it there.
            if (m_nClicks == 1) PlacePolylineLengthLabel(nTile);
            m_ptStart = pt;
            m_clPolyline.AddPoint(p);
            // Only "one click" and "more" matter from here; a long polyline must not wrap the count.
            if (m_nClicks < 100) ++m_nClicks;
        }
        UpdateTileImageSizes(false);
        return true;
    }
    if (nKind == 1 && m_bPolyline && m_nClicks > 0)
    {
        const int nActive = GetActiveTile();
        // The text can change its width while the first segment grows, so the label is placed anew
        // on each move until the second press.
        if (m_nClicks == 1) PlacePolylineLengthLabel(nActive);
        m_clPolyline.ModifyLastPoint(FollowedPoint(nActive, pt));
        UpdateTileImageSizes(false);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- regions of interest

void CDicomImageView::StretchNewROI(CPoint pt)
{
    // Sorting the corners keeps left <= right and top <= bottom for a drag in any direction: from
    // (300,200) to (250,260) the result is (250,200,300,260).
    m_rcNewROI = CRect(std::min(m_ptStart.x, pt.x), std::min(m_ptStart.y, pt.y), std::max(m_ptStart.x, pt.x),
                       std::max(m_ptStart.y, pt.y));
}

bool CDicomImageView::OnToolROI(int nKind, UINT, CPoint pt)
{
    if (nKind == 0)
    {
        if (!GetTileSeries(GetTileAtPoint(pt))) return false;
        // The rectangle starts empty, so a release without a move gives radii of 0 and creates no
        // region.
        m_rcNewROI = CRect(pt.x, pt.y, pt.x, pt.y);
        m_ptStart = pt;
        m_bROITool = true;
        return true;
    }
    if (!m_bROITool) return false;
    const int nActive = GetActiveTile();
    if (nKind == 1)
    {
        StretchNewROI(pt);
        UpdateTileImageSizes(false);
        return true;
    }
    m_bROITool = false;
    CDicomSeries* pSeries = GetTileSeries(nActive);
    CTile* pTile = GetTileRecord(nActive);
    const CRect rc = m_rcNewROI;
    CPoint c(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2);
    ClientToImage(nActive, &c, true);
    // Radii count stored pixels, like the centre: the tile's zoom and the pixel shape both come off.
    const double s = pTile && pTile->GetScale() > 0 ? pTile->GetScale() : 1.0;
    const PixelShape shape = GetTilePixelShape(nActive);
    const int rx = Trunc(((rc.right - rc.left) / 2) / (s * shape.ScaleX()) + 0.5);
    const int ry = Trunc(((rc.bottom - rc.top) / 2) / (s * shape.ScaleY()) + 0.5);
    CDicomFrame* pFrame = GetTileFrameObject(nActive);
    // Radii up to 4 stored pixels are ignored, so a click or a slight slip of the mouse leaves no
    // region behind.
    if (pSeries && pFrame && rx > 4 && ry > 4)
    {
        const CPoint label =
            GetROITextPosition(pFrame, nActive, CRect(c.x - rx, c.y - ry, c.x + rx, c.y + ry));
        // With false as the last argument the values are a centre and two radii; OnToolRectROI
        // passes true with a corner, a width and a height.
        pSeries->CreateRoi(static_cast<unsigned long>(GetTileFrame(nActive)), c.x, c.y, rx, ry, label, false);
    }
    UpdateTileImageSizes(false);
    return true;
}

bool CDicomImageView::OnToolRectROI(int nKind, UINT, CPoint pt)
{
    // No press is handled here, so the flag, m_ptStart and m_rcNewROI must be set before the first
    // move or release arrives.
    if (!m_bRectROITool) return false;
    const int nActive = GetActiveTile();
    if (nKind == 1)
    {
        StretchNewROI(pt);
        UpdateTileImageSizes(false);
        return true;
    }
    if (nKind != 2) return false;
    m_bRectROITool = false;
    CDicomSeries* pSeries = GetTileSeries(nActive);
    CDicomFrame* pFrame = GetTileFrameObject(nActive);
    // The copy is converted in place inside the condition below, so the size limits are compared
    // in stored pixels and a failed conversion creates nothing.
    CRect rc = m_rcNewROI;
    if (pSeries && pFrame && ClientToImageRect(nActive, &rc, true) && rc.right - rc.left > 4 &&
        rc.bottom - rc.top > 4)
    {
        const CPoint label = GetROITextPosition(pFrame, nActive, rc);
        pSeries->CreateRoi(static_cast<unsigned long>(GetTileFrame(nActive)), rc.left, rc.top,
                           rc.right - rc.left, rc.bottom - rc.top, label, true);
    }
    UpdateTileImageSizes(false);
    return true;
}
