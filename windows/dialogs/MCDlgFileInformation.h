// Shows a block of text about each file of the active series in a scrollable read-only box.
#pragma once

#include "CFont.h"
#include "MCDialogEx.h"
#include "MCEditDisabled.h"

class MCDlgFileInformation : public MCDialogEx
{
  public:
    MCDlgFileInformation();
    BOOL OnInitDialog() override;
    void OnHelp();

    CFont m_font;
    int m_nHelpContext = 0;
    CString m_strText;
    MCEditDisabled m_editText;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
