// A display bitmap of an image for boxes that draw a frame themselves (the series preview): the image's
// values through the window its buffer holds, rendered by the one frame renderer; or the 24-bit copy of
// a rendered picture that a printed page draws.
#pragma once

#include "GfxBitmap.h"

#include <memory>

class CDicomHeader;
class MCImage;

class MCBitmap
{
  public:
    // pHeader may be null. With bPhotometric the header's MONOCHROME1 inverts the picture; the header's
    // VOI LUT is not applied, so the picture follows the image's own window.
    MCBitmap(MCImage* pImage, CDicomHeader* pHeader, bool bPhotometric);
    // A 24-bit copy of the picture (either format); invalid when the picture is null or memory runs out.
    explicit MCBitmap(const GfxBitmap* pBitmap);

    bool IsValid() const { return m_bitmap != nullptr; }
    int GetWidth() const { return m_bitmap ? m_bitmap->GetWidth() : 0; }
    int GetHeight() const { return m_bitmap ? m_bitmap->GetHeight() : 0; }
    // Bytes of the bits (rows padded to four bytes); 0 without a picture.
    unsigned int GetImageSize() const { return m_bitmap ? unsigned(m_bitmap->GetByteCount()) : 0; }
    // 24-bit blue, green, red rows, top row first; null without a picture.
    const GfxBitmap* GetBitmap() const { return m_bitmap.get(); }

  private:
    std::unique_ptr<GfxBitmap> m_bitmap;
};
