// A GDI bitmap object as the Windows code holds one: a handle that is made, filled, read and deleted,
// here over a drawing-surface bitmap of 24 or 32 bits per pixel.
#pragma once

#include "GfxBitmap.h"
#include "WinTypes.h"

#include <memory>

// The description GetBitmap fills.
struct BITMAP
{
    int bmType = 0;
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

class CBitmap
{
  public:
    CBitmap() = default;
    ~CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // A new bitmap of one plane and 24 or 32 bits per pixel, its rows taken from bits (rows of
    // GfxBitmap's stride, top row first; black when bits is null). Fails when the object already holds
    // one, as a handle cannot be made twice.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    // Copies up to count bytes into / out of the rows; returns the bytes copied, 0 without a bitmap.
    DWORD SetBitmapBits(DWORD count, const void* bits);
    DWORD GetBitmapBits(DWORD count, void* bits) const;
    int GetBitmap(BITMAP* info) const;
    BOOL DeleteObject();

    // Takes over a bitmap (the one held before is deleted) and gives it back.
    void Attach(std::unique_ptr<GfxBitmap> bitmap) { m_bitmap = std::move(bitmap); }
    std::unique_ptr<GfxBitmap> Detach() { return std::move(m_bitmap); }

    // The bitmap a canvas draws; null when the object holds none.
    GfxBitmap* GetSafeHandle() const { return m_bitmap.get(); }

  private:
    std::unique_ptr<GfxBitmap> m_bitmap;
};
