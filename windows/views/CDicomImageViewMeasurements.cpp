// The frames view's measurements: distances, angles, Cobb angles, polylines and ultrasound regions.
#include "CDicomImageView.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CUSRegion.h"
#include "D2DDrawing.h"
#include "DistanceLabels.h"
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
// Degrees to radians, with pi taken as 3.14159. CAnnotation::CalculateAngle gives degrees, so its
// results are multiplied by this before a sine or cosine is taken.
constexpr double kDegree = 0.017453277777777776;

// Cuts toward zero; an added 0.5 makes it round positive values to the nearest whole number.
int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Gives " 90.0° " for 90. The spaces are part of the text, so they count both when the label is
// drawn and when its box is tested for a hit.
std::u16string Degrees(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %.1f", value);
    std::u16string text(buffer, buffer + std::char_traits<char>::length(buffer));
    return text + u"\u00b0 ";
}

// The dots of angles, Cobb angles and polylines: radius 3, one pixel right and down of the point.
void LargeDot(ICanvas& canvas, CPoint p, GfxColor color, GfxColor shadow)
{
    // The shadow goes first, so that the dot covers all of it but a rim at the lower right.
    canvas.FillEllipse(GfxPointF{p.x + 2.0, p.y + 2.0}, 3, 3, shadow);
    canvas.FillEllipse(GfxPointF{p.x + 1.0, p.y + 1.0}, 3, 3, color);
}

// One line of text whose top-left corner is at, turned by angle degrees (clockwise on the screen) about
// pivot.
void TurnedText(ICanvas& canvas, const std::u16string& text, GfxPointF at, GfxPointF pivot, double angle,
                const GfxFont& font, GfxColor color)
{
    // Rows count downward, so a positive angle turns clockwise: at 90 degrees a point 10 pixels
    // right of the pivot lands 10 pixels below it. The position is turned here, and the letters
    // are turned by the angle passed to DrawTextAt.
    const double a = angle * kDegree, c = std::cos(a), s = std::sin(a);
    const double dx = at.x - pivot.x, dy = at.y - pivot.y;
    canvas.DrawTextAt(text, GfxPointF{pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c}, font, color,
                      angle);
}
} // namespace

// Scales the font size for the image width by the tile's zoom, so the text grows with the picture.
// Without a tile the result is 1, which keeps the font size above zero.
double CDicomImageView::GetMeasurementFontPixels(int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile) return 1;
    return GetMeasurementFontSize(static_cast<int>(pTile->m_nImageWidth)) * pTile->GetScale() + 0.5;
}

// Only two weights come out of this: 400 stays 400 and everything else becomes 700. An empty face
// name is replaced by Verdana.
GfxFont CDicomImageView::GetMeasurementOptionFont(double size)
{
    const FontFitStyle style = GetFontFitOptions().measurement;
    return ViewFont(style.face.empty() ? u"Verdana" : style.face, size, style.weight == 400 ? 400 : 700,
                    style.italic);
}

// Measures without the zoom, for labels whose position is worked out in image pixels.
// MeasureScaledMeasurementText is the one to use for sizes in client pixels.
CSize CDicomImageView::MeasureMeasurementText(std::u16string_view text, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile) return CSize(0, 0);
    const GfxFont font =
        GetMeasurementOptionFont(GetMeasurementFontSize(static_cast<int>(pTile->m_nImageWidth)));
    return MeasureText(text, pTile->m_rcTile, font);
}

// Includes the tile's zoom, so the size can be combined with client points, as IsPointOnLabel
// does. Without a tile the size is zero.
CSize CDicomImageView::MeasureScaledMeasurementText(std::u16string_view text, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!pTile) return CSize(0, 0);
    const GfxFont font = GetMeasurementOptionFont(
        GetMeasurementFontSize(static_cast<int>(pTile->m_nImageWidth)) * pTile->GetScale());
    return MeasureText(text, pTile->m_rcTile, font);
}

bool CDicomImageView::IsPointOnLabel(int nTile, CPoint anchor, std::u16string_view text, CPoint pt)
{
    // The label is drawn at the anchor's client point in the zoomed measurement font, so its box is
    // measured in that font and laid from there, unstretched by the pixel shape.
    const CPoint a = ToClient(nTile, anchor);
    // All four edges of the box belong to the label.
    const CSize size = MeasureScaledMeasurementText(text, nTile);
    return a.x <= pt.x && pt.x <= a.x + size.cx && a.y <= pt.y && pt.y <= a.y + size.cy;
}

