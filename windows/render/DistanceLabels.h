// The label texts of a distance measurement, shared by the frames view and the burnt bitmaps: the length
// in the series' unit, or along each axis of an ultrasound region whose axes have different units.
#pragma once

#include "CRect.h"

#include <string>

class CAnnotation;
class CDicomSeries;

// p0 and p1 are the distance's ends in stored pixels of frame nFrame. label2 is set only for an
// ultrasound region whose axes differ (label1 then the horizontal part, or the vertical one alone).
// The screen puts a space between number and unit (" 12.50 mm "), bitmaps do not (" 12.50mm ").
void GetDistanceLabels(CDicomSeries& series, int nFrame, const CAnnotation& annotation, CPoint p0, CPoint p1,
                       bool bUnitApart, std::u16string& label1, std::u16string& label2);
