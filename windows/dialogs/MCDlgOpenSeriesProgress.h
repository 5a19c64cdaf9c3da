// A modeless progress notice with a Cancel button that the caller polls between series.
#pragma once

#include "CProgressCtrl.h"
#include "MCDialogEx.h"

class MCDlgOpenSeriesProgress : public MCDialogEx
{
  public:
    MCDlgOpenSeriesProgress();
    ~MCDlgOpenSeriesProgress() override;
    BOOL OnInitDialog() override;
    // Cancel button and Esc: the flag goes up once and the button stays disabled.
    void OnCancelButton();

    bool m_bCancel = false;
    CProgressCtrl m_progress;
    CString m_strText;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy() override;
};
