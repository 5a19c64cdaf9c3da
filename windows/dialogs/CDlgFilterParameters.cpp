/*
 * Drives the controls, preview and closing of a filter dialog for its derived classes. The bits of
 * m_nParameters decide which of the radius, threshold and amount rows are bound and read. Sliders
 * and spins write the value members and UpdateData shows them in the edits; Preview reads the
 * edits back and hands the derived class's RunFilter to m_preview. OK and Cancel both restore the
 * source image before ending the dialog, and the chosen values stay in the members for the opener.
 */
#include "CDlgFilterParameters.h"

#include "CDicomDoc.h"
#include "CImageProc.h"
#include "CWaitCursor.h"
#include "CWinApp.h"
#include "MCImage.h"

CDlgFilterParameters::CDlgFilterParameters(UINT nTemplate, unsigned nParameters, int nHelpContext,
                                           CDicomDoc* pDoc, CDicomSeries* pSeries, CWnd* pParent)
    : MCDialogEx(nTemplate, pParent, true), m_nHelpContext(nHelpContext), m_pDoc(pDoc), m_pSeries(pSeries),
      m_nParameters(nParameters), m_preview(pSeries)
{
    m_pSourceImage = m_preview.GetSource();
    MapCommand(8001, [this]() { OnPreview(); });
    MapCommand(8000, [this]() { OnHelp(); });
    MapNotify(6013, UDN_DELTAPOS, [this](NMHDR* p, LRESULT* r) { OnDeltaPosRadius(p, r); });
    MapNotify(6014, UDN_DELTAPOS, [this](NMHDR* p, LRESULT* r) { OnDeltaPosThreshold(p, r); });
    MapNotify(6015, UDN_DELTAPOS, [this](NMHDR* p, LRESULT* r) { OnDeltaPosAmount(p, r); });
}

CDlgFilterParameters::~CDlgFilterParameters() = default;

int CDlgFilterParameters::GetMaxRadius(unsigned nWidth, unsigned nHeight)
{
    // Whole-number halving: 512 x 512 gives h = 256 and a radius of 12, 512 x 20 gives h = 10 and
    // 9, 3 x 3 gives h = 1 and so 1.
    const int h = static_cast<int>(std::min(nWidth, nHeight) / 2);
    if (h < 2) return 1;
    return h > 13 ? 12 : h - 1;
}

void CDlgFilterParameters::DoDataExchange(CDataExchange* pDX)
{
    MCDialogEx::DoDataExchange(pDX);
    // A row without its bit is never attached, so its slider has no window to ask; OnHScroll tests
    // the same bits for that reason.
    if (m_nParameters & kRadius)
    {
        DDX_Control(pDX, 5807, m_sliderRadius);
        DDX_Control(pDX, 7037, m_editRadius);
        DDX_Text(pDX, 7037, m_nRadius);
    }
    if (m_nParameters & kThreshold)
    {
        DDX_Control(pDX, 5808, m_sliderThreshold);
        DDX_Control(pDX, 7038, m_editThreshold);
        DDX_Text(pDX, 7038, m_nThreshold);
    }
    if (m_nParameters & kAmount)
    {
        DDX_Control(pDX, 5809, m_sliderAmount);
        DDX_Control(pDX, 7039, m_editAmount);
        DDX_Text(pDX, 7039, m_nAmount);
    }
}

void CDlgFilterParameters::InitTitleAndLimits()
{
    MCDialogEx::OnInitDialog();
    SetTitle(m_strTitle);
    // Without a source image the limits keep their initial values, 1 for the radius and 0 for the
    // threshold. An image without a pixel buffer gets the same two below.
    if (!m_pSourceImage) return;
    const bool bBuffer = m_pSourceImage->GetImage() != nullptr;
    m_nMaxRadius = bBuffer ? GetMaxRadius(m_pSourceImage->GetWidth(), m_pSourceImage->GetHeight()) : 1;
    // The threshold is a difference of pixel values, so the spread is its limit: values from -1000
    // to 3000 allow 4000.
    m_nMaxThreshold = bBuffer ? m_pSourceImage->GetMaxValue() - m_pSourceImage->GetMinValue() : 0;
}

void CDlgFilterParameters::OnHScroll(UINT, UINT, CWnd*)
{
    if (m_nParameters & kRadius) m_nRadius = m_sliderRadius.GetPos();
    if (m_nParameters & kThreshold) m_nThreshold = m_sliderThreshold.GetPos();
    if (m_nParameters & kAmount) m_nAmount = m_sliderAmount.GetPos();
    UpdateData(FALSE);
}

void CDlgFilterParameters::DeltaPos(int& value, int lower, int upper, bool clampUpper, CSliderCtrl& slider,
                                    NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    // The delta is subtracted: an iDelta of -1 turns 5 into 6, +1 turns it into 4. The step starts
    // from the member, which the slider handler also writes.
    value -= pUpDown->iDelta;
    if (value < lower) value = lower;
    if (clampUpper && value > upper) value = upper;
    UpdateData(FALSE);
    slider.SetPos(value);
    *pResult = 0;
}

void CDlgFilterParameters::OnDeltaPosRadius(NMHDR* pNMHDR, LRESULT* pResult)
{
    DeltaPos(m_nRadius, 1, m_nMaxRadius, true, m_sliderRadius, pNMHDR, pResult);
}

void CDlgFilterParameters::OnDeltaPosThreshold(NMHDR* pNMHDR, LRESULT* pResult)
{
    DeltaPos(m_nThreshold, 0, m_nMaxThreshold, true, m_sliderThreshold, pNMHDR, pResult);
}

void CDlgFilterParameters::OnDeltaPosAmount(NMHDR* pNMHDR, LRESULT* pResult)
{
    DeltaPos(m_nAmount, 0, m_nMaxAmount, m_bClampAmountSpin, m_sliderAmount, pNMHDR, pResult);
}

void CDlgFilterParameters::OnPreview()
{
    UpdateData(TRUE);
    if (!m_pSeries || !m_pSourceImage) return;
    // Three outcomes: an empty result returns without a redraw, false redraws but leaves
    // m_pPreviewImage as it was, and true also takes over the new image.
    const std::optional<bool> shown =
        m_preview.ShowFiltered([this](CImageProc& proc) { return RunFilter(proc); });
    if (!shown) return;
    if (*shown) m_pPreviewImage = m_preview.GetShown();
    if (m_pDoc) m_pDoc->RedrawImageViews(false);
}

void CDlgFilterParameters::GiveBackSource()
{
    // Restore comes first; the source pointer is then fetched anew and the preview pointer
    // dropped, so that neither member refers to the state before it.
    m_preview.Restore();
    m_pPreviewImage = nullptr;
    m_pSourceImage = m_preview.GetSource();
}

void CDlgFilterParameters::OnOK()
{
    // Only OK reads the edits into the members; Cancel leaves out this step.
    UpdateData(TRUE);
    GiveBackSource();
    EndDialog(IDOK);
}

void CDlgFilterParameters::OnCancel()
{
    GiveBackSource();
    EndDialog(IDCANCEL);
}

void CDlgFilterParameters::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp()) pApp->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
}