// Looks at the angles stored in the frame, not at one still being made, and tells only that some
// label was hit, not which one.
bool CDicomImageView::IsPointOnCobbAngleText(int nTile, CPoint pt)
{
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!pFrame || !GetTileRecord(nTile)) return false;
    for (long long i = 0; i < pFrame->GetCobbAngleCount(); ++i)
    {
        const CCobbAngle* pCobb = pFrame->GetCobbAngle(i);
        double phi = 0;
        // An angle without a value is drawn without a label, so there is nothing to hit.
        if (!pCobb || !pCobb->GetAngle(phi)) continue;
        // The value is folded just as DrawCobbAngles folds it. For 120 the screen shows 60, and a
        // box measured for the longer text would be too wide.
        if (IsPointOnLabel(nTile, CPoint(pCobb->GetOffsetX(), pCobb->GetOffsetY()),
                           Degrees(phi > 90 ? 180 - phi : phi), pt))
            return true;
    }
    return false;
}

bool CDicomImageView::IsPointOnPolylineText(int nTile, CPoint pt)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame = GetTileFrameObject(nTile);
    if (!pSeries || !pFrame || !GetTileRecord(nTile)) return false;
    for (long long i = 0; i < pFrame->GetPolylineCount(); ++i)
    {
        CPolyline* pPoly = pFrame->GetPolyline(i);
        if (!pPoly) continue;
        // The length text comes from the same call as in DrawPolylines, so the tested box has the
        // width of the text on the screen.
        const CString text(pSeries->CalculatePolylineLength(GetTileFrame(nTile), pPoly));
        if (IsPointOnLabel(nTile, CPoint(pPoly->GetOffsetX(), pPoly->GetOffsetY()), text.str(), pt))
            return true;
    }
    return false;
}

void CDicomImageView::ShownToClient(int nTile, int* x, int* y)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!x || !y || !pTile) return;
    // Works in place, and does nothing if a pointer or the tile is missing. With a source left
    // edge of 100, a scale of 2 and a target left edge of 10, an x of 150 becomes 50 * 2 + 10 =
    // 110.
    const double s = pTile->GetScale();
    *x = static_cast<int>(std::trunc((*x - pTile->m_rcSource.left) * s + 0.5)) + pTile->m_rcDest.left;
    *y = static_cast<int>(std::trunc((*y - pTile->m_rcSource.top) * s + 0.5)) + pTile->m_rcDest.top;
}

void CDicomImageView::DrawUSRegions(ICanvas& canvas, int nTile)
{
    CDicomSeries* pSeries = GetTileSeries(nTile);
    // The outlines are shown only while the distance tool is active on an ultrasound series, since
    // they mark where OnToolDistanceUS can start a line.
    if (g_nMouseTool != TOOL_DISTANCE || !pSeries || !GetTileRecord(nTile) || !pSeries->IsUSModality())
        return;
    CDicomFile* pFile = GetTileDicomFile(nTile);
    if (!pFile) return;
    auto outline = [&](unsigned long i, GfxColor color)
    {
        CRect rc;
        // Regions without a rectangle, or with an empty or inverted one, are left out.
        if (!pFile->GetUSRegionRect(i, rc) || rc.right <= rc.left || rc.bottom <= rc.top) return;
        // Regions lie on the shown image.
        ShownToClient(nTile, &rc.left, &rc.top);
        // Each corner is converted separately, as one call handles one point.
        ShownToClient(nTile, &rc.right, &rc.bottom);
        canvas.Rectangle(rc, color, 2, GfxColor{0, 0, 0, 0});
    };
    const unsigned long nCurrent = pFile->GetCurrentUSRegion();
    if (g_DisplaySwitches.bShowAnnotations && pFile->GetShowAllUSRegions())
        for (unsigned long i = 0; i < pFile->GetUSRegionCount(); ++i)
            if (i != nCurrent) outline(i, GfxColor{255, 0, 0, 255});
    // The current region comes last, so its outline lies over those of its neighbours. It is drawn
    // even when the other regions are hidden.
    outline(nCurrent, GfxColor{0, 191, 0, 255});
}

