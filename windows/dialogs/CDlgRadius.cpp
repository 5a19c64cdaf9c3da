/*
 * Supplies the radius slider and the filter call for four masks that share one dialog template.
 * The opener's mode picks the mask in RunFilter; the rest of the work lies in
 * CDlgFilterParameters.
 */
#include "CDlgRadius.h"

#include "CImageProc.h"

CDlgRadius::CDlgRadius(int nHelpContext, CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent)
    : CDlgFilterParameters(1045, kRadius, nHelpContext, pDoc, pSeries, pParent)
{
}

BOOL CDlgRadius::OnInitDialog()
{
    InitTitleAndLimits();
    // Nothing to filter: the opener runs nothing.
    if (!m_pSourceImage)
    {
        EndDialog(-1);
        return TRUE;
    }
    // The range is set before the position, which the slider would otherwise clip to its old
    // range.
    m_sliderRadius.SetRange(1, m_nMaxRadius, FALSE);
    m_sliderRadius.SetPos(m_nRadius);
    return TRUE;
}

MCImage* CDlgRadius::RunFilter(CImageProc& proc)
{
    // Max is mode 2 and Median 3, unlike the menu's order.
    switch (m_nMode)
    {
    case 0:
        return proc.Blur(m_nRadius);
    case 1:
        return proc.Min(m_nRadius);
    case 2:
        return proc.Max(m_nRadius);
    case 3:
        return proc.Median(m_nRadius);
    default:
        // An unknown mode yields no image.
        return nullptr;
    }
}
