// What the user sees drawn over a frame made lasting: the annotated picture copied to the pasteboard,
// the annotations burnt into the frame's pixels, or turned into a one-bit overlay plane (group 6000) of
// the frame's file. Burn-in and overlays work on the active frame or on the frame range, and record one
// undo step on every frame of the series.
#pragma once

#include <cstdint>
#include <vector>

class CDicomFile;
class DICOMSeries;
class MCImage;
class PixelShape;

class AnnotatedImages
{
  public:
    // The active frame's picture with the chosen annotations on the general pasteboard, after the
    // annotation panel. False (pasteboard unchanged) after Cancel or without a series or picture.
    static bool copyAnnotatedImage(DICOMSeries* series);
    // The annotation panel, then the chosen annotations burnt into the frames' images.
    static void writeAnnotationsOnImage(DICOMSeries* series);
    // The annotation panel, then the chosen annotations as the overlay plane of the frames' files.
    static void createOverlayLayerFromAnnotations(DICOMSeries* series);

    // The plane of a 24-bit annotation picture for a file of rows x columns stored pixels: a stored pixel
    // is set when the shown pixel it becomes (by the file's pixel shape) is at least a third as bright as
    // the brightest; bits row after row from the top, least significant bit first, padded with zeros to
    // an even length. Empty when nothing is drawn (the picture is black) or the sizes disagree.
    static std::vector<uint8_t> overlayPlane(const MCImage& picture, int rows, int columns, const PixelShape& shape);

  private:
    static void annotateFrames(DICOMSeries* series, bool overlay);
};
