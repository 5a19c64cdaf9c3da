// The modeless "3D Brightness" tool window: one slider in tenths that brightens the transfer-function
// and MIP models of the 3D view, remembered in the settings.
#pragma once

#include "CSliderCtrl.h"
#include "MCDialogEx.h"

class CDicomDoc;

class CDlg3DBrightness : public MCDialogEx
{
  public:
    CDlg3DBrightness();

    BOOL OnInitDialog() override;

    // Brightness in tenths, 0 to 30.
    int m_nBrightness = 5;
    CSliderCtrl m_sliderBrightness;
    // The document whose 3D view the slider drives; the program's document when null.
    CDicomDoc* m_pDoc = nullptr;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // Stores the slider's value as "3D Brightness".
    void OnDestroy() override;

  private:
    void ReadSlider();
};
