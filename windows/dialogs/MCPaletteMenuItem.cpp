#include "MCPaletteMenuItem.h"

#include "CFrameWnd.h"
#include "DisplayColourMaps.h"
#include "ICanvas.h"
#include "ITextMeasurer.h"
#include "QPainterCanvas.h"
#include "QtConvert.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>
#include <vector>

namespace
{
constexpr const char* kPaletteItem = "qm_palette_item";

// Room the menu keeps left of an entry for its check mark column.
constexpr int kMenuGutter = 24;

// The drawn entry inside the menu: paints through the item with the state of its own action, and clicks
// the menu action it stands in for.
class PaletteItemWidget : public QWidget
{
  public:
    PaletteItemWidget(QWidgetAction* pOwner, QAction* pTarget, MCPaletteMenuItem item)
        : m_pOwner(pOwner), m_pTarget(pTarget), m_item(std::move(item))
    {
        setMouseTracking(true);
        Resize();
    }

    void SetTextWidth(int nWidth)
    {
        m_item.m_nTextWidth = nWidth;
        Resize();
    }
    const MCPaletteMenuItem& Shown() const { return m_item; }

    MCPaletteMenuItem& Item()
    {
        m_item.m_nStyle = 0;
        if (m_pOwner && m_pOwner->isChecked()) m_item.m_nStyle |= TBBS_CHECKED;
        if (!m_pOwner || !m_pOwner->isEnabled()) m_item.m_nStyle |= TBBS_DISABLED;
        return m_item;
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPainterCanvas canvas(painter, *GetTextMeasurer());
        Item().OnDraw(canvas, CRect(0, 0, width(), height()), underMouse() && isEnabled());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !m_pOwner || !m_pOwner->isEnabled() || !m_pTarget) return;
        // The menu closes first, as it does for its own items.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* menu = qobject_cast<QMenu*>(w)) menu->close();
        m_pTarget->trigger();
    }

  private:
    void Resize()
    {
        const CSize size = m_item.OnCalculateSize(CSize(), TRUE);
        setFixedSize(size.cx + kMenuGutter, size.cy);
    }

    QPointer<QWidgetAction> m_pOwner;
    QPointer<QAction> m_pTarget;
    MCPaletteMenuItem m_item;
};
} // namespace

MCPaletteMenuItem::MCPaletteMenuItem(UINT nID, const CString& strText, const tagINVRGBQUAD* pPalette)
    : m_nID(nID), m_strText(strText), m_pPalette(pPalette)
{
}

void MCPaletteMenuItem::CopyFrom(const MCPaletteMenuItem& src)
{
    m_nID = src.m_nID;
    m_strText = src.m_strText;
    m_nStyle = src.m_nStyle;
    m_pPalette = src.m_pPalette;
}

GfxFont MCPaletteMenuItem::GetMenuFont()
{
    GfxFont font;
    font.face = u"MS Shell Dlg";
    font.pointSize10 = 90;
    return font;
}

int MCPaletteMenuItem::GetTextHeight()
{
    return GetTextMeasurer()->MeasureText(u"Ag", GetMenuFont()).cy;
}

int MCPaletteMenuItem::GetTextColumnWidth() const
{
    return std::max(3 * GetTextHeight(), m_nTextWidth);
}

CSize MCPaletteMenuItem::OnCalculateSize(const CSize&, BOOL) const
{
    return CSize(GetTextColumnWidth() + 256, 32);
}

