// The data dictionary browser: the built-in elements as rows (group, element, description, VR), narrowed to
// one group on request, searched by description forward and backward, and one of them picked.
#pragma once

#include "CButton.h"
#include "CComboBox.h"
#include "CStatic.h"
#include "MCDialogEx.h"
#include "MCListColor.h"

class MCDlgTagDictionary : public MCDialogEx
{
  public:
    MCDlgTagDictionary();

    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnShowGroup();
    void OnSelchangeGroup();
    void OnChangeSearch();
    void OnFindNext();
    void OnFindPrevious();

    void InitColumns();
    // The rows of the chosen group, or of the whole table with the preselected element selected.
    void FillList();
    // OK follows the selection; without one the chosen element is 0xFFFF, 0xFFFF.
    void UpdateOK();

    MCListColor m_list;
    int m_bShowGroup = 0;
    CComboBox m_comboGroup;
    CString m_strSearch;
    CButton m_btnFindNext;
    CButton m_btnFindPrevious;
    CStatic m_staticNotFound;
    CStatic m_staticNotFoundFrame;
    CButton m_btnOK;
    // In: the element to preselect (-1 for none). Out after OK: the element chosen.
    int m_nGroup = -1;
    int m_nElement = -1;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  private:
    void ShowNotFound(bool bShow);
    // Searches the descriptions from row `from` by `step` (+1 or -1); false when nothing matched.
    bool Find(int from, int step);
    void SelectRow(int row);
};
