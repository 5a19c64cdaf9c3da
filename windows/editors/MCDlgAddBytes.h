// Asks how many zero bytes the hex editor inserts.
#pragma once

#include "CEdit.h"
#include "MCDialogEx.h"

class MCDlgAddBytes : public MCDialogEx
{
  public:
    explicit MCDlgAddBytes(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    UINT m_nBytes = 0;
    CEdit m_editBytes;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