void CDicomImageView::GetDistanceLabels(int nFrame, int nTile, const CAnnotation& annotation, CPoint p0,
                                        CPoint p1, std::u16string& label1, std::u16string& label2)
{
    // Both texts are emptied first, so without a series the caller gets two empty labels and draws
    // the line alone. The member has the same name as the free function, which is why that call
    // needs the leading colons.
    label1.clear();
    label2.clear();
    if (CDicomSeries* pSeries = GetTileSeries(nTile))
        ::GetDistanceLabels(*pSeries, nFrame, annotation, p0, p1, true, label1, label2);
}

void CDicomImageView::DrawDistances(ICanvas& canvas, int nFrame, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    if (!g_DisplaySwitches.bShowMeasurements || !GetTileSeries(nTile) || !pTile) return;
    const double F = GetMeasurementFontPixels(nTile);
    // Only the size of the target area matters for measuring, so the rectangle starts at zero.
    const CRect rcMeasure(0, 0, pTile->m_rcDest.Width(), pTile->m_rcDest.Height());
    for (CAnnotation* pAnno : GetTileAnnotations(nFrame, nTile, _MANNOTATION::DISTANCE))
    {
        const GfxColor color = AnnotationColor(*pAnno), shadow = ShadowOf(color);
        const char* face = pAnno->GetFontName();
        const GfxFont font = ViewFont(CString(face && *face ? face : "Verdana").str(), F,
                                      pAnno->GetFontWeight() == 400 ? 400 : 700, pAnno->GetItalics());
        const CPoint offset(pAnno->GetOffsetX(), pAnno->GetOffsetY());
        const CPoint a = pAnno->GetPoint(0), b = pAnno->GetPoint(1);
        // The offset shifts the whole line, and the labels are formed from the shifted points as
        // well.
        const CPoint p0(a.x + offset.x, a.y + offset.y), p1(b.x + offset.x, b.y + offset.y);
        std::u16string label1, label2;
        GetDistanceLabels(nFrame, nTile, *pAnno, p0, p1, label1, label2);
        const CSize s1 = MeasureText(label1, rcMeasure, font), s2 = MeasureText(label2, rcMeasure, font);
        // The places are worked out in client pixels, after the zoom, because the label sizes are
        // client pixels too.
        const DistanceLabelPlaces at = PlaceDistanceLabels(ToClient(nTile, p0), ToClient(nTile, p1), s1, s2,
                                                           !label2.empty(), 2, s2.cy + 2);
        const CPoint S = at.start, E = at.end;
        // The line can come in several pieces. All the shadows are drawn before the first coloured
        // piece, so that no shadow covers a piece already drawn.
        for (int i = 0; i < at.pieces; ++i)
        {
            const auto& [from, to] = at.segments[i];
            canvas.Line(CPoint(from.x + 1, from.y + 1), CPoint(to.x + 1, to.y + 1), shadow, 1);
        }
        for (int i = 0; i < at.pieces; ++i)
            canvas.Line(at.segments[i].first, at.segments[i].second, color, 1);
        // The dots keep the same order, with both shadows below both coloured dots.
        canvas.FillEllipse(GfxPointF{S.x + 1.0, S.y + 1.0}, 2.5, 2.5, shadow);
        canvas.FillEllipse(GfxPointF{E.x + 1.0, E.y + 1.0}, 2.5, 2.5, shadow);
        canvas.FillEllipse(GfxPointF{double(S.x), double(S.y)}, 2.5, 2.5, color);
        canvas.FillEllipse(GfxPointF{double(E.x), double(E.y)}, 2.5, 2.5, color);

        // Each label turns with the line about its own origin moved one pixel right and down.
        auto label = [&](const std::u16string& text, CPoint O)
        {
            // The shadow starts on the pivot itself and the text one pixel up and left of it.
            // Sharing the pivot makes them turn as one. The sign of theta is changed because
            // TurnedText counts clockwise.
            const GfxPointF pivot{O.x + 1.0, O.y + 1.0};
            TurnedText(canvas, text, pivot, pivot, -at.theta, font, shadow);
            TurnedText(canvas, text, GfxPointF{double(O.x), double(O.y)}, pivot, -at.theta, font, color);
        };
        // The line and its dots are already drawn here, so only the text is skipped.
        if (label1.empty() && label2.empty()) continue;
        label(label1, at.first);
        if (!label2.empty()) label(label2, at.second);
    }
}

