// Where the plane of one image (the reference) cuts another image (the target), in the target's pixels:
// the localizer and cross-reference lines both viewers draw.
#pragma once

#include "CRect.h"
#include "CStringA.h"

class CDicomHeader;

class CPlaneGeometry
{
  public:
    // What the reference rectangle does to the target plane.
    enum Result
    {
        RESULT_APART = 0,    // wholly on one side
        RESULT_TOUCHES = 1,  // one point in the plane
        RESULT_CROSSES = 2,  // a segment in the plane: the only case with a line
        RESULT_COPLANAR = 3, // all corners in the plane (or no target normal)
    };

    // One image in patient coordinates (millimetres), as read from its texts; a new plane is all zero.
    struct Plane
    {
        float position[3] = {0, 0, 0};
        float rowDirection[3] = {0, 0, 0};    // towards increasing column index
        float columnDirection[3] = {0, 0, 0}; // towards increasing row index
        float columnSpacing = 0;              // between centres of adjacent columns
        float rowSpacing = 0;                 // between centres of adjacent rows
        int rows = 0;
        int columns = 0;
    };

    CPlaneGeometry() = default;

    // Image Position (Patient), Image Orientation (Patient) and Pixel Spacing texts and the stored
    // Rows and Columns of the target and of the reference image. A plane whose texts are empty or
    // whose size is zero stays as it was; malformed texts leave it partly set. Always true.
    bool SetPlanes(const CStringA& targetPosition, const CStringA& targetOrientation,
                   const CStringA& targetSpacing, int nTargetRows, int nTargetColumns,
                   const CStringA& referencePosition, const CStringA& referenceOrientation,
                   const CStringA& referenceSpacing, int nReferenceRows, int nReferenceColumns);

    // The same from two data sets: their Image Position (Patient), Image Orientation (Patient) and Pixel
    // Spacing as ISO_IR 100 text, trimmed, and their Rows and Columns. A frame of -1 reads the top-level
    // elements only; another frame also looks into the functional groups. False, with nothing set,
    // when an element is missing from either.
    bool SetPlanes(const CDicomHeader& target, long nTargetFrame, const CDicomHeader& reference,
                   long nReferenceFrame);
    static bool ReadPlaneTexts(const CDicomHeader& header, long nFrame, CStringA& position,
                               CStringA& orientation, CStringA& spacing);

    // The intersection, with the segment's ends in target stored-pixel coordinates (x column, y row,
    // pixel (0, 0) at the centre of the first pixel), unrounded and unclipped; the ends are written for
    // RESULT_CROSSES only. A plane without a positive spacing or size is treated as absent (apart).
    Result Intersect(double& x1, double& y1, double& x2, double& y2) const;

    // The segment's ends rounded to whole target pixels (halves away from zero). False, with the
    // out-parameters untouched, when the planes do not cross along a segment or an end is not a finite
    // value inside the int range.
    bool GetLocalizerLine(int& x1, int& y1, int& x2, int& y2) const;
    // The four-point form the views draw as a quadrilateral: P3 repeats P1 and P4 repeats P2.
    bool GetLocalizerLine(CPoint& p1, CPoint& p2, CPoint& p3, CPoint& p4) const;
    // The same ends unrounded, given exactly when the forms above give a line: for views that map them
    // further before rounding.
    bool GetLocalizerEnds(double& x1, double& y1, double& x2, double& y2) const;

    const Plane& GetTarget() const { return m_target; }
    const Plane& GetReference() const { return m_reference; }

  private:
    static void SetPlane(Plane& plane, const CStringA& position, const CStringA& orientation,
                         const CStringA& spacing, int nRows, int nColumns);

    Plane m_target;
    Plane m_reference;
};
