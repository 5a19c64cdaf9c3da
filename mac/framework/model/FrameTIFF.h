// Frames rendered for display: window/level, palette, MONOCHROME1 or VOI LUT and the file's overlays
// into the uncompressed RGB TIFF that the platform image wraps.
#pragma once

class CDicomFile;
class MCImage;

// The frame of the file as a TIFF in a new malloc'ed buffer (the caller frees it). False with buffer and
// size untouched for a null file or image; false with a null buffer and size 0 when the picture cannot
// be made. frameIndex counts the frames of the file from 0; overlayColor is red in bits 0-7, green 8-15,
// blue 16-23.
bool GetTIFFImage(CDicomFile* file, MCImage* image, unsigned long frameIndex, bool viewOverlays,
                  int overlayColor, bool fileIsMonochrome1, bool useVOILUT, int voiLUTIndex,
                  unsigned char*& buffer, unsigned long& size);

// The same frame size in black with only the overlays drawn.
bool CreateEmptyTIFFImage(CDicomFile* file, MCImage* image, unsigned long frameIndex, bool viewOverlays,
                          int overlayColor, unsigned char*& buffer, unsigned long& size);
