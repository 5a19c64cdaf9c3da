#include "MCButtonColor.h"

#include "ICanvas.h"
#include "WinServices.h"

GfxFont MCButtonColor::BandFont()
{
    GfxFont font;
    font.face = u"MS Shell Dlg";
    font.height = -MulDiv(9, CWinServices::DesktopMetrics().LogicalPixelsPerInch(), 72);
    font.weight = 700;
    font.charSet = 161;
    return font;
}

void MCButtonColor::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || !drawItem->pCanvas) return;
    ICanvas& canvas = *drawItem->pCanvas;
    const GfxColor back = GfxColor::FromColorRef(m_crBack);
    CRect rect = drawItem->rcItem;
    canvas.Rectangle(rect, back, 1, back);
    if (m_strText.IsEmpty()) return;
    const GfxFont font = BandFont();
    const CSize size = canvas.MeasureText(m_strText.str(), font);
    rect.DeflateRect(4, 0);
    const int d = (rect.Height() - size.cy) / 2;
    rect.top += d;
    rect.bottom -= d;
    canvas.DrawText(m_strText.str(), rect, m_bCenter ? GFX_CENTER : GFX_LEFT, font,
                    GfxColor::FromColorRef(m_crText), back);
}
