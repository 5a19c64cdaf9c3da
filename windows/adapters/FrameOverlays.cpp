#include "FrameOverlays.h"

#include "CDicomFrame.h"

int DrawOverlays(CDicomFrame& frame, int, COLORREF)
{
    // The planes themselves are read and drawn by the overlay unit; until it exists no plane is burnt.
    if (!frame.GetCachedUIImage()) return 0;
    return 0;
}
