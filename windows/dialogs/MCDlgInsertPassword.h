// Asks for the password of protected study data; only a non-empty password leaves through OK.
#pragma once

#include "CStatic.h"
#include "MCDialogEx.h"
#include "MCStatic.h"

class MCDlgInsertPassword : public MCDialogEx
{
  public:
    explicit MCDlgInsertPassword(CWnd* parent = nullptr);
    // The member is wiped when the prompt goes; callers copy what they need first.
    ~MCDlgInsertPassword() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CString m_strPassword;
    CStatic m_staticNotice;
    MCStatic m_staticPrompt;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void WipeEditBox();
};
