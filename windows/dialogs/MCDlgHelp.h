// Shows one text, such as the definition of a value representation, in a read-only box.
#pragma once

#include "MCDialogEx.h"

class MCDlgHelp : public MCDialogEx
{
  public:
    explicit MCDlgHelp(CWnd* parent = nullptr);

    CString m_strText;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
