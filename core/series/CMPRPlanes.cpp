/*
 * Converts between the active frames of a series and its two reconstructions and the pixel where
 * their planes cross. Read takes a snapshot of sizes, frames and build directions; Crossing then
 * turns frames into a pixel, and MoveTo turns a pixel back into frames. Both work on the snapshot
 * alone, so Read must run again after the series changes.
 */
#include "CMPRPlanes.h"

#include "CDicomSeries.h"
#include "MCImage.h"

#include <cmath>

namespace
{
// Empty images are refused here because Crossing subtracts 1 from these unsigned sizes, and a size
// of 0 would wrap to a huge number.
bool ImageSize(CDicomSeries* series, uint64_t& width, uint64_t& height)
{
    MCImage* image = series ? series->GetImage() : nullptr;
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return false;
    width = image->GetWidth();
    height = image->GetHeight();
    return true;
}

// a * b / c in unsigned arithmetic, the division last; 0 when c is 0 (a one-pixel image or a one-frame
// volume has a single position: its first).
uint64_t MulDiv(uint64_t a, uint64_t b, uint64_t c)
{
    return c == 0 ? 0 : a * b / c;
}

// The fraction num / den of the span, truncated; 0 for a span of one position.
double Share(double num, double den, double span)
{
    return den <= 0 ? 0 : span * num / den;
}

// Truncates to a whole number, so 2.9 gives 2. Negative, infinite and NaN values become -1, the
// mark that leaves a series where it is.
int64_t Whole(double v)
{
    return v < 0 || !std::isfinite(v) ? -1 : int64_t(v);
}
} // namespace

// Members are filled in as the checks go on, so after a false return they may mix old and new
// values and should not be used.
bool CMPRPlanes::Read(CDicomSeries& source)
{
    CDicomSeries* xz = source.GetXZSeries();
    CDicomSeries* yz = source.GetYZSeries();
    if (!xz || !yz) return false;
    if (!ImageSize(&source, nSourceWidth, nSourceHeight) || !ImageSize(xz, nCoronalWidth, nCoronalHeight) ||
        !ImageSize(yz, nSagittalWidth, nSagittalHeight))
        return false;
    if (source.GetVolumeCount() == 0) return false;
    nStart = source.GetVolumeStartFrame();
    nEnd = source.GetVolumeEndFrame();
    nFrames = source.GetVolumeFrameCount();
    const int f = source.GetActiveFrame();
    const int cor = xz->GetActiveFrame(), sag = yz->GetActiveFrame();
    if (f < 0 || cor < 0 || sag < 0 || nFrames == 0) return false;
    nSourceFrame = uint64_t(f);
    // The start is compared first, since the unsigned subtraction would wrap for a frame before
    // it.
    if (nSourceFrame < nStart || nSourceFrame - nStart >= nFrames) return false;
    nCoronal = uint64_t(cor);
    nSagittal = uint64_t(sag);
    bXZRotated = source.IsXZRotated();
    bYZRotated = source.IsYZRotated();
    bXZInverted = source.IsXZInverted();
    bYZInverted = source.IsYZInverted();
    return true;
}

// The active frame must lie inside the volume. With a start of 10, 5 frames and frame 11 the slice
// is 1, or 3 when the build is inverted.
uint64_t CMPRPlanes::Slice(Plane plane) const
{
    const uint64_t z = nSourceFrame - nStart;
    const bool inverted = plane == PLANE_SAGITTAL ? bYZInverted : bXZInverted;
    return inverted ? nFrames - 1 - z : z;
}

bool CMPRPlanes::Crossing(Plane plane, int64_t& x, int64_t& y) const
{
    if (nFrames == 0 || nSourceFrame < nStart || nSourceFrame - nStart >= nFrames) return false;
    const uint64_t last = nFrames - 1;
    uint64_t cx = 0, cy = 0;
    switch (plane)
    {
    case PLANE_SOURCE:
        cx = nSagittal;
        cy = nCoronal;
        break;
    case PLANE_CORONAL:
    {
        const uint64_t z = Slice(plane);
        if (bXZRotated)
        {
            // A rotated coronal image has its slices along x, the first one at the right edge.
            // With 5 frames, a width of 9 and slice 1 this gives 3 * 8 / 4 = 6.
            cx = MulDiv(last - z, nCoronalWidth - 1, last);
            cy = nSagittal;
        }
        else
        {
            cx = nSagittal;
            cy = MulDiv(z, nCoronalHeight - 1, last);
        }
        break;
    }
    case PLANE_SAGITTAL:
    {
        const uint64_t z = Slice(plane);
        if (bYZRotated)
        {
            cx = nCoronal;
            cy = MulDiv(z, nSagittalHeight - 1, last);
        }
        else
        {
            cx = MulDiv(last - z, nSagittalWidth - 1, last);
            cy = nCoronal;
        }
        break;
    }
    default:
        return false;
    }
    // Positions beyond the 32-bit range are refused before x and y are written, so both keep their
    // old values on every false return.
    if (cx > uint64_t(INT32_MAX) || cy > uint64_t(INT32_MAX)) return false;
    x = int64_t(cx);
    y = int64_t(cy);
    return true;
}

// The inverse of Crossing. In the same example, x = 6 in a rotated coronal image of width 9 gives
// 4 * 2 / 8 = 1, one frame after the start. There is no upper limit here: a point outside the
// image can give a number outside the series.
CMPRPlanes::Move CMPRPlanes::MoveTo(Plane plane, double x, double y) const
{
    Move move;
    const double span = nFrames == 0 ? 0 : double(nFrames - 1);
    // The slice along the reconstruction back to a source frame, flipped for an inverted build.
    auto source = [&](double along, bool inverted)
    {
        const int64_t k = Whole(double(nStart) + along);
        if (k < 0 || !inverted) return k;
        // Mirrors the frame within the volume: between 10 and 14, frame 11 becomes 13.
        const int64_t flipped = int64_t(nStart) + int64_t(nEnd) - k;
        return flipped < 0 ? -1 : flipped;
    };
    switch (plane)
    {
    case PLANE_SOURCE:
        move.nCoronal = Whole(y);
        move.nSagittal = Whole(x);
        break;
    case PLANE_CORONAL:
        if (bXZRotated)
        {
            move.nSagittal = Whole(y);
            move.nSource = source(Share(double(nCoronalWidth) - 1 - x, double(nCoronalWidth) - 1, span), bXZInverted);
        }
        else
        {
            move.nSagittal = Whole(x);
            move.nSource = source(Share(y, double(nCoronalHeight) - 1, span), bXZInverted);
        }
        break;
    case PLANE_SAGITTAL:
        if (bYZRotated)
        {
            move.nCoronal = Whole(x);
            move.nSource = source(Share(y, double(nSagittalHeight) - 1, span), bYZInverted);
        }
        else
        {
            move.nCoronal = Whole(y);
            move.nSource = source(Share(double(nSagittalWidth) - 1 - x, double(nSagittalWidth) - 1, span), bYZInverted);
        }
        break;
    }
    return move;
}
