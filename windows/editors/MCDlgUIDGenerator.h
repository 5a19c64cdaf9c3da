// A tool window that makes new SOP Instance, Series Instance and Study Instance UIDs, each under the root the
// user options give for that kind, for the user to copy; it writes into no data set.
#pragma once

#include "CButton.h"
#include "CEdit.h"
#include "MCDialogEx.h"

class MCDlgUIDGenerator : public MCDialogEx
{
  public:
    MCDlgUIDGenerator(CWnd* parent = nullptr, int helpContext = 0);
    BOOL OnInitDialog() override;

    // The root each kind is made under: 0 SOP instance, 1 series, 2 study.
    static CStringA RootOf(int kind);

    int m_nHelpContext;
    CString m_strUID;
    int m_nKind = 0; // 0 "SOP Instance UID", 1 "Series Instance UID", 2 "Study Instance UID"
    CEdit m_editUID;
    CButton m_btnCopy;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void OnGenerate();
    void OnCopy();
    void OnHelp();
    void OnChangeUID();
    void SelectUID();
};
