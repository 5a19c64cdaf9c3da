/*
 * Renders an image or copies a picture into m_bitmap; a constructor that returns early leaves it
 * null, which IsValid reports.
 */
#include "MCBitmap.h"

#include "CDicomHeader.h"
#include "FillUIImage.h"
#include "MCImage.h"

#include <algorithm>

MCBitmap::MCBitmap(MCImage* pImage, CDicomHeader* pHeader, bool bPhotometric)
{
    if (!pImage || !pImage->GetImage()) return;
    const bool bInvert = bPhotometric && pHeader && pHeader->IsMonochrome1();
    m_bitmap = FillUIImage(pHeader, pImage, bInvert, false, 0);
}

MCBitmap::MCBitmap(const GfxBitmap* pBitmap)
{
    if (!pBitmap || pBitmap->IsNull()) return;
    if (pBitmap->GetFormat() == GfxBitmap::Format::Bgr24)
    {
        m_bitmap = GfxBitmap::Create(pBitmap->GetWidth(), pBitmap->GetHeight(), GfxBitmap::Format::Bgr24);
        // Both bitmaps have the same format and size, so their byte counts agree and one raw copy
        // is enough.
        if (m_bitmap) std::copy_n(pBitmap->Bits(), pBitmap->GetByteCount(), m_bitmap->Bits());
    }
    else
        m_bitmap = pBitmap->ConvertTo(GfxBitmap::Format::Bgr24);
}
