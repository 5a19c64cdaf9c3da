/*
 * Keeps a menu as a tree of items and builds a QMenu from it only when it is shown. LoadMenu
 * copies a template into the tree through Fill, and callers can add or change items by hand.
 * TrackPopupMenu calls Run, which either asks the track hook for a command or lets Build mirror
 * the tree in Qt and waits for a pick. Lookups that take flags go through Find, by position or by
 * command id.
 */
#include "CMenu.h"

#include "CWnd.h"
#include "QtConvert.h"
#include "RcResource.h"

#include <QAction>
#include <QMenu>

namespace
{
// A function-local static is built on first use, so a hook can be set even while other files'
// statics are being initialised.
std::function<UINT(CMenu&, CPoint)>& TrackHook()
{
    static std::function<UINT(CMenu&, CPoint)> hook;
    return hook;
}

void Fill(CMenu& menu, std::span<const RcMenuItem> items)
{
    for (const RcMenuItem& item : items)
    {
        if (item.flags & RC_MENU_POPUP)
        {
            auto popup = std::make_unique<CMenu>();
            // Marks the sub-menu as created; without it GetMenuItemCount would return -1 and Build
            // would show an empty popup.
            popup->CreatePopupMenu();
            Fill(*popup, item.Children());
            menu.AppendPopup(item.text, std::move(popup));
            continue;
        }
        if (item.flags & RC_MENU_SEPARATOR)
            menu.AppendMenu(MF_SEPARATOR);
        else
            menu.AppendMenu(MF_STRING | (item.flags & (MF_GRAYED | MF_CHECKED)),
                            static_cast<UINT_PTR>(item.id), item.text);
    }
}

// The action handlers keep a reference to chosen, so it has to outlive q; Run holds both. A menu
// that was not created reports -1 items, which ends the loop at once.
void Build(QMenu& q, const CMenu& menu, UINT& chosen)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR)
        {
            q.addSeparator();
            continue;
        }
        if (CMenu* sub = menu.GetSubMenu(i))
        {
            // A popup has no shortcut of its own, so a tab in its text becomes a space.
            QMenu* child = q.addMenu(ToQString(text).replace(QLatin1Char('\t'), QLatin1Char(' ')));
            Build(*child, *sub, chosen);
            continue;
        }
        // A tab parts the label from the key: "Copy\tCtrl+C" gives the label Copy and the shortcut
        // Ctrl+C.
        const QStringList parts = ToQString(text).split(QLatin1Char('\t'));
        QAction* a = q.addAction(parts.value(0));
        if (parts.size() > 1) a->setShortcut(QKeySequence(parts.value(1)));
        a->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
        a->setCheckable(state & MF_CHECKED);
        a->setChecked(state & MF_CHECKED);
        const UINT id = menu.GetMenuItemID(i);
        QObject::connect(a, &QAction::triggered, [&chosen, id]() { chosen = id; });
    }
}
} // namespace

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

void CMenu::SetTrackHook(std::function<UINT(CMenu&, CPoint)> hook)
{
    TrackHook() = std::move(hook);
}

