// The Image menu's Save As commands on the active frame of a series: a one-frame DICOM file, a picture
// with the chosen annotations burnt in, a 16-bit TIFF of the stored values with their window and
// rescale, and a zip archive holding a one-frame file. A write that fails is reported, never passed over
// in silence.
#pragma once

#include "MacTypes.h"

#include <QByteArray>
#include <functional>

class CDicomSeries;
class DICOMSeries;
class NSImage;

class ImageSaving
{
  public:
    // The name Save As DICOM proposes: "Untitled.dcm" without a name, "copy of <name>.dcm" for a file of
    // one frame, "<name>_frame_<active frame + 1>.dcm" for a frame of a multi-frame file. <name> keeps
    // an extension of digits only (files named by their UIDs).
    static NSString proposedDICOMName(CDicomSeries* series);

    // The active frame as a one-frame file at the path: the header of its file, Number of Frames 1,
    // Instance Number active frame + 1, a new SOP Instance UID and the frame's current image. An
    // existing file is replaced only by a complete new one. False when nothing was written; problem then
    // gets the writer's reason when it has one (a large value whose file changed since it was opened).
    static bool writeActiveFrame(CDicomSeries* series, const NSString& path, NSString* problem = nullptr);

    // Save As DICOM: the save panel in the file's folder, then the write; a failed write is told.
    static void saveAsDICOM(CDicomSeries* series);
    // Save As Image: the annotation panel, the save panel ("jpg", "png", "tif", "bmp"), then the active
    // frame's picture with the chosen burn-in in the format the path's extension names.
    static void saveAsImage(DICOMSeries* series);
    // The picture's bytes at the path in the format of its extension (jpg, jpeg, jpe, png, tif, tiff,
    // bmp; any case). False, nothing written, for another extension or a failed write.
    static bool writePicture(const NSImage& picture, const NSString& path);
    // The picture coded in the format of the path's extension, JPEG at the quality (0 to 1); empty for
    // another extension or when it cannot be coded.
    static QByteArray pictureBytes(const NSImage& picture, const NSString& path, double quality = 1.0);

    // Save As TIFF16: the active frame's stored values made unsigned (padding pixels to the file's
    // minimum, else a negative minimum m raised to 0), with the header's window and the rescale slope s
    // and intercept b + s*m, so that reading the TIFF back gives the frame's own values.
    static void saveAsTIFF16(CDicomSeries* series);
    static bool writeActiveFrameAsTIFF16(CDicomSeries* series, const NSString& path);

    // Save As Zip File: the one-frame file under its file's name in a new staging folder, packed into the
    // chosen archive. The folder goes to removeLater, which removes it when the program ends.
    static void saveAsZipFile(CDicomSeries* series, const std::function<void(const NSString&)>& removeLater);
};
