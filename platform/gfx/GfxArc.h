// One arc segment from a start to an end point on a circle of a given radius, as the views ask for
// arcs, and its centre form for surfaces that draw arcs by centre and angles.
#pragma once

#include "GfxTypes.h"

struct GfxArc
{
    GfxPointF start;
    GfxPointF end;
    double radius = 0;
    // Direction as seen on the screen (y down).
    bool clockwise = true;
    // Of the two arcs through both points the one of at most 180 degrees.
    bool smallArc = true;

    bool operator==(const GfxArc&) const = default;

    struct CentreForm
    {
        GfxPointF centre;
        double radius = 0;
        double startAngle = 0; // radians, screen orientation: atan2(dy, dx) with y down
        double sweep = 0;      // radians; positive runs clockwise on the screen
    };

    // False when there is nothing to draw (both points equal). A radius too small to reach from one
    // point to the other grows to half their distance, so the arc is then a half circle.
    bool ToCentreForm(CentreForm& out) const;
};
