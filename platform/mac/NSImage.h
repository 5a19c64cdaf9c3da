// A picture of whole pixels (one point per pixel) over a QImage: made from TIFF or other image-file bytes,
// drawn on through a canvas while its focus is locked, and encoded as JPEG, PNG or BMP file bytes.
#pragma once

#include "MacTypes.h"
#include "NSData.h"

#include <QByteArray>
#include <QImage>
#include <memory>

class ICanvas;
class QPainter;

enum NSBitmapImageFileType
{
    NSBitmapImageFileTypeTIFF,
    NSBitmapImageFileTypeBMP,
    NSBitmapImageFileTypeGIF,
    NSBitmapImageFileTypeJPEG,
    NSBitmapImageFileTypePNG,
};

enum NSCompositingOperation
{
    NSCompositingOperationClear = 0,
    NSCompositingOperationCopy = 1,
    NSCompositingOperationSourceOver = 2,
};

class NSImage
{
  public:
    NSImage();
    explicit NSImage(QImage image);
    ~NSImage();
    NSImage(const NSImage&) = delete;
    NSImage& operator=(const NSImage&) = delete;

    // A new picture of the bytes, or null when they hold none. An uncompressed 8-bit RGB TIFF of one
    // strip is shown straight from the data's bytes, which stay alive as long as the picture.
    static NSImage* initWithData(const NSData& data);

    // The picture of the name (without ".png") among the program's compiled-in pictures
    // (":/mac/images/<name>.png"), else the main bundle's Resources; kept for the rest of the run, so
    // the same name gives the same object. Null when neither holds it.
    static NSImage* imageNamed(const NSString& name);
    NSString name() const { return m_name; }

    bool isValid() const { return !m_image.isNull(); }
    NSSize size() const { return NSSize(m_image.width(), m_image.height()); }
    int pixelsWide() const { return m_image.width(); }
    int pixelsHigh() const { return m_image.height(); }
    // The bitmap behind the picture (CGImageForProposedRect with no rectangle); null when empty.
    const QImage& CGImage() const { return m_image; }

    // Drawing on the picture in its pixel coordinates; flipped puts the origin at the top left with y
    // growing downwards, else at the bottom left with y growing upwards. Null when the picture is empty
    // or already locked. Every lock ends with unlockFocus.
    ICanvas* lockFocusFlipped(bool flipped);
    void unlockFocus();
    // Tests draw into a canvas of their own (a recording one) in place of the pixels; null restores.
    static void setFocusCanvasForTesting(ICanvas* canvas);

    // Into the current graphics context: the source part (counted from the picture's lower-left
    // corner; an empty rectangle is the whole picture) stretched over the destination, upright. The
    // opaque pictures of frames look the same under every operation and opacity 1.
    void drawInRect_fromRect_operation_fraction_respectFlipped_hints(const NSRect& destination,
                                                                     const NSRect& source,
                                                                     NSCompositingOperation operation,
                                                                     double fraction, bool respectFlipped,
                                                                     const void* hints) const;

    // The picture as file bytes: JPEG at quality 0-1, PNG, BMP or TIFF; empty when encoding fails.
    QByteArray representationUsingType(NSBitmapImageFileType type, double quality = 1.0) const;

  private:
    QImage m_image;
    NSString m_name;
    NSData m_data; // the bytes a wrapped picture shows
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<ICanvas> m_canvas;
    bool m_locked = false;
};
