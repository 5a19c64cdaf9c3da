// The common part of the filter parameter dialogs: up to three whole-number parameters each with a
// slider, a value box and a spin, a preview of the filter on the active frame, and the frame's image
// given back on OK and Cancel. The opener runs the filter on the series after OK.
#pragma once

#include "CSliderCtrl.h"
#include "CString.h"
#include "MCDialogEx.h"
#include "MCEditDisabled.h"
#include "MCFramePreview.h"

class CDicomDoc;
class CDicomSeries;
class CImageProc;
class MCImage;

class CDlgFilterParameters : public MCDialogEx
{
  public:
    ~CDlgFilterParameters() override;

    // The largest radius for an image of that size: half the smaller side less one, within 1 and 12.
    static int GetMaxRadius(unsigned nWidth, unsigned nHeight);

    int m_nHelpContext;
    CDicomDoc* m_pDoc;
    CDicomSeries* m_pSeries;
    CString m_strTitle;
    // The active frame's image when the dialog was made (null without one), and the preview shown now.
    MCImage* m_pSourceImage = nullptr;
    MCImage* m_pPreviewImage = nullptr;
    int m_nMode = 0;
    int m_nRadius = 1;
    int m_nMaxRadius = 1;
    int m_nThreshold = 0;
    int m_nMaxThreshold = 0;
    int m_nAmount = 0;
    int m_nMaxAmount = 100;
    CSliderCtrl m_sliderRadius, m_sliderThreshold, m_sliderAmount;
    MCEditDisabled m_editRadius, m_editThreshold, m_editAmount;

    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnDeltaPosRadius(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeltaPosThreshold(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeltaPosAmount(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPreview();
    void OnHelp();
    void OnOK() override;
    void OnCancel() override;

  protected:
    enum Parameter : unsigned
    {
        kRadius = 1,
        kThreshold = 2,
        kAmount = 4
    };
    CDlgFilterParameters(UINT nTemplate, unsigned nParameters, int nHelpContext, CDicomDoc* pDoc,
                         CDicomSeries* pSeries, CWnd* pParent);

    void DoDataExchange(CDataExchange* pDX) override;
    // The base dialog and the title; then the limits from the source image (both stay 0 without one).
    void InitTitleAndLimits();
    // The mode's filter on the processor bound to the source image; a new image or null.
    virtual MCImage* RunFilter(CImageProc& proc) = 0;

    // The amount spin stops at m_nMaxAmount only where this is set.
    bool m_bClampAmountSpin = true;

  private:
    void DeltaPos(int& value, int lower, int upper, bool clampUpper, CSliderCtrl& slider, NMHDR* pNMHDR,
                  LRESULT* pResult);
    void GiveBackSource();

    unsigned m_nParameters;
    MCFramePreview m_preview;
};
