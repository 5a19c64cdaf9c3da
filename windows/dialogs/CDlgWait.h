// A modeless "Please wait..." notice with a title band, shown while a long operation runs.
#pragma once

#include "MCDialogEx.h"

class CDlgWait : public MCDialogEx
{
  public:
    CDlgWait();
    ~CDlgWait() override;
    BOOL OnInitDialog() override;

    CString m_strText;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy() override;
};
