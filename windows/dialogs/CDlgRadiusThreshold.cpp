/*
 * Offers two filters that take a radius and a threshold, with the mode choosing the filter and its
 * starting threshold. OnInitDialog sets the limits first, as the ranges and the starting threshold
 * are derived from them.
 */
#include "CDlgRadiusThreshold.h"

#include "CImageProc.h"

CDlgRadiusThreshold::CDlgRadiusThreshold(int nHelpContext, CDicomDoc* pDoc, CDicomSeries* pSeries,
                                         CWnd* pParent)
    : CDlgFilterParameters(1046, kRadius | kThreshold, nHelpContext, pDoc, pSeries, pParent)
{
}

BOOL CDlgRadiusThreshold::OnInitDialog()
{
    InitTitleAndLimits();
    m_sliderRadius.SetRange(1, m_nMaxRadius, FALSE);
    m_sliderRadius.SetPos(m_nRadius);
    // Local averaging starts halfway up the range, dust and scratches at 0.
    m_nThreshold = m_nMode == 0 ? m_nMaxThreshold / 2 : 0;
    m_sliderThreshold.SetRange(0, m_nMaxThreshold, FALSE);
    m_sliderThreshold.SetPos(m_nThreshold);
    // Brings the threshold just chosen into the controls; a maximum of 255 starts mode 0 at 127.
    UpdateData(FALSE);
    return TRUE;
}

MCImage* CDlgRadiusThreshold::RunFilter(CImageProc& proc)
{
    switch (m_nMode)
    {
    case 0:
        return proc.LocalAveraging(m_nRadius, m_nThreshold);
    case 1:
        return proc.DustAndScratches(m_nRadius, m_nThreshold);
    default:
        return nullptr;
    }
}
