/*
 * Takes an amount from 0 to 100 from a slider and runs the edge enhancement with it; a mode other
 * than 0 yields no image.
 */
#include "CDlgAmount.h"

#include "CImageProc.h"

CDlgAmount::CDlgAmount(CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent)
    : CDlgFilterParameters(1048, kAmount, 98797, pDoc, pSeries, pParent)
{
    m_nAmount = 0;
    m_nMaxAmount = 100;
}

BOOL CDlgAmount::OnInitDialog()
{
    InitTitleAndLimits();
    m_sliderAmount.SetRange(0, m_nMaxAmount, FALSE);
    m_sliderAmount.SetPos(m_nAmount);
    return TRUE;
}

MCImage* CDlgAmount::RunFilter(CImageProc& proc)
{
    return m_nMode == 0 ? proc.EdgeEnhancement(m_nAmount) : nullptr;
}
