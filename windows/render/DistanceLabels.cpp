/*
 * Builds the text of a distance measurement and works out where its line and labels go. The text
 * comes from the stored pixel difference, scaled by an ultrasound region's deltas or by the pixel
 * spacing, with plain pixels as the fallback. Placement works separately on shown points and label
 * sizes, so the texts must be made and measured first.
 */
#include "DistanceLabels.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CUSRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{
constexpr double kRadian = 0.017453277777777776;

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

std::u16string Format(const char* format, double value, const char* unit = nullptr)
{
    char buffer[128];
    if (unit)
        std::snprintf(buffer, sizeof buffer, format, value, unit);
    else
        std::snprintf(buffer, sizeof buffer, format, value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}
} // namespace

void GetDistanceLabels(CDicomSeries& series, int nFrame, const CAnnotation& annotation, CPoint p0, CPoint p1,
                       bool bUnitApart, std::u16string& label1, std::u16string& label2)
{
    // Cleared up front, because the early returns below leave one or both labels unset.
    label1.clear();
    label2.clear();
    // Differences of stored pixels, which the file's spacings measure.
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    int u = series.GetUnit();
    double sx = 1, sy = 1;
    const bool bUS = series.IsUSModality();
    // Without a spacing the length falls back to pixels, except for ultrasound, whose regions
    // bring their own scale.
    if (!series.GetPixelSpacing(static_cast<unsigned long>(std::max(nFrame, 0)), sx, sy) && !bUS) u = 0;
    if (sx == 0) sx = 1;
    if (sy == 0) sy = 1;
    if (bUS && u == 3)
    {
        CDicomFrame* pCurrent = series.GetFrame();
        CDicomFile* pFile =
            pCurrent && pCurrent->GetDicomFile() ? pCurrent->GetDicomFile() : series.GetDicomFile(0ul);
        if (!pFile) return;
        // Region numbers count from 1; 0 means no region, and the length is then given in pixels.
        const uint64_t nRegion = annotation.GetUSRegion();
        const CUSRegion* pRegion =
            nRegion > 0 ? pFile->GetUSRegion(static_cast<unsigned long>(nRegion - 1)) : nullptr;
        if (!pRegion)
        {
            label1 = Format(" %.2fpx ", std::sqrt(dx * dx + dy * dy));
            return;
        }
        auto unitName = [](unsigned short code)
        { return code < std::size(CUSRegion::Units) ? CUSRegion::Units[code] : ""; };
        const char* format = bUnitApart ? " %.4f %s " : " %.4f%s ";
        const double ddx = pRegion->GetPhysicalDeltaX() == 0 ? 1.0 : pRegion->GetPhysicalDeltaX();
        const double ddy = pRegion->GetPhysicalDeltaY() == 0 ? 1.0 : pRegion->GetPhysicalDeltaY();
        // Equal units combine into one length: 30 by 40 pixels at 0.01 per pixel gives sqrt(0.09 +
        // 0.16) = 0.5.
        if (pRegion->GetUnitsX() == pRegion->GetUnitsY())
        {
            label1 = Format(format, std::sqrt(dx * ddx * dx * ddx + dy * ddy * dy * ddy),
                            unitName(pRegion->GetUnitsX()));
            return;
        }
        std::u16string h, v;
        // Lengths in different units cannot be combined, so each axis gets its own label and an
        // axis without extent gets none.
        if (dx != 0) h = Format(format, std::fabs(dx) * ddx, unitName(pRegion->GetUnitsX()));
        if (dy != 0) v = Format(format, std::fabs(dy) * ddy, unitName(pRegion->GetUnitsY()));
        if (!h.empty())
            label1 = h, label2 = v;
        else
            label1 = v;
        return;
    }
    // In millimetres; unit 2 divides it by 10 for centimetres.
    const double d = std::sqrt(dx * sx * dx * sx + dy * sy * dy * sy);
    if (u == 2)
        label1 = Format(bUnitApart ? " %.2f cm " : " %.2fcm ", d / 10);
    else if (u == 1)
        label1 = Format(bUnitApart ? " %.2f mm " : " %.2fmm ", d);
    else
        label1 =
            Format(bUnitApart ? " %.0f px " : " %.0fpx ", std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5));
}

DistanceLabelPlaces PlaceDistanceLabels(CPoint a, CPoint b, CSize first, CSize second, bool twoLabels,
                                        int margin, int rise)
{
    DistanceLabelPlaces at;
    at.start = a;
    at.end = b;
    at.theta = CAnnotation::CalculateAngle(a, b);
    // Beyond a quarter turn the text would stand upside down, so the ends are swapped and the
    // angle taken the other way.
    if (at.theta < -90 || at.theta > 90)
    {
        at.theta = CAnnotation::CalculateAngle(b, a);
        std::swap(at.start, at.end);
    }
    const CPoint S = at.start, E = at.end;
    const double L = CAnnotation::CalculateDistance(S, E);
    const double cs = std::cos(at.theta * kRadian), sn = std::sin(at.theta * kRadian);
    const int room = std::max(first.cx, second.cx) + margin, height = std::max(first.cy, second.cy);
    at.segments[0] = {S, E};
    if (twoLabels)
    {
        const double q1 = (L - first.cx) * 0.5, q2 = (L - second.cx) * 0.5;
        // Half the spare length centres the label; it turns negative for a label wider than the
        // line, which then overhangs both ends equally.
        at.first = CPoint(Trunc(cs * q1 + S.x + 0.5) + Trunc(2 * sn + 0.5),
                          Trunc(2 * cs + 0.5) + Trunc(S.y - sn * q1 + 0.5));
        at.second = CPoint(Trunc(cs * q2 + S.x + 0.5) - Trunc(sn * rise + 0.5),
                           Trunc(S.y - sn * q2 + 0.5) - Trunc(cs * rise + 0.5));
        return at;
    }
    // More than 4 spare pixels leave each piece a k of at least 2. With L = 100 and room = 40, k
    // is 30 and the gap runs from 30 to 70.
    if (L > room + 4)
    {
        const int k = Trunc((L - room) * 0.5);
        const CPoint P1(Trunc(S.x + k * cs + 0.5), Trunc(S.y - k * sn + 0.5));
        const CPoint P2(Trunc(E.x - k * cs + 0.5), Trunc(E.y + k * sn + 0.5));
        at.segments = {std::pair{S, P1}, std::pair{P2, E}};
        at.pieces = 2;
        // Moves the origin back by half the text height, at right angles to the line, so that the
        // line's axis runs through the middle of the label.
        at.first = CPoint(P1.x - Trunc(sn * height / 2 + 0.5), P1.y - Trunc(cs * height / 2 + 0.5));
        return at;
    }
    const double q = (L - room) * 0.5;
    // Here the half height is added instead, which puts the label below a horizontal line that
    // stays in one piece.
    at.first = CPoint(Trunc(cs * q + S.x + 0.5) + Trunc(sn * height / 2 + 0.5),
                      Trunc(S.y - sn * q + 0.5) + Trunc(cs * height / 2 + 0.5));
    return at;
}
