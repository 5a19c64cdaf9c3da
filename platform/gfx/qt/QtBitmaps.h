// The Qt image forms of the viewer's bitmaps: 24-bit rows as Format_BGR888, 32-bit rows as Format_RGB32,
// wrapped without a copy or copied both ways.
#pragma once

#include "GfxBitmap.h"

#include <QImage>

#include <memory>

class QtBitmaps
{
  public:
    // The bitmap's rows as an image over the same memory; the bitmap must outlive it and keep its size.
    // A null bitmap gives a null image.
    static QImage Wrap(GfxBitmap& bitmap);
    // Read-only: writing to the image detaches it into a copy of its own.
    static QImage Wrap(const GfxBitmap& bitmap);
    // A bitmap of the image's size and pixels: 32-bit for images with an alpha channel or in RGB32, else
    // 24-bit; the alpha itself is dropped. Null for a null image or without memory.
    static std::unique_ptr<GfxBitmap> FromImage(const QImage& image);
    // The Qt format that matches a bitmap format.
    static QImage::Format FormatOf(GfxBitmap::Format format);
};
