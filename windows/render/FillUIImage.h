// Turns the decoded image of a frame into the 24-bit bitmap the viewer shows, prints and exports: the
// window (or the file's VOI LUT), MONOCHROME1 inversion, the display colour map, palette colour and RGB.
#pragma once

#include "GfxBitmap.h"

#include <memory>

class CDicomHeader;
class MCImage;

// A new Bgr24 bitmap of the image's size, or null without an image, without memory, or for a grey image
// whose header range is empty (maximum below minimum). pFile may be null: then no VOI LUT, padding
// value or photometric test applies. bInvert is the frame's MONOCHROME1 flag; bApplyVOILUT and nVOILUT
// choose whether and which item of the file's VOI LUT Sequence maps 16- and 32-bit grey values.
std::unique_ptr<GfxBitmap> FillUIImage(CDicomHeader* pFile, MCImage* pImage, bool bInvert, bool bApplyVOILUT,
                                       int nVOILUT);
