// A list of small pictures of one size for tree and list items, cut from a strip bitmap.
#pragma once

#include "CRect.h"
#include "WinTypes.h"

#include <QPixmap>
#include <vector>

class CBitmap;

constexpr UINT ILC_MASK = 0x1;
constexpr UINT ILC_COLOR8 = 0x8;

class CImageList
{
  public:
    // Pictures of cx x cy pixels; the counts only reserve room.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Cuts the bitmap into pictures of the list's width, left to right; with ILC_MASK every pixel of
    // the mask colour is transparent. The index of the first picture added, -1 on failure.
    int Add(CBitmap* bitmap, COLORREF mask);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // Null pixmap for an index out of range.
    QPixmap GetImage(int index) const;
    BOOL DeleteImageList();
    CSize GetSize() const { return CSize(m_cx, m_cy); }

  private:
    int m_cx = 0, m_cy = 0;
    UINT m_flags = 0;
    bool m_bCreated = false;
    std::vector<QPixmap> m_images;
};
