// A modeless progress notice: a text line and a bar, moved by the caller or refreshed from step counters.
#pragma once

#include "CProgressCtrl.h"
#include "MCDialogEx.h"

#include <atomic>

class CDlgWaitProgress : public MCDialogEx
{
  public:
    CDlgWaitProgress();
    ~CDlgWaitProgress() override;
    BOOL OnInitDialog() override;
    // Bar to m_nStep, text from m_strFormat with step, count and usable memory, then a pump.
    void OnRefresh();

    CProgressCtrl m_progress;
    CString m_strText;
    // Worker threads advance the step while the interface thread reads it.
    std::atomic<int> m_nStep{0};
    std::atomic<int> m_nCount{0};
    CString m_strFormat;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
};

// Available physical memory in MiB divided by 1.25; 0 when it cannot be read.
double GetUsableMemoryMB();
