/*
 * Holds at most one surface bitmap and moves raw row bytes between it and the caller's buffers.
 * CreateBitmap must succeed, or Attach supply a bitmap, before the copying and query calls return
 * anything but 0. DeleteObject empties the object, after which it can be created again.
 */
#include "CBitmap.h"

#include <algorithm>
#include <cstring>

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (m_bitmap || planes != 1 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return FALSE;
    auto bitmap = GfxBitmap::Create(
        width, height, bitsPerPixel == 24 ? GfxBitmap::Format::Bgr24 : GfxBitmap::Format::Bgrx32);
    if (!bitmap) return FALSE;
    // The source must hold GetByteCount() bytes, the full size of the new bitmap, since no length
    // is passed in.
    if (bits) std::memcpy(bitmap->Bits(), bits, bitmap->GetByteCount());
    m_bitmap = std::move(bitmap);
    return TRUE;
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    if (!m_bitmap || !bits) return 0;
    const size_t n = std::min<size_t>(count, m_bitmap->GetByteCount());
    std::memcpy(m_bitmap->Bits(), bits, n);
    return DWORD(n);
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const
{
    if (!m_bitmap || !bits) return 0;
    const size_t n = std::min<size_t>(count, m_bitmap->GetByteCount());
    std::memcpy(bits, m_bitmap->Bits(), n);
    return DWORD(n);
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    if (!m_bitmap || !info) return 0;
    info->bmType = 0;
    info->bmWidth = m_bitmap->GetWidth();
    info->bmHeight = m_bitmap->GetHeight();
    info->bmWidthBytes = m_bitmap->GetStride();
    info->bmPlanes = 1;
    info->bmBitsPixel = WORD(m_bitmap->BytesPerPixel() * 8);
    // Points into the held bitmap itself, so it must not be used after DeleteObject.
    info->bmBits = m_bitmap->Bits();
    return int(sizeof(BITMAP));
}

BOOL CBitmap::DeleteObject()
{
    if (!m_bitmap) return FALSE;
    m_bitmap.reset();
    return TRUE;
}
