// A report list control over a Qt tree without branches: columns, rows, cell texts, states and hit tests.
#pragma once

#include "CWnd.h"

class CListCtrl;

constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVIS_DROPHILITED = 0x8;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVNI_SELECTED = 0x2;

// The column header of a list.
class CHeaderCtrl
{
  public:
    explicit CHeaderCtrl(const CListCtrl& list) : m_list(list) {}
    int GetItemCount() const;
    // Height in pixels; 0 when the header is hidden.
    int GetHeight() const;

  private:
    const CListCtrl& m_list;
};

class CListCtrl : public CWnd
{
  public:
    CListCtrl() : m_header(*this) {}

    CHeaderCtrl* GetHeaderCtrl() { return GetWidget() ? &m_header : nullptr; }
    int GetColumnCount() const;
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnWidth(int column) const;
    CString GetColumnHeading(int column) const;

    int GetItemCount() const;
    int InsertItem(int item, LPCTSTR text);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    CString GetItemText(int item, int subItem) const;
    UINT GetItemState(int item, UINT mask) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, UINT_PTR data);
    BOOL GetCheck(int item) const;
    BOOL SetCheck(int item, BOOL check = TRUE);
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;

    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD style);

    // Rectangles in the list's client coordinates.
    BOOL GetSubItemRect(int item, int subItem, CRect& rect) const;
    BOOL GetItemRect(int item, CRect& rect) const;
    int HitTest(CPoint point) const;
    int GetTopIndex() const;
    BOOL EnsureVisible(int item, BOOL partialOK = FALSE);
    BOOL Scroll(CSize size);

  protected:
    void PreSubclassWindow() override;

  private:
    CHeaderCtrl m_header;
};

// The feature-pack list adds nothing the viewer uses.
class CMFCListCtrl : public CListCtrl
{
};
