/*
 * Turns a measured pair of stored points into the text or texts shown with the line. The series'
 * unit and the ultrasound flag choose between a region's own units, millimetres, centimetres and
 * plain pixels, and pixels also serve when no spacing is known. A missing series, or a missing
 * file in the ultrasound region case, leaves both texts empty.
 */
#include "DistanceLabels.h"

#include "CAnnotation.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CUSRegion.h"

#include <cmath>
#include <cstdlib>

DistanceLabels DistanceLabels::Of(CDicomSeries* series, unsigned long frame, const CAnnotation& a,
                                  const CPoint& i0, const CPoint& i1)
{
    DistanceLabels out;
    if (!series) return out;
    // Spacing, units and region are the frame's own file's.
    CDicomFile* file = series->GetDicomFileFromFrame(frame);
    double sa = 1, sb = 1;
    int unit = int(series->GetUnit());
    const bool ultrasound = series->IsUSModality();
    if (!ultrasound && !series->GetPixelSpacing(frame, sa, sb)) unit = 0;
    const auto L = [&](double a1, double b1) { return CAnnotation::CalculateDistance(i0.x, i0.y, i1.x, i1.y, a1, b1); };
    if (ultrasound && unit == 3)
    {
        // Region numbers count from 1: 1 means index 0, and 0 means no region.
        CUSRegion* region =
            file && a.GetUSRegion() > 0 ? file->GetUSRegion((unsigned long)(a.GetUSRegion() - 1)) : nullptr;
        if (!file) return out;
        if (!region)
        {
            out.first = QString::asprintf(" %.2fpx ", L(1, 1));
            return out;
        }
        sa = region->GetPhysicalDeltaX() != 0 ? region->GetPhysicalDeltaX() : 1;
        sb = region->GetPhysicalDeltaY() != 0 ? region->GetPhysicalDeltaY() : 1;
        const auto name = [](unsigned units) { return QString::fromLatin1(units < 13 ? CUSRegion::Units[units] : "?"); };
        if (region->GetUnitsX() == region->GetUnitsY())
            out.first = QString::asprintf(" %.4f", L(sa, sb)) + name(region->GetUnitsX()) + u' ';
        else
        {
            // With x from 10 to 30 and sa = 0.05 the value is 20 * 0.05 = 1.0000.
            if (i0.x != i1.x)
                out.first = QString::asprintf(" %.4f", std::abs(i1.x - i0.x) * sa) + name(region->GetUnitsX()) + u' ';
            if (i0.y != i1.y)
                out.second = QString::asprintf(" %.4f", std::abs(i1.y - i0.y) * sb) + name(region->GetUnitsY()) + u' ';
            // A vertical line has only a Y part; it moves to first, because callers take an empty
            // second as a single text.
            if (out.first.isEmpty()) std::swap(out.first, out.second);
        }
    }
    else if (unit == 1)
        out.first = QString::asprintf(" %.2fmm ", L(sa, sb));
    else if (unit == 2)
        out.first = QString::asprintf(" %.2fcm ", L(sa, sb) / 10);
    else
        out.first = QString::asprintf(" %dpx ", int(std::trunc(L(1, 1) + 0.5)));
    return out;
}
