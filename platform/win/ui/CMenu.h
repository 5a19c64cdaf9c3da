// A menu from a menu template or built in code; shown as a Qt menu when tracked.
#pragma once

#include "CRect.h"
#include "CString.h"
#include "WinTypes.h"

#include <functional>
#include <memory>
#include <vector>

class CWnd;

#if __has_include("ITranslatableMenu.h")
#include "ITranslatableMenu.h"
#define QM_MENU_BASE : public ITranslatableMenu
#define QM_MENU_OVERRIDE override
#else
#define QM_MENU_BASE
#define QM_MENU_OVERRIDE
#endif

constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_UNCHECKED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_RETURNCMD = 0x100;

// The translation walks a menu tree through the item interface it implements.
class CMenu QM_MENU_BASE
{
  public:
    CMenu();
    ~CMenu() QM_MENU_OVERRIDE;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // From the menu template with that id; FALSE when there is none.
    BOOL LoadMenu(UINT id);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    // A popup item takes the sub-menu over.
    BOOL AppendPopup(LPCTSTR text, std::unique_ptr<CMenu> popup);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR text);
    BOOL DeleteMenu(UINT position, UINT flags);
    int GetMenuItemCount() const QM_MENU_OVERRIDE;
    // -1 for a popup, 0 for a separator.
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    BOOL SetMenuItemText(UINT item, LPCTSTR text, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    CMenu* GetSubMenu(int position) QM_MENU_OVERRIDE;

    // The item interface of the translation, by position.
    bool IsSeparator(int index) const QM_MENU_OVERRIDE;
    std::u16string GetItemText(int index) const QM_MENU_OVERRIDE;
    void SetItemText(int index, const std::u16string& text) QM_MENU_OVERRIDE;
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT CheckMenuItem(UINT item, UINT check);

    // Shows the menu at the screen point; the chosen command goes to the owner
    // as WM_COMMAND, or is returned with TPM_RETURNCMD. 0 when nothing was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const CRect* unused = nullptr);

    // Replaces showing the menu: the hook picks the command (tests capture context menus).
    static void SetTrackHook(std::function<UINT(CMenu& menu, CPoint at)> hook);

  private:
    struct Item
    {
        CString text;
        UINT id = 0;
        UINT flags = 0;
        std::unique_ptr<CMenu> popup;
    };
    int Find(UINT item, UINT flags) const;
    UINT Run(CPoint at);

    std::vector<Item> m_items;
    bool m_bCreated = false;
};