BOOL CMenu::LoadMenu(UINT id)
{
    const RcMenu* rc = FindMenuResource(static_cast<int>(id));
    // An unknown id returns before anything is cleared, so the present items stay.
    if (!rc) return FALSE;
    m_items.clear();
    m_bCreated = true;
    Fill(*this, rc->Items());
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    m_items.clear();
    m_bCreated = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    const BOOL had = m_bCreated;
    m_items.clear();
    m_bCreated = false;
    return had;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    // Position -1 makes InsertMenu add at the end without any lookup.
    return InsertMenu(static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL CMenu::AppendPopup(LPCTSTR text, std::unique_ptr<CMenu> popup)
{
    Item item;
    item.text = CString(text);
    item.flags = MF_POPUP;
    item.id = static_cast<UINT>(-1);
    item.popup = std::move(popup);
    m_items.push_back(std::move(item));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR text)
{
    Item item;
    // MF_BYPOSITION tells how to read the position and is no property of the item, so it is not
    // stored.
    item.flags = flags & ~MF_BYPOSITION;
    item.id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(id);
    item.text = CString(text);
    size_t at = m_items.size();
    if (position != static_cast<UINT>(-1))
    {
        // By command, the new item goes in front of the one with that id. An id not found or a
        // position out of range appends: with 3 items, position 7 inserts at 3.
        const int found = (flags & MF_BYPOSITION) ? static_cast<int>(position) : Find(position, MF_BYCOMMAND);
        if (found >= 0 && found < static_cast<int>(m_items.size())) at = static_cast<size_t>(found);
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    const int i = Find(position, flags);
    if (i < 0) return FALSE;
    // The item owns its popup, so erasing it destroys the whole sub-menu, and pointers obtained
    // from GetSubMenu become invalid.
    m_items.erase(m_items.begin() + i);
    return TRUE;
}

int CMenu::Find(UINT item, UINT flags) const
{
    if (flags & MF_BYPOSITION) return item < m_items.size() ? static_cast<int>(item) : -1;
    // Searches this level only, without entering popups, and the first of several equal ids wins.
    // Separators are passed over because their id is 0 and a search for 0 would otherwise stop at
    // one.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i].popup && !(m_items[i].flags & MF_SEPARATOR) && m_items[i].id == item)
            return static_cast<int>(i);
    return -1;
}

int CMenu::GetMenuItemCount() const
{
    return m_bCreated ? static_cast<int>(m_items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_items.size())) return static_cast<UINT>(-1);
    const Item& item = m_items[static_cast<size_t>(position)];
    return item.popup ? static_cast<UINT>(-1) : item.id;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    const int i = Find(item, flags);
    text = i >= 0 ? m_items[static_cast<size_t>(i)].text : CString();
    return text.GetLength();
}

BOOL CMenu::SetMenuItemText(UINT item, LPCTSTR text, UINT flags)
{
    const int i = Find(item, flags);
    if (i < 0) return FALSE;
    m_items[static_cast<size_t>(i)].text = CString(text);
    return TRUE;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    const int i = Find(item, flags);
    // A missing item gives -1, which has every bit set, so compare with -1 before testing single
    // flags.
    return i >= 0 ? m_items[static_cast<size_t>(i)].flags : static_cast<UINT>(-1);
}

CMenu* CMenu::GetSubMenu(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[static_cast<size_t>(position)].popup.get();
}

CMenu* CMenu::GetSubMenu(int position)
{
    // The cast picks the const overload; without it this method would call itself endlessly.
    return static_cast<const CMenu*>(this)->GetSubMenu(position);
}

bool CMenu::IsSeparator(int index) const
{
    return index >= 0 && index < static_cast<int>(m_items.size()) &&
           (m_items[static_cast<size_t>(index)].flags & MF_SEPARATOR);
}

std::u16string CMenu::GetItemText(int index) const
{
    CString text;
    // An index of -1 turns into a huge unsigned position, which Find rejects, so the text comes
    // back empty.
    GetMenuString(static_cast<UINT>(index), text, MF_BYPOSITION);
    return text.str();
}

void CMenu::SetItemText(int index, const std::u16string& text)
{
    SetMenuItemText(static_cast<UINT>(index), CString(text), MF_BYPOSITION);
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    const int i = Find(item, enable);
    if (i < 0) return static_cast<UINT>(-1);
    UINT& f = m_items[static_cast<size_t>(i)].flags;
    const UINT old = f & (MF_GRAYED | MF_DISABLED);
    // The enable argument carries both the lookup mode and the new state. Neither bit given means
    // enabled: flags 0x9 with 0x400 become 0x8, and the old 0x1 is returned.
    f = (f & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    const int i = Find(item, check);
    if (i < 0) return static_cast<UINT>(-1);
    UINT& f = m_items[static_cast<size_t>(i)].flags;
    const UINT old = f & MF_CHECKED;
    f = (f & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

UINT CMenu::Run(CPoint at)
{
    if (TrackHook()) return TrackHook()(*this, at);
    QMenu q;
    // Stays 0 when the menu closes without a pick, so an item with id 0 cannot be told from no
    // choice.
    UINT chosen = 0;
    Build(q, *this, chosen);
    q.exec(QPoint(at.x, at.y));
    return chosen;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const CRect*)
{
    const UINT chosen = Run(CPoint(x, y));
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // The id goes in the low word; a high word of 0 is how WM_COMMAND marks a menu command.
    if (chosen && owner) owner->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(chosen), 0), 0);
    return chosen != 0;
}
