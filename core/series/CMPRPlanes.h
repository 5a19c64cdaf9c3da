// Where the three planes of a multiplanar view cross: the source slice, the coronal row and the
// sagittal column, in the shown pixels of the source image and of its two reconstructions, and which
// frames a drag of the crossing selects. The reconstructions were cut from the shown images, so every
// coordinate here is a shown pixel; the views map them to the screen.
#pragma once

#include <cstdint>

class CDicomSeries;

class CMPRPlanes
{
  public:
    enum Plane
    {
        PLANE_SOURCE = 0,
        PLANE_CORONAL = 1,
        PLANE_SAGITTAL = 2,
    };

    // Image sizes of the source, coronal and sagittal tiles (shown pixels).
    uint64_t nSourceWidth = 0, nSourceHeight = 0;
    uint64_t nCoronalWidth = 0, nCoronalHeight = 0;
    uint64_t nSagittalWidth = 0, nSagittalHeight = 0;
    // The source volume: start and end frame, frame count, and the source's active frame.
    uint64_t nStart = 0, nEnd = 0, nFrames = 0, nSourceFrame = 0;
    // The coronal series' active frame (a source row) and the sagittal one's (a source column).
    uint64_t nCoronal = 0, nSagittal = 0;
    bool bXZRotated = false, bYZRotated = false;
    bool bXZInverted = false, bYZInverted = false;

    // The planes of the series and its two reconstructions; false when either is missing, an image is
    // missing or empty, or the active frame lies outside the current volume.
    bool Read(CDicomSeries& source);

    // The source slice counted along the reconstruction of the plane (the coronal plane follows the XZ
    // build's direction, the sagittal plane the YZ one's).
    uint64_t Slice(Plane plane) const;
    // The crossing in the plane's image; false for a plane that has no crossing.
    bool Crossing(Plane plane, int64_t& x, int64_t& y) const;

    // What a drag of the crossing to the shown pixel (x, y) of the plane's image selects; -1 leaves a
    // series where it is. A reconstruction of one pixel across, or a volume of one frame, puts every
    // point on the first slice rather than dividing by zero.
    struct Move
    {
        int64_t nCoronal = -1, nSagittal = -1, nSource = -1;
    };
    Move MoveTo(Plane plane, double x, double y) const;
};
