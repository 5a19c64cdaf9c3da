// The read-only list of the numbers an element holds, one per line under its description.
#pragma once

#include "CListCtrl.h"
#include "MCDialogEx.h"

class CDicomTag;

class MCDlgTagNumberSmall : public MCDialogEx
{
  public:
    explicit MCDlgTagNumberSmall(CDicomTag* tag = nullptr, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // Runs the list on the element.
    static INT_PTR ShowElement(CDicomTag* tag, CWnd* parent);

    CMFCListCtrl m_list;
    CString m_strTag;
    CDicomTag* m_pTag;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
