// Platform pictures of frames: the bridge through which the core's frames get, cache and discard their
// pictures, and class methods that make pictures of a series' frame, a file's frame or a bare image.
#pragma once

class CDicomFile;
class CDicomFrame;
class CDicomSeries;
class MCImage;
class NSImage;

class DicomImage
{
  public:
    // Hands the core the functions below in place of its defaults (the programs do it at launch).
    static void installImageBridge();

    // The frame rendered with its window, palette, MONOCHROME1 or VOI LUT and overlays, as a new
    // picture the caller owns; null without file or image, or when it cannot be made.
    static NSImage* fillUIImage(CDicomFile* file, MCImage* image, unsigned long frameIndex, bool viewOverlays,
                                int overlayColor, bool fileIsMonochrome1, bool useVOILUT, int voiLUTIndex);
    // Black in the frame's size with only the overlays.
    static NSImage* createEmptyUIImage(CDicomFile* file, MCImage* image, unsigned long frameIndex,
                                       bool viewOverlays, int overlayColor);
    static void discardUIImage(void*& image);

    // Without overlays or VOI LUT; null for null arguments or when no picture can be made.
    static NSImage* getImage(MCImage* image);
    static NSImage* getImage_ofFile(unsigned frame, CDicomFile* file);
    static NSImage* getImage_ofSeries(unsigned index, CDicomSeries* series);
    static NSImage* getImage_ofFrame(unsigned ignored, CDicomFrame* frame);
    static void peekEvent();
};
