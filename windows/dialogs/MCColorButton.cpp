#include "MCColorButton.h"

#include "ICanvas.h"

void MCColorButton::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || !drawItem->pCanvas) return;
    const GfxColor c = GfxColor::FromColorRef(m_crColor);
    drawItem->pCanvas->Rectangle(drawItem->rcItem, c, 1, c);
}
