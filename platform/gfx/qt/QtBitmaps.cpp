/*
 * Moves pixels between GfxBitmap and QImage, with FormatOf as the one place that pairs their
 * formats. Both Wrap overloads hand Qt the bitmap's own memory and stride, so no pixel is copied.
 * FromImage goes the other way and returns a new bitmap that shares nothing with the image.
 */
#include "QtBitmaps.h"

#include <cstring>

QImage::Format QtBitmaps::FormatOf(GfxBitmap::Format format)
{
    return format == GfxBitmap::Format::Bgr24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

QImage QtBitmaps::Wrap(GfxBitmap& bitmap)
{
    if (bitmap.IsNull()) return QImage();
    return QImage(bitmap.Bits(), bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetStride(),
                  FormatOf(bitmap.GetFormat()));
}

QImage QtBitmaps::Wrap(const GfxBitmap& bitmap)
{
    if (bitmap.IsNull()) return QImage();
    return QImage(bitmap.Bits(), bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetStride(),
                  FormatOf(bitmap.GetFormat()));
}

std::unique_ptr<GfxBitmap> QtBitmaps::FromImage(const QImage& image)
{
    if (image.isNull()) return nullptr;
    const GfxBitmap::Format format = image.hasAlphaChannel() || image.format() == QImage::Format_RGB32
                                         ? GfxBitmap::Format::Bgrx32
                                         : GfxBitmap::Format::Bgr24;
    auto bitmap = GfxBitmap::Create(image.width(), image.height(), format);
    if (!bitmap) return nullptr;
    // Converting first gives both sides the same bytes per pixel, so whole rows can be copied.
    const QImage converted = image.convertToFormat(FormatOf(format));
    if (converted.isNull()) return nullptr;
    // Only the pixels are copied, as row lengths may differ: five 24-bit pixels fill 15 bytes, but
    // a QImage row takes 16.
    const size_t rowBytes = size_t(bitmap->GetWidth()) * size_t(bitmap->BytesPerPixel());
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        std::memcpy(bitmap->Row(y), converted.constScanLine(y), rowBytes);
    // RGB32 keeps 0xFF in its fourth byte, as the bitmap's 32-bit rows do.
    return bitmap;
}
