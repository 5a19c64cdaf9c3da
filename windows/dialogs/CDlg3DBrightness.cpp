/*
 * Carries one slider position between the settings, the dialog and the 3D view. Initialisation
 * loads it, each scroll message sends it to two of the view's models as a factor, and destruction
 * writes it back.
 */
#include "CDlg3DBrightness.h"

#include "C3DViewBase.h"
#include "CDicomDoc.h"
#include "CWinApp.h"

CDlg3DBrightness::CDlg3DBrightness() : MCDialogEx(1044, nullptr, true) {}

void CDlg3DBrightness::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 5812, m_sliderBrightness);
}

BOOL CDlg3DBrightness::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    m_sliderBrightness.SetRange(0, 30, TRUE);
    // With nothing stored the slider starts at 10, which is a factor of 1.0.
    m_nBrightness = AfxGetApp()->GetProfileInt(u"Settings", u"3D Brightness", 10);
    m_sliderBrightness.SetPos(m_nBrightness);
    return TRUE;
}

// Without a slider window the last value stays, so the member can be read at any time.
void CDlg3DBrightness::ReadSlider()
{
    if (m_sliderBrightness.GetSafeHwnd()) m_nBrightness = m_sliderBrightness.GetPos();
}

void CDlg3DBrightness::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // The position is stored before the view is looked up, so a move made without a view is still
    // saved on closing.
    MCDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
    ReadSlider();
    CDicomDoc* pDoc = m_pDoc ? m_pDoc : g_pDicomDoc.load();
    C3DViewBase* pView = pDoc ? pDoc->Get3DView() : nullptr;
    if (!pView) return;
    // The isosurface is lit, not ray-cast: it has no brightness.
    const float fBrightness = static_cast<float>(m_nBrightness) / 10.0f;
    pView->SetModelEffectFloat(C3DViewBase::kModelTransferFunction, "Brightness", fBrightness);
    pView->SetModelEffectFloat(C3DViewBase::kModelMIP, "Brightness", fBrightness);
}

void CDlg3DBrightness::OnDestroy()
{
    // The slider is read before the base class handles the destruction.
    ReadSlider();
    AfxGetApp()->WriteProfileInt(u"Settings", u"3D Brightness", m_nBrightness);
    MCDialogEx::OnDestroy();
}
