// The modeless "Level - Window" tool window: reads and sets the window centre and width of the active
// series by sliders and spins, and switches and picks its VOI LUT.
#pragma once

#include "CButton.h"
#include "CComboBox.h"
#include "CSliderCtrl.h"
#include "CSpinButtonCtrl.h"
#include "CStatic.h"
#include "MCDialogEx.h"
#include "MCEditDisabled.h"

class CDicomDoc;

class CDlgLevelWindow : public MCDialogEx
{
  public:
    CDlgLevelWindow();

    BOOL OnInitDialog() override;
    // Binds the dialog to the document (null unbinds it) and refreshes every control from its active series.
    void SetDocument(CDicomDoc* pDoc);
    void SetCenterRange(int a, int b, int value);
    void SetWidthRange(int a, int b, int value);

    void OnReleasedCaptureCenter(NMHDR* pNMHDR, LRESULT* pResult);
    void OnReleasedCaptureWidth(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeltaPosCenter(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeltaPosWidth(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEnableVOILUT();
    void OnSelChangeVOILUT();

    CDicomDoc* m_pDoc = nullptr;
    int m_nMinCenter = 0;
    int m_nMaxCenter = 255;
    int m_nMinWidth = 0;
    int m_nMaxWidth = 255;
    int m_nCenter = 0;
    int m_nWidth = 0;

    CSliderCtrl m_sliderCenter;
    CSliderCtrl m_sliderWidth;
    MCEditDisabled m_editCenter;
    MCEditDisabled m_editWidth;
    CSpinButtonCtrl m_spinCenter;
    CSpinButtonCtrl m_spinWidth;
    CStatic m_staticCenter;
    CStatic m_staticWidth;
    CStatic m_staticVOILUT;
    CComboBox m_comboVOILUT;
    CButton m_checkVOILUT;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

  private:
    // Applies the shown values to the document, which refreshes this dialog.
    void Apply();
    // An arrow of a spin button: the value (re-read from its edit) steps against the delta within its
    // range; the edit and slider show it and it is applied.
    void StepByArrows(const NMUPDOWN& upDown, int& nValue, const int& nMin, const int& nMax,
                      CSliderCtrl& slider);
    void FocusParent();
    void SetRowsEnabled(bool bEnable);
    void LabelCheckBox();
};
