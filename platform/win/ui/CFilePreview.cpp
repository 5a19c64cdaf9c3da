/*
 * Paints a borrowed bitmap in the middle of a black box, shrinking it to fit but not enlarging it.
 * SetPicture stores the pointer and asks for a repaint, which comes back through DrawItem to Draw,
 * so the bitmap must outlive its time in the box.
 */
#include "CFilePreview.h"

#include "CBitmap.h"
#include "ICanvas.h"

#include <algorithm>

namespace
{
constexpr GfxColor kBoxBackground{0, 0, 0, 255};
} // namespace

BOOL CFilePreview::Create(const CRect& rect, CWnd* pParent)
{
    return CStatic::Create(u"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, rect, pParent);
}

void CFilePreview::SetPicture(const CBitmap* pPicture)
{
    m_pPicture = pPicture;
    // No erase is needed, as Draw fills the whole box first.
    Invalidate(FALSE);
}

void CFilePreview::Draw(ICanvas& canvas, const CRect& client) const
{
    canvas.FillRect(client, kBoxBackground);
    const GfxBitmap* pBits = m_pPicture ? m_pPicture->GetSafeHandle() : nullptr;
    if (!pBits || pBits->IsNull()) return;
    const int w = pBits->GetWidth(), h = pBits->GetHeight();
    // The 1.0 caps the scale. A 200 x 200 picture in a 100 x 50 box gets 0.25, so it is drawn 50 x
    // 50, starting 25 from the left.
    const double scale = std::min({1.0, double(client.Width()) / w, double(client.Height()) / h});
    const int dw = static_cast<int>(w * scale), dh = static_cast<int>(h * scale);
    // A very thin picture or an empty box can round down to nothing.
    if (dw <= 0 || dh <= 0) return;
    const int x = client.left + (client.Width() - dw) / 2, y = client.top + (client.Height() - dh) / 2;
    canvas.DrawBitmap(*pBits, CRect(x, y, x + dw, y + dh), CRect(0, 0, w, h));
}

void CFilePreview::DrawItem(LPDRAWITEMSTRUCT pDrawItem)
{
    if (pDrawItem && pDrawItem->pCanvas) Draw(*pDrawItem->pCanvas, pDrawItem->rcItem);
}
