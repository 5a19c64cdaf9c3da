// Asks the name of a new transfer function; only a non-empty name leaves through OK.
#pragma once

#include "CEdit.h"
#include "MCDialogEx.h"

class CDlgTransferFunctionName : public MCDialogEx
{
  public:
    static constexpr UINT IDD = 1058;
    static constexpr int IDC_NAME = 7094;
    // The function file keeps a name of at most this many characters.
    static constexpr int kMaxNameLength = 255;

    explicit CDlgTransferFunctionName(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strName;
    CEdit m_editName;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
