/*
 * Has TIFF bytes made in memory and wraps them in an NSImage for display. The core reaches the
 * fill, empty and discard functions through the services table that installImageBridge completes,
 * and holds the pictures as untyped pointers. The getters narrow a series, frame or file down to
 * one bare image and render that.
 */
#include "DicomImage.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "FrameTIFF.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "NSData.h"
#include "NSImage.h"
#include "PeekEvent.h"

#include <cstdlib>

namespace
{
// The picture over the TIFF bytes, which it frees when it goes; null (and the bytes freed) on failure.
NSImage* Wrap(bool ok, unsigned char* buffer, unsigned long size)
{
    if (!ok || !buffer) return nullptr;
    // The data object takes the buffer over without a copy, so callers must neither free it nor
    // use it afterwards.
    return NSImage::initWithData(NSData::dataWithBytesNoCopy_length_freeWhenDone(buffer, size, true));
}
} // namespace

void DicomImage::installImageBridge()
{
    // Starts from the table as it stands and changes three entries, so the option getters that
    // NSUserOptions put there survive.
    FrontEndServices s = GetFrontEndServices();
    s.fillUIImage = [](CDicomFile* file, MCImage* image, unsigned long frame, bool overlays, int colour,
                       bool mono1, bool voi, int voiIndex) -> void*
    { return fillUIImage(file, image, frame, overlays, colour, mono1, voi, voiIndex); };
    s.createEmptyUIImage = [](CDicomFile* file, MCImage* image, unsigned long frame, bool overlays,
                              int colour) -> void*
    { return createEmptyUIImage(file, image, frame, overlays, colour); };
    s.discardUIImage = discardUIImage;
    SetFrontEndServices(s);
}

NSImage* DicomImage::fillUIImage(CDicomFile* file, MCImage* image, unsigned long frameIndex,
                                 bool viewOverlays, int overlayColor, bool fileIsMonochrome1, bool useVOILUT,
                                 int voiLUTIndex)
{
    if (!image) return nullptr;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = GetTIFFImage(file, image, frameIndex, viewOverlays, overlayColor, fileIsMonochrome1,
                                 useVOILUT, voiLUTIndex, buffer, size);
    return Wrap(ok, buffer, size);
}

NSImage* DicomImage::createEmptyUIImage(CDicomFile* file, MCImage* image, unsigned long frameIndex,
                                        bool viewOverlays, int overlayColor)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CreateEmptyTIFFImage(file, image, frameIndex, viewOverlays, overlayColor, buffer, size);
    return Wrap(ok, buffer, size);
}

// The cast back to NSImage is needed for its destructor to run. The caller's pointer is cleared
// through the reference, so a second discard deletes null and does nothing.
void DicomImage::discardUIImage(void*& image)
{
    delete static_cast<NSImage*>(image);
    image = nullptr;
}

NSImage* DicomImage::getImage(MCImage* image)
{
    if (!image) return nullptr;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = image->GetTIFFImage(buffer, size);
    return Wrap(ok, buffer, size);
}

NSImage* DicomImage::getImage_ofFile(unsigned frame, CDicomFile* file)
{
    // A null result of GetImage is caught by getImage, so a frame without an image also gives
    // null.
    return file ? getImage(file->GetImage(frame)) : nullptr;
}

NSImage* DicomImage::getImage_ofSeries(unsigned index, CDicomSeries* series)
{
    return series ? getImage(series->GetImage((unsigned long)index)) : nullptr;
}

NSImage* DicomImage::getImage_ofFrame(unsigned, CDicomFrame* frame)
{
    // A frame is resolved to its file and its number there, then takes the file's path.
    return frame ? getImage_ofFile(unsigned(frame->GetFrameNumber()), frame->GetDicomFile()) : nullptr;
}

void DicomImage::peekEvent()
{
    PeekEvent();
}
