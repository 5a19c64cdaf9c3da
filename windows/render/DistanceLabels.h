// The label texts of a distance measurement, shared by the frames view and the burnt bitmaps: the length
// in the series' unit, or along each axis of an ultrasound region whose axes have different units; and
// where the line and its labels go.
#pragma once

#include "CRect.h"

#include <array>
#include <string>
#include <utility>

class CAnnotation;
class CDicomSeries;

// p0 and p1 are the distance's ends in stored pixels of frame nFrame. label2 is set only for an
// ultrasound region whose axes differ (label1 then the horizontal part, or the vertical one alone).
// The screen puts a space between number and unit (" 12.50 mm "), bitmaps do not (" 12.50mm ").
void GetDistanceLabels(CDicomSeries& series, int nFrame, const CAnnotation& annotation, CPoint p0, CPoint p1,
                       bool bUnitApart, std::u16string& label1, std::u16string& label2);

// Where a distance line between the shown points a and b and its labels go. The labels read left to
// right, so the line runs from start to end with theta (degrees, -90 to 90) its angle. One label stands
// in a gap of the line when the line is more than 4 pixels longer than the label's room, else beside
// the line; two labels stand centred, the first 2 pixels below the line and the second `rise` pixels
// above it.
struct DistanceLabelPlaces
{
    CPoint start, end;
    double theta = 0;
    // The line is drawn as its first `pieces` segments: one, or two around the gap.
    std::array<std::pair<CPoint, CPoint>, 2> segments;
    int pieces = 1;
    // The labels' origins, about which they turn with the line.
    CPoint first, second;
};

// first and second are the labels' sizes (second empty for one label); room is the wider label's width
// plus margin.
DistanceLabelPlaces PlaceDistanceLabels(CPoint a, CPoint b, CSize first, CSize second, bool twoLabels,
                                        int margin, int rise);