// Draws the small arc between the arms V-A and V-B, given in client pixels. DrawAngles and
// DrawCobbAngles both use it, so a change here affects both.
void CDicomImageView::DrawAngleArc(ICanvas& canvas, CPoint V, CPoint A, CPoint B, GfxColor color,
                                   GfxColor shadow, bool bShadowArms)
{
    const double alpha = CAnnotation::CalculateAngle(V, A), beta = CAnnotation::CalculateAngle(V, B);
    // An arm counts for at most 30 pixels, and the radius stays 4 short of the shorter one. Arms
    // of 50 and 20 give 16, and the largest radius is 26.
    const double lenA = std::hypot(A.x - V.x, A.y - V.y), lenB = std::hypot(B.x - V.x, B.y - V.y);
    // The radius stays small near the vertex; a signed byte holds it.
    const signed char r =
        static_cast<signed char>(Trunc(std::min(std::min(lenA, 30.0) - 4, std::min(lenB, 30.0) - 4)));
    // P and Q are the points where the arc meets the arms. The sine is subtracted because rows
    // count downward.
    const CPoint P(Trunc(V.x + r * std::cos(alpha * kDegree) + 0.5),
                   Trunc(V.y - r * std::sin(alpha * kDegree) + 0.5));
    const CPoint Q(Trunc(V.x + r * std::cos(beta * kDegree) + 0.5),
                   Trunc(V.y - r * std::sin(beta * kDegree) + 0.5));
    if (bShadowArms)
    {
        canvas.Line(CPoint(V.x + 1, V.y + 1), CPoint(A.x + 1, A.y + 1), shadow, 1);
        canvas.Line(CPoint(V.x + 1, V.y + 1), CPoint(B.x + 1, B.y + 1), shadow, 1);
    }
    // Up to a radius of 6 the arc is left out, and also when both ends fall on the same pixel,
    // where an arc has no direction.
    if (r > 6 && P != Q)
    {
        // The short way round the vertex between the two arms.
        const double a2 = 360 - (alpha < 0 ? alpha + 360 : alpha), b2 = 360 - (beta < 0 ? beta + 360 : beta);
        bool bCounterClockwise;
        // The angles are now counted clockwise from 0 to 360, and the difference decides the
        // direction. Arms at 30 and 100 degrees become 330 and 260; 330 - 260 = 70 is within half
        // a turn, so the arc runs counterclockwise from P to Q.
        if (a2 >= 0 && a2 <= 180)
            bCounterClockwise = !(b2 - a2 >= 0 && b2 - a2 <= 180);
        else
            bCounterClockwise = a2 - b2 >= 0 && a2 - b2 <= 180;
        DrawArcD2D(&canvas, shadow, P, Q, r, bCounterClockwise);
        DrawArcD2D(&canvas, color, P, Q, r, bCounterClockwise);
    }
}

void CDicomImageView::DrawAngles(ICanvas& canvas, int nFrame, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    if (!g_DisplaySwitches.bShowMeasurements || !pSeries || !pTile || !pFrame || !pFrame->GetImage()) return;
    const double F = GetMeasurementFontPixels(nTile);
    const CRect rcMeasure(0, 0, pTile->m_rcDest.Width(), pTile->m_rcDest.Height());
    for (CAnnotation* pAnno : GetTileAnnotations(nFrame, nTile, _MANNOTATION::ANGLE))
    {
        const GfxColor color = AnnotationColor(*pAnno), shadow = ShadowOf(color);
        const CPoint V = ToClient(nTile, pAnno->GetPoint(0)), A = ToClient(nTile, pAnno->GetPoint(1)),
                     B = ToClient(nTile, pAnno->GetPoint(2));
        // The arc and the shadows of the arms come first, so that the coloured arms and the dots
        // end up on top.
        DrawAngleArc(canvas, V, A, B, color, shadow, true);
        canvas.Line(V, A, color, 1);
        canvas.Line(V, B, color, 1);
        for (CPoint p : {V, A, B})
            LargeDot(canvas, p, color, shadow);
        // The value is written into the annotation's text by the core once its points are set.
        if (pAnno == m_pAnnotation && m_nClicks == 1) continue;
        const char* face = pAnno->GetFontName();
        const GfxFont font = ViewFont(CString(face && *face ? face : "Verdana").str(), F,
                                      pAnno->GetFontWeight() == 400 ? 400 : 700, pAnno->GetItalics());
        // The annotation's text holds only the number, so the degree sign is added for drawing and
        // is included in the measured size.
        const std::u16string text = AnnotationText(nTile, pAnno->GetText()).str() + u"\u00b0";
        // For an angle the offsets are the label's own position in image pixels, not a shift of
        // the points.
        const CPoint at = ToClient(nTile, CPoint(pAnno->GetOffsetX(), pAnno->GetOffsetY()));
        const CSize size = MeasureText(text, rcMeasure, font);
        // The shadow is the same text one pixel right and down, drawn before the coloured one.
        canvas.DrawText(text, CRect(at.x + 1, at.y + 1, at.x + size.cx + 1, at.y + size.cy + 1), GFX_NOPREFIX,
                        font, shadow, std::nullopt);
        canvas.DrawText(text, CRect(at.x, at.y, at.x + size.cx, at.y + size.cy), GFX_NOPREFIX, font, color,
                        std::nullopt);
    }
}

