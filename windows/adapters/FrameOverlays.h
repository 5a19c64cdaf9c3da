// The graphic overlay planes of a frame burnt into its cached display bitmap, where the frames view asks
// for them (the "Show Overlays" switch, in the option colour).
#pragma once

#include "WinTypes.h"

class CDicomFrame;

// Burns the overlays of groups 60xx whose type is "G" (with their own one-bit data) that cover frame
// nFrameInFile into the frame's cached display bitmap in the colour (red in bits 0-7), through the file's
// pixel shape; nothing without a cached bitmap. Returns the number of planes burnt in.
int DrawOverlays(CDicomFrame& frame, int nFrameInFile, COLORREF clrOverlay);
