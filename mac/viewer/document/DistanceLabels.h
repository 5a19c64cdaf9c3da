// The value texts of a distance measurement, shared by the frames view and the pictures burnt in for
// export so that both show the same numbers: measured on the stored points with the frame's own
// spacing, unit and ultrasound region.
#pragma once

#include "CRect.h"
#include "MacTypes.h"

class CAnnotation;
class CDicomSeries;

struct DistanceLabels
{
    // Two texts only for an ultrasound region whose X and Y units differ; second is then the Y part.
    NSString first;
    NSString second;

    // p0 and p1: the measured points in stored pixels (offset included), in drawing order.
    static DistanceLabels Of(CDicomSeries* series, unsigned long frame, const CAnnotation& annotation,
                             const CPoint& p0, const CPoint& p1);
};
