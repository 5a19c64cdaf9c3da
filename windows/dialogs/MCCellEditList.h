// A report list whose cells the user edits in place, one box at a time, and whose selected row the
// First, Previous, Next and Last buttons of its dialog move.
#pragma once

#include "CFont.h"
#include "CListCtrl.h"
#include "MCEditValue.h"

#include <memory>

class MCCellEditList : public CMFCListCtrl
{
  public:
    MCCellEditList();
    ~MCCellEditList() override;

    // Closes the box; a box that still has the focus stores its text first.
    void EndEdit();
    // Takes the text of the box (command 40005, sent when editing ends).
    virtual void OnEndEdit() {}
    CEdit* GetEditBox() const { return m_pEdit.get(); }

    enum class RowMove
    {
        First,
        Previous,
        Next,
        Last
    };
    // Moves the first selected row, its first `columns` texts of at most cellChars characters each, as
    // the button says, and selects it there; nothing when no row is selected or it is there already.
    // Whether a row moved.
    bool MoveSelectedRow(RowMove move, int columns, int cellChars);

    CFont m_font;
    int m_nEditItem = -1;
    int m_nEditSubItem = -1;

  protected:
    // Greys the list and ends an edit when the list scrolls.
    void PreSubclassWindow() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    // Opens box over cell (m_nEditItem, m_nEditSubItem), of rectangle cell and style, holding the cell's
    // first maxChars characters, all selected.
    void OpenEditBox(std::unique_ptr<MCEditValue> box, CRect cell, DWORD style, int maxChars);

    std::unique_ptr<MCEditValue> m_pEdit;
    bool m_bEnding = false;
};
