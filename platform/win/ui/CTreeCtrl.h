// A tree control over a Qt tree: items with texts, pictures and data, expansion, the selected item.
// A change of selection reaches the parent as WM_NOTIFY TVN_SELCHANGED, a double click as NM_DBLCLK.
#pragma once

#include "CWnd.h"

class CImageList;
class QTreeWidgetItem;

typedef QTreeWidgetItem* HTREEITEM;

// Insertion places and the one image list a tree shows.
inline HTREEITEM const TVI_ROOT = nullptr;
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(~uintptr_t(1));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(~uintptr_t(2));
constexpr int TVSIL_NORMAL = 0;
constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
constexpr UINT TVE_TOGGLE = 0x3;
constexpr UINT TVGN_CARET = 0x9;

constexpr UINT TVN_SELCHANGED = UINT(-451);

struct NMTREEVIEW
{
    NMHDR hdr;
    UINT action = 0;
    HTREEITEM hItemOld = nullptr;
    HTREEITEM hItemNew = nullptr;
    LPARAM lParamOld = 0;
    LPARAM lParamNew = 0;
};
typedef NMTREEVIEW* LPNMTREEVIEW;

class CTreeCtrl : public CWnd
{
  public:
    // A tree child window made at run time (the template builder makes the others).
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    // A tree inside any widget, for panes that are no Windows window.
    BOOL Create(DWORD style, QWidget* parent, UINT id);

    HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    BOOL ItemHasChildren(HTREEITEM item) const;

    BOOL Expand(HTREEITEM item, UINT code);
    BOOL IsExpanded(HTREEITEM item) const;
    // The caret item; selecting notifies the parent as a user's choice would.
    HTREEITEM GetSelectedItem() const;
    // Null takes the selection away.
    BOOL SelectItem(HTREEITEM item);
    // Expands the item's parents and scrolls the item into view.
    BOOL EnsureVisible(HTREEITEM item);

    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;

    // Makes a Qt tree send the tree notifications to its parent window; the template builder calls it.
    static void Wire(QWidget* tree);

  private:
    CImageList* m_pImageList = nullptr;
};
