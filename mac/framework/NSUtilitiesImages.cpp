// Picture conversions of NSUtilities: platform pictures to movie pixel buffers and to MCImage, bitmap
// files to MCImage, and the 16-bit TIFF file.
#include "NSUtilities.h"

#include "BitmapFile.h"
#include "CVPixelBuffer.h"
#include "MCImage.h"
#include "NSImage.h"
#include "Tiff16File.h"

#include <QDebug>
#include <QPainter>

// Converts pictures between the platform's form, movie pixel buffers and MCImage, and passes
// 16-bit TIFF writing on to Tiff16File. A platform picture becomes an MCImage by way of BMP bytes
// in memory, so it takes the same reader as a bitmap file. Invalid input gives a null pointer.
CVPixelBuffer* NSUtilities::pixelBufferFromNSImage(const NSImage* image)
{
    if (!image || !image->isValid()) return nullptr;
    const NSSize size = image->size();
    const int width = int(size.width()), height = int(size.height());
    if (width <= 0 || height <= 0) return nullptr;
    // The picture drawn from its full rectangle at (0, 0), then laid out alpha first.
    QImage drawn(width, height, QImage::Format_RGB32);
    if (drawn.isNull())
    {
        qWarning("could not create context");
        return nullptr;
    }
    // Black remains wherever the picture does not cover its stated size, as it is drawn unscaled.
    drawn.fill(Qt::black);
    {
        QPainter painter(&drawn);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), image->CGImage());
    }
    // The caller owns the returned buffer.
    auto* buffer = new CVPixelBuffer(size_t(width), size_t(height));
    for (int y = 0; y < height; ++y)
    {
        const QRgb* s = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        // Each row starts at a multiple of bytesPerRow, which may exceed four times the width.
        unsigned char* d = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
        // A pixel of red 10, green 20, blue 30 is stored as 255, 10, 20, 30.
        for (int x = 0; x < width; ++x, d += 4)
            d[0] = 255, d[1] = uint8_t(qRed(s[x])), d[2] = uint8_t(qGreen(s[x])), d[3] = uint8_t(qBlue(s[x]));
    }
    return buffer;
}

MCImage* NSUtilities::createMCImageFromNSImage(const NSImage* image)
{
    if (!image || !image->isValid()) return nullptr;
    const QByteArray bmp = image->representationUsingType(NSBitmapImageFileTypeBMP);
    if (bmp.isEmpty()) return nullptr;
    return createMCImageFromBitmap(bmp);
}

MCImage* NSUtilities::createMCImageFromBitmap(const QByteArray& bitmap)
{
    return BitmapFile::ReadImage(
        std::span(reinterpret_cast<const uint8_t*>(bitmap.constData()), size_t(bitmap.size())));
}

bool NSUtilities::write16BitTiffToFile_image(const NSString& path, const MCImage* image)
{
    return Tiff16File::Write(path.toStdString(), image);
}
