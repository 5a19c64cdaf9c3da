// Chooses the value of Modality from the codes of the core's modality table and shows the chosen code's
// description; the owner writes the code.
#pragma once

#include "CComboBox.h"
#include "CDicomModality.h"
#include "MCDialogEx.h"

class MCDlgTagModality : public MCDialogEx
{
  public:
    explicit MCDlgTagModality(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // The table row of a current value: the part before its first space, compared ignoring case; 0 for none.
    static CDicomModality::CDicomModalityData::Modality RowOf(const CStringA& value);

    CComboBox m_comboModality;
    CString m_strCode;
    CString m_strDescription;
    CDicomModality::CDicomModalityData::Modality m_nModality =
        CDicomModality::CDicomModalityData::MODALITY_NONE;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void OnSelchange();
};
