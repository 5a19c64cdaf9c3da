// Chooses the value of Patient's Sex from its defined terms; the owner turns the choice into the value.
#pragma once

#include "CComboBox.h"
#include "CStringA.h"
#include "MCDialogEx.h"

class MCDlgTagSex : public MCDialogEx
{
  public:
    explicit MCDlgTagSex(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // The choice for a current value by its first character: 1 "M", 2 "F", 3 "O", else 0.
    static int ChoiceOf(const CStringA& value);
    // The two-byte value of a choice ("M ", "F ", "O "); empty for 0, which leaves the element as it is.
    static CStringA ValueOf(int choice);

    int m_nChoice = 0; // 0 no value, 1 male, 2 female, 3 other
    CString m_strMeaning;
    CComboBox m_comboValue;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void OnSelchange();
};
