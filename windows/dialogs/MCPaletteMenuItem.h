// An entry of the main window's palette menu: the palette's name beside a strip of its 256 colours.
#pragma once

#include "CRect.h"
#include "CString.h"
#include "GfxTypes.h"
#include "WinTypes.h"

class ICanvas;
class QAction;
class QMenu;
class QWidgetAction;
struct tagINVRGBQUAD;

// Button states the drawing reads.
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_DISABLED = 0x0400;

class MCPaletteMenuItem
{
  public:
    // Command 0, no palette, no text.
    MCPaletteMenuItem() = default;
    MCPaletteMenuItem(UINT nID, const CString& strText, const tagINVRGBQUAD* pPalette);
    virtual ~MCPaletteMenuItem() = default;

    void CopyFrom(const MCPaletteMenuItem& src);
    // The name's column and 256 pixels for the strip, 32 high; the default size is not used.
    CSize OnCalculateSize(const CSize& sizeDefault, BOOL bHorz) const;
    void OnDraw(ICanvas& dc, const CRect& rect, BOOL bHighlight) const;

    // The height of the menu's text, the unit of the name's column.
    static int GetTextHeight();
    // Three text heights, or as wide as m_nTextWidth asks when a name needs more.
    int GetTextColumnWidth() const;
    static GfxFont GetMenuFont();

    // Puts a drawn item in the menu in place of the action, which leaves the menu but still carries out
    // the command when the item is clicked; the item's own action takes the command id, so the frame
    // enables and checks it. Every item of the menu is widened to its widest name. An item's action passed
    // again is returned as it is.
    static QWidgetAction* InsertIntoMenu(QMenu* pMenu, QAction* pAction, const tagINVRGBQUAD* pPalette);
    // The item an action made by InsertIntoMenu shows, its state refreshed from that action; null for
    // other actions.
    static MCPaletteMenuItem* FromMenuAction(QAction* pAction);

    UINT m_nID = 0;
    CString m_strText;
    UINT m_nStyle = 0;
    // The widest name of the entries of its menu, so that every name shows whole and the strips line up.
    int m_nTextWidth = 0;
    // 256 entries owned elsewhere: red, green, blue and a byte not read.
    const tagINVRGBQUAD* m_pPalette = nullptr;
};
