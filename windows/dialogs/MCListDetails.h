// A report list whose cells the user edits in place; group and element columns take only hex numbers, the
// prefix column no '|' (the separator of the stored line).
#pragma once

#include "CFont.h"
#include "CListCtrl.h"
#include "MCEditValue.h"

#include <memory>

class MCListDetails : public CMFCListCtrl
{
  public:
    MCListDetails();
    ~MCListDetails() override;

    // Opens an edit box over cell (m_nEditItem, m_nEditSubItem); never on the first column.
    void BeginEdit();
    // Closes the box; a box that still has the focus stores its text first.
    void EndEdit();
    void OnEndEdit();
    CEdit* GetEditBox() const { return m_pEdit.get(); }
    // Tells the user, once the current input is handled, that a prefix cannot hold '|'.
    void RefusePrefixBar();

    CFont m_font;
    int m_nEditItem = -1;
    int m_nEditSubItem = -1;

  protected:
    void PreSubclassWindow() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

  private:
    std::unique_ptr<MCEditValue> m_pEdit;
    bool m_bEnding = false;
};