void CDicomImageView::DrawMeasurementLabel(ICanvas& canvas, int nTile, CPoint anchor,
                                           const std::u16string& text, const GfxFont& font, GfxColor color)
{
    // The tile is used without a test, so callers must make sure that it exists, as DrawCobbAngles
    // and DrawPolylines do.
    CTile* pTile = GetTileRecord(nTile);
    const CPoint at = ToClient(nTile, anchor);
    const CSize size =
        MeasureText(text, CRect(0, 0, pTile->m_rcDest.Width(), pTile->m_rcDest.Height()), font);
    canvas.DrawText(text, CRect(at.x + 1, at.y + 1, at.x + size.cx + 1, at.y + size.cy + 1), GFX_NOPREFIX,
                    font, ShadowOf(color), std::nullopt);
    canvas.DrawText(text, CRect(at.x, at.y, at.x + size.cx, at.y + size.cy), GFX_NOPREFIX, font, color,
                    std::nullopt);
}

void CDicomImageView::DrawCobbAngles(ICanvas& canvas, int nFrame, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    if (!g_DisplaySwitches.bShowMeasurements || !pSeries || !pTile || !pFrame) return;
    const GfxColor color = GfxColor::FromColorRef(g_DisplaySwitches.clrCobbAngle), shadow = ShadowOf(color);
    const GfxFont font = GetMeasurementOptionFont(GetMeasurementFontPixels(nTile));
    // Shared by the angle under construction and the stored ones, so both look the same.
    auto lines = [&](const CCobbAngle& cobb)
    {
        for (unsigned long k = 0; k < cobb.GetLineCount(); ++k)
            if (const CLine* pLine = cobb.GetLine(k))
            {
                const CPoint a = ToClient(nTile, pLine->GetFirstPoint()),
                             b = ToClient(nTile, pLine->GetLastPoint());
                canvas.Line(a, b, shadow, 1);
                canvas.Line(a, b, color, 1);
                LargeDot(canvas, a, color, shadow);
                LargeDot(canvas, b, color, shadow);
            }
    };
    // The construction lives in the view and not in a frame, so it is drawn only in the active
    // tile.
    if (m_bMeasureCobbAngle && nTile == GetActiveTile())
    {
        lines(m_clCobbAngle);
        double phi = 0;
        // While it is made the label shows the value as the core measured it, not folded.
        if (m_clCobbAngle.GetAngle(phi))
            DrawMeasurementLabel(canvas, nTile,
                                 CPoint(m_clCobbAngle.GetOffsetX(), m_clCobbAngle.GetOffsetY()), Degrees(phi),
                                 font, color);
    }
    for (long long i = 0; i < pFrame->GetCobbAngleCount(); ++i)
    {
        const CCobbAngle* pCobb = pFrame->GetCobbAngle(i);
        if (!pCobb) continue;
        lines(*pCobb);
        double phi = 0;
        // The guide and the arc need a second line. With one line, or without a value, only the
        // line itself is shown.
        if (!pCobb->GetAngle(phi) || pCobb->GetLineCount() < 2) continue;
        const double psi = phi > 90 ? 180 - phi : phi;
        const CLine* pLine1 = pCobb->GetLine(0);
        const CLine* pLine2 = pCobb->GetLine(1);
        const CPoint P1 = pLine1->GetFirstPoint(), P2 = pLine1->GetLastPoint();
        // K is the end of the first line where the shown angle opens, and M is its far end. For 60
        // degrees that is the first point; 120 is shown as 60 and moves the apex to the last
        // point.
        const CPoint K = phi > 90 ? P2 : P1, M = phi > 90 ? P1 : P2;
        const CPoint R1 = pLine2->GetFirstPoint(), R2 = pLine2->GetLastPoint();
        // A guide parallel to the second line from the apex of the first, halved when that line is long.
        const double L2 = std::hypot(R2.x - R1.x, R2.y - R1.y);
        // A second line from (0,0) to (90,0) is longer than 80, so the guide runs (45,0) from K; a
        // line of 60 is copied whole.
        const CPoint guide = L2 >= 80
                                 ? CPoint(Trunc((R2.x - R1.x) * 0.5 + 0.5), Trunc((R2.y - R1.y) * 0.5 + 0.5))
                                 : CPoint(R2.x - R1.x, R2.y - R1.y);
        CPoint T(K.x + guide.x, K.y + guide.y);
        // The guide may start near the edge, so its end is clipped in image pixels before the
        // conversion to client pixels.
        ClipToImage(nTile, K, &T);
        const CPoint Kc = ToClient(nTile, K), Mc = ToClient(nTile, M), Tc = ToClient(nTile, T);
        canvas.Line(Kc, Tc, shadow, 1);
        // The dash pattern is part of the canvas state, so the shadow is drawn solid before it is
        // set.
        canvas.SetDash(GfxDash{{12.0, 6.0}, 0});
        canvas.Line(Kc, Tc, color, 2);
        // Without this reset the lines drawn after the guide would be dashed too.
        canvas.SetDash(GfxDash{});
        LargeDot(canvas, Kc, color, shadow);
        // The guide has the direction of the second line, so the arc at K shows the angle even
        // where the two lines do not meet.
        DrawAngleArc(canvas, Kc, Mc, Tc, color, shadow, true);
        DrawMeasurementLabel(canvas, nTile, CPoint(pCobb->GetOffsetX(), pCobb->GetOffsetY()), Degrees(psi),
                             font, color);
    }
}