void MCPaletteMenuItem::OnDraw(ICanvas& dc, const CRect& rect, BOOL bHighlight) const
{
    CRect rcWork = rect;
    rcWork.DeflateRect(1, 1);
    const COLORREF back = bHighlight ? RGB(204, 232, 255) : GetSysColor(COLOR_BTNFACE);
    dc.FillRect(rcWork, GfxColor::FromColorRef(back));

    CRect rcText = rcWork;
    rcText.DeflateRect(5, 0);
    rcText.right = rcText.left + GetTextColumnWidth();
    const COLORREF text =
        (m_nStyle & TBBS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT);
    dc.DrawText(m_strText.str(), rcText, GFX_LEFT | GFX_VCENTER | GFX_SINGLELINE, GetMenuFont(),
                GfxColor::FromColorRef(text), std::nullopt);

    CRect rcStrip = rcWork;
    rcStrip.left = rcText.right;
    rcStrip.DeflateRect(5, 0);
    rcStrip.top = (rect.top + rect.bottom - 24) / 2;
    rcStrip.bottom = rcStrip.top + 24;
    if (m_pPalette)
        for (int i = 0; i < 256; ++i)
        {
            const tagINVRGBQUAD& e = m_pPalette[i];
            dc.Line(CPoint(rcStrip.left + i, rcStrip.top), CPoint(rcStrip.left + i, rcStrip.bottom),
                    GfxColor{e.rgbRed, e.rgbGreen, e.rgbBlue, 255}, 1);
        }

    // Sunken for the palette in use, raised under the mouse.
    COLORREF topLeft = 0, bottomRight = 0;
    if (m_nStyle & TBBS_CHECKED)
    {
        topLeft = GetSysColor(COLOR_BTNSHADOW);
        bottomRight = GetSysColor(COLOR_BTNHIGHLIGHT);
    }
    else if (bHighlight)
    {
        topLeft = GetSysColor(COLOR_BTNHIGHLIGHT);
        bottomRight = GetSysColor(COLOR_BTNSHADOW);
    }
    else
        return;
    const CRect& r = rcWork;
    const GfxColor tl = GfxColor::FromColorRef(topLeft), br = GfxColor::FromColorRef(bottomRight);
    dc.FillRect(CRect(r.left, r.top, r.right - 1, r.top + 1), tl);
    dc.FillRect(CRect(r.left, r.top, r.left + 1, r.bottom - 1), tl);
    dc.FillRect(CRect(r.right - 1, r.top, r.right, r.bottom), br);
    dc.FillRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), br);
}

QWidgetAction* MCPaletteMenuItem::InsertIntoMenu(QMenu* pMenu, QAction* pAction,
                                                 const tagINVRGBQUAD* pPalette)
{
    if (!pMenu || !pAction) return nullptr;
    if (pAction->property(kPaletteItem).toBool()) return qobject_cast<QWidgetAction*>(pAction);
    const UINT nID = CFrameWnd::GetActionCommand(pAction);
    // The entry shows the name alone: no shortcut text, no mnemonic marks.
    QString name = pAction->text().split(QLatin1Char('\t')).value(0);
    name.replace(QLatin1String("&&"), QLatin1String("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QChar(1), QLatin1Char('&'));
    auto* pItemAction = new QWidgetAction(pMenu);
    // The entry takes the command's place: the frame enables and checks it like any item of the menu.
    pItemAction->setProperty("qm_command", nID);
    pItemAction->setProperty(kPaletteItem, true);
    pItemAction->setDefaultWidget(
        new PaletteItemWidget(pItemAction, pAction, MCPaletteMenuItem(nID, FromQString(name), pPalette)));
    pMenu->insertAction(pAction, pItemAction);
    // The menu's own action stays alive, out of sight, to carry out the command.
    pMenu->removeAction(pAction);
    // Names are measured in the menu's language: "Blackbody" and "GE Color" outgrow three text heights,
    // and translations more so. A pixel either side keeps the last letter from touching the clip.
    int nWidest = 0;
    std::vector<PaletteItemWidget*> vItems;
    for (QAction* a : pMenu->actions())
        if (auto* wa = qobject_cast<QWidgetAction*>(a); wa && wa->property(kPaletteItem).toBool())
            if (auto* w = dynamic_cast<PaletteItemWidget*>(wa->defaultWidget()))
            {
                vItems.push_back(w);
                nWidest = std::max(
                    nWidest,
                    GetTextMeasurer()->MeasureText(w->Shown().m_strText.str(), GetMenuFont()).cx + 2);
            }
    for (PaletteItemWidget* w : vItems)
        w->SetTextWidth(nWidest);
    return pItemAction;
}

MCPaletteMenuItem* MCPaletteMenuItem::FromMenuAction(QAction* pAction)
{
    auto* pItemAction = qobject_cast<QWidgetAction*>(pAction);
    if (!pItemAction || !pItemAction->property(kPaletteItem).toBool()) return nullptr;
    auto* w = dynamic_cast<PaletteItemWidget*>(pItemAction->defaultWidget());
    return w ? &w->Item() : nullptr;
}
