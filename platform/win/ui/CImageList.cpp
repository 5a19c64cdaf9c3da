/*
 * Cuts a strip bitmap into equal cells and keeps each cell as a pixmap read back by index. Create
 * fixes the cell size and must come before Add, which returns -1 until then; DeleteImageList
 * empties the list and lets Create run again.
 */
#include "CImageList.h"

#include "CBitmap.h"

#include <QImage>

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int)
{
    if (m_bCreated || cx <= 0 || cy <= 0) return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_flags = flags;
    m_images.reserve(static_cast<size_t>(std::max(initial, 0)));
    m_bCreated = true;
    return TRUE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    const GfxBitmap* source = bitmap ? bitmap->GetSafeHandle() : nullptr;
    if (!m_bCreated || !source || source->IsNull() || source->GetHeight() < m_cy) return -1;
    const int first = GetImageCount();
    const int bpp = source->BytesPerPixel();
    // A remainder narrower than one cell is dropped: a bitmap 50 pixels wide with m_cx 16 gives
    // three pictures, from 0, 16 and 32.
    for (int left = 0; left + m_cx <= source->GetWidth(); left += m_cx)
    {
        QImage picture(m_cx, m_cy, QImage::Format_ARGB32);
        for (int y = 0; y < m_cy; ++y)
        {
            const uint8_t* row = source->Row(y) + size_t(left) * size_t(bpp);
            for (int x = 0; x < m_cx; ++x)
            {
                const uint8_t* p = row + size_t(x) * size_t(bpp);
                const COLORREF c = RGB(p[2], p[1], p[0]);
                const bool clear = (m_flags & ILC_MASK) && c == mask;
                // A value of 0 has zero alpha, while qRgb sets full alpha.
                picture.setPixel(x, y, clear ? 0u : qRgb(p[2], p[1], p[0]));
            }
        }
        m_images.push_back(QPixmap::fromImage(picture));
    }
    return GetImageCount() > first ? first : -1;
}

QPixmap CImageList::GetImage(int index) const
{
    return index >= 0 && index < GetImageCount() ? m_images[static_cast<size_t>(index)] : QPixmap();
}

BOOL CImageList::DeleteImageList()
{
    if (!m_bCreated) return FALSE;
    m_images.clear();
    m_bCreated = false;
    return TRUE;
}
