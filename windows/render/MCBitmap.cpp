#include "MCBitmap.h"

#include "CDicomHeader.h"
#include "FillUIImage.h"
#include "MCImage.h"

MCBitmap::MCBitmap(MCImage* pImage, CDicomHeader* pHeader, bool bPhotometric)
{
    if (!pImage || !pImage->GetImage()) return;
    const bool bInvert = bPhotometric && pHeader && pHeader->IsMonochrome1();
    m_bitmap = FillUIImage(pHeader, pImage, bInvert, false, 0);
}
