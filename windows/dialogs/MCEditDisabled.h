// A read-only text box in the dialog's background colour: no caret, and "&Copy" of its whole text on a right
// click.
#pragma once

#include "CEdit.h"

#include <QCursor>

class MCEditDisabled : public CEdit
{
  public:
    MCEditDisabled();
    void OnCopy();

    COLORREF m_crBack;
    Qt::CursorShape m_hCursor = Qt::ArrowCursor;

  protected:
    void PreSubclassWindow() override;
    void OnSetFocus(CWnd* oldWnd) override {}
    void OnRButtonDown(UINT flags, CPoint point) override;
};