void CDicomImageView::DrawPolylines(ICanvas& canvas, int nFrame, int nTile)
{
    CTile* pTile = GetTileRecord(nTile);
    CDicomSeries* pSeries = GetTileSeries(nTile);
    CDicomFrame* pFrame =
        pSeries && nFrame >= 0 ? pSeries->GetFrame(static_cast<unsigned long>(nFrame)) : nullptr;
    if (!g_DisplaySwitches.bShowMeasurements || !pSeries || !pTile || !pFrame) return;
    const GfxColor color = GfxColor::FromColorRef(g_DisplaySwitches.clrPolyline), shadow = ShadowOf(color);
    const GfxFont font = GetMeasurementOptionFont(GetMeasurementFontPixels(nTile));
    // Used for the polyline under construction and for the stored ones. The length is calculated
    // again at each drawing, so the label follows the points.
    auto draw = [&](CPolyline& poly)
    {
        const unsigned long n = poly.GetLineCount();
        for (unsigned long k = 0; k < n; ++k)
            if (const CLine* pLine = poly.GetLine(k))
            {
                const CPoint a = ToClient(nTile, pLine->GetFirstPoint()),
                             b = ToClient(nTile, pLine->GetLastPoint());
                canvas.Line(a, b, shadow, 1);
                canvas.Line(a, b, color, 1);
                // Only the two outer ends get a dot; the points between the segments stay plain. A
                // polyline of one segment gets both dots from the same pass.
                if (k == 0) LargeDot(canvas, a, color, shadow);
                if (k + 1 == n) LargeDot(canvas, b, color, shadow);
            }
        const CString text(pSeries->CalculatePolylineLength(nFrame, &poly));
        DrawMeasurementLabel(canvas, nTile, CPoint(poly.GetOffsetX(), poly.GetOffsetY()), text.str(), font,
                             color);
    };
    // The polyline being made is drawn first, so stored ones lie above it where they cross.
    if (m_bPolyline && nTile == GetActiveTile()) draw(m_clPolyline);
    for (long long i = 0; i < pFrame->GetPolylineCount(); ++i)
        if (CPolyline* pPoly = pFrame->GetPolyline(i)) draw(*pPoly);
}
