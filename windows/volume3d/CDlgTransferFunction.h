// The tool strip at the top of the transfer-function pane: the list of functions, the New, Save, Delete
// and Invert buttons and the "Transparency" and "Smoothness" sliders.
#pragma once

#include "CButton.h"
#include "CComboBox.h"
#include "CSliderCtrl.h"
#include "MCDialogEx.h"

#include <QIcon>
#include <array>

class CTransferFunctionPane;

class CDlgTransferFunction : public MCDialogEx
{
  public:
    static constexpr UINT IDD = 1057;
    static constexpr int IDC_NEW = 8053;
    static constexpr int IDC_SAVE = 8051;
    static constexpr int IDC_DELETE = 8023;
    static constexpr int IDC_INVERT = 8052;
    static constexpr int IDC_FUNCTION = 5015;
    static constexpr int IDC_TRANSPARENCY = 5810;
    static constexpr int IDC_SMOOTHNESS = 5811;

    explicit CDlgTransferFunction(CTransferFunctionPane* pPane);

    BOOL OnInitDialog() override;
    // "Save" and "Delete" are enabled exactly while a user function is selected.
    void UpdateButtons();
    // The translated tooltip of a button; empty for other controls.
    static CString GetToolTipText(UINT nID);

    void OnSelChangeFunction();
    void OnNew();
    void OnSave();
    void OnDelete();
    void OnInvert();

    CComboBox m_comboFunctions;
    CSliderCtrl m_sliderOpacityStrength;
    CSliderCtrl m_sliderSmoothness;
    CButton m_btnNew, m_btnSave, m_btnDelete, m_btnInvert;
    int m_nOpacityStrength = 10;
    int m_nSmoothness = 3;
    int m_nBuiltIn = 0;
    // New, Save, Delete, Invert: loaded by the pane.
    std::array<QIcon, 4> m_icons;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

  private:
    CTransferFunctionPane* m_pPane;
};
