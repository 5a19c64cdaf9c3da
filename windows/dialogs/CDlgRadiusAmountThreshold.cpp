/*
 * Sets up three sliders for the unsharp mask and passes their values to it in RunFilter. The
 * constructor's amounts must be in place before OnInitDialog positions the slider.
 */
#include "CDlgRadiusAmountThreshold.h"

#include "CImageProc.h"

CDlgRadiusAmountThreshold::CDlgRadiusAmountThreshold(CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent)
    : CDlgFilterParameters(1047, kRadius | kAmount | kThreshold, 98773, pDoc, pSeries, pParent)
{
    m_nAmount = 100;
    m_nMaxAmount = 500;
    // The spin raises the amount past the slider's end; moving a slider brings it back.
    m_bClampAmountSpin = false;
}

BOOL CDlgRadiusAmountThreshold::OnInitDialog()
{
    InitTitleAndLimits();
    m_sliderRadius.SetRange(1, m_nMaxRadius, FALSE);
    m_sliderRadius.SetPos(m_nRadius);
    if (m_nMode == 0) m_nThreshold = 0;
    // The same upper end as m_nMaxAmount in the constructor; change both together.
    m_sliderAmount.SetRange(0, 500, FALSE);
    m_sliderAmount.SetPos(m_nAmount);
    m_sliderThreshold.SetRange(0, m_nMaxThreshold, FALSE);
    m_sliderThreshold.SetPos(m_nThreshold);
    return TRUE;
}

MCImage* CDlgRadiusAmountThreshold::RunFilter(CImageProc& proc)
{
    // Mode 0 is the only one with a filter; others give null.
    return m_nMode == 0 ? proc.Unsharp(m_nRadius, m_nAmount, m_nThreshold) : nullptr;
}
