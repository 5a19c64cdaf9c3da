// A report list whose rows the user reorders by dragging and whose cells are edited in place.
#pragma once

#include "MCCellEditList.h"

#include <vector>

class MCDragDropListCtrl : public MCCellEditList
{
  public:
    MCDragDropListCtrl() = default;
    ~MCDragDropListCtrl() override;

    void BeginEdit();
    void OnEndEdit() override;

    // Starts dragging the selected rows (the list's begin-drag notification).
    void OnBeginDrag();
    void SelectDropTarget(int row);
    // Moves the dragged rows, in their order, behind the drop row.
    void DropItems();
    bool IsDragging() const { return m_bDragging; }

    std::vector<unsigned int> m_vDragItems;
    int m_nDropItem = -1;
    int m_nPrevDropItem = -1;
    bool m_bPrevDropSelected = false;
    DWORD m_dwSavedStyle = 0;
    int m_nScrollDirection = 0; // 0 none, 1 up, 2 down
    UINT_PTR m_nScrollTimer = 0;

  protected:
    void PreSubclassWindow() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

  private:
    void StopScrollTimer();

    bool m_bDragging = false;
    bool m_bPressed = false;
    CPoint m_ptPress;
};
