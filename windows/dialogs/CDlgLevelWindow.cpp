/*
 * Keeps the window centre and width in step between the members, the edits tied to them by
 * UpdateData, and the sliders, which are set by hand. SetDocument loads the values from the active
 * series; user changes go the other way through Apply to the document. Dragging a slider changes
 * only the display, while letting it go or stepping a spin applies the values. The VOI LUT
 * controls bypass Apply: they write to the series and then have the document redraw its image
 * views.
 */
#include "CDlgLevelWindow.h"

#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DialogText.h"
#include "MCImage.h"

#include <algorithm>

namespace
{
// A slider's range between two limits given in either order, kept in nMin and nMax, and its position.
void SetSliderRange(CSliderCtrl& slider, int& nMin, int& nMax, int& nValue, int a, int b, int value)
{
    // Limits of 300 and -100 become the range -100 to 300. The sorted pair is stored because
    // StepByArrows passes it to std::clamp, which requires the lower limit not to exceed the
    // upper.
    nMin = std::min(a, b);
    nMax = std::max(a, b);
    slider.SetRange(nMin, nMax, TRUE);
    slider.SetPos(value);
    nValue = value;
}
} // namespace

CDlgLevelWindow::CDlgLevelWindow() : MCDialogEx(1040, nullptr, true)
{
    MapNotify(5804, NM_RELEASEDCAPTURE, [this](NMHDR* p, LRESULT* r) { OnReleasedCaptureCenter(p, r); });
    MapNotify(5805, NM_RELEASEDCAPTURE, [this](NMHDR* p, LRESULT* r) { OnReleasedCaptureWidth(p, r); });
    MapNotify(6011, UDN_DELTAPOS, [this](NMHDR* p, LRESULT* r) { OnDeltaPosCenter(p, r); });
    MapNotify(6000, UDN_DELTAPOS, [this](NMHDR* p, LRESULT* r) { OnDeltaPosWidth(p, r); });
    MapCommand(6533, [this]() { OnEnableVOILUT(); });
    MapCommand(5013, [this]() { OnSelChangeVOILUT(); });
}

void CDlgLevelWindow::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2022, m_staticCenter);
    DDX_Control(pDX, 5804, m_sliderCenter);
    DDX_Control(pDX, 7033, m_editCenter);
    DDX_Control(pDX, 6011, m_spinCenter);
    DDX_Control(pDX, 2023, m_staticWidth);
    DDX_Control(pDX, 5805, m_sliderWidth);
    DDX_Control(pDX, 7034, m_editWidth);
    DDX_Control(pDX, 6000, m_spinWidth);
    DDX_Control(pDX, 2024, m_staticVOILUT);
    DDX_Control(pDX, 5013, m_comboVOILUT);
    DDX_Control(pDX, 6533, m_checkVOILUT);
    DDX_Text(pDX, 7033, m_nCenter);
    DDX_Text(pDX, 7034, m_nWidth);
}

BOOL CDlgLevelWindow::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // This puts the controls in their empty state and also clears m_pDoc, so a document given
    // before the window existed has to be given again afterwards.
    SetDocument(nullptr);
    return TRUE;
}

void CDlgLevelWindow::SetCenterRange(int a, int b, int value)
{
    SetSliderRange(m_sliderCenter, m_nMinCenter, m_nMaxCenter, m_nCenter, a, b, value);
    UpdateData(FALSE);
}

void CDlgLevelWindow::SetWidthRange(int a, int b, int value)
{
    SetSliderRange(m_sliderWidth, m_nMinWidth, m_nMaxWidth, m_nWidth, a, b, value);
    UpdateData(FALSE);
}

void CDlgLevelWindow::SetRowsEnabled(bool bEnable)
{
    for (CWnd* w : std::initializer_list<CWnd*>{&m_spinCenter, &m_spinWidth, &m_editCenter, &m_editWidth,
                                                &m_sliderCenter, &m_sliderWidth})
        w->EnableWindow(bEnable);
}

void CDlgLevelWindow::LabelCheckBox()
{
    // The caption names what the next click will do, so a checked box reads "Disable". The text
    // doesn't follow the check state by itself: call this after every SetCheck.
    m_checkVOILUT.SetWindowText(DialogText::Load(CString(m_checkVOILUT.GetCheck() ? u"Disable" : u"Enable")));
}

void CDlgLevelWindow::SetDocument(CDicomDoc* pDoc)
{
    m_pDoc = pDoc;
    // Before the window exists only the pointer is kept, as there are no controls to fill.
    if (!GetSafeHwnd()) return;
    // A missing link anywhere in this chain ends in a null image and takes the empty branch. Past
    // that branch pSeries and pFrame are therefore known to be set and are used without a test.
    CDicomSeries* pSeries = pDoc ? pDoc->GetActiveSeries() : nullptr;
    CDicomFrame* pFrame = pSeries ? pSeries->GetFrame() : nullptr;
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    if (!pImage || pImage->IsColorImage())
    {
        // Nothing a window applies to: everything off, both rows at 0.
        SetCenterRange(0, 0, 0);
        SetWidthRange(0, 0, 0);
        SetRowsEnabled(false);
        m_checkVOILUT.EnableWindow(FALSE);
        m_staticVOILUT.EnableWindow(FALSE);
        m_comboVOILUT.EnableWindow(FALSE);
        m_comboVOILUT.ResetContent();
        m_checkVOILUT.SetCheck(0);
        LabelCheckBox();
        return;
    }
    SetRowsEnabled(true);
    // The limits come from the series, but the current centre and width are asked for the active
    // frame.
    const unsigned long f = static_cast<unsigned long>(pSeries->GetActiveFrame());
    SetCenterRange(pSeries->GetMinCenter(), pSeries->GetMaxCenter(), pSeries->GetCurrentCenter(f));
    SetWidthRange(pSeries->GetMinWidth(), pSeries->GetMaxWidth(), pSeries->GetCurrentWidth(f));

    const bool hasVOILUT = pSeries->HasVOILUT();
    m_staticVOILUT.EnableWindow(hasVOILUT);
    m_comboVOILUT.EnableWindow(hasVOILUT);
    m_comboVOILUT.ResetContent();
    const int n = pSeries->GetVOILUTCount();
    // The labels count from 1 and the combo's indices from 0: the LUT with index 2 is shown as
    // "3". SetCurSel below and the GetCurSel calls in the handlers work with the index, not the
    // label.
    for (int i = 1; i <= n; ++i)
    {
        CString item;
        item.Format(u"%d", i);
        m_comboVOILUT.AddString(item);
    }
    m_comboVOILUT.SetCurSel(pFrame->GetVOILUT());
    m_checkVOILUT.EnableWindow(hasVOILUT);
    m_checkVOILUT.SetCheck(pSeries->IsVOILUTEnabled() ? 1 : 0);
    LabelCheckBox();
}

void CDlgLevelWindow::Apply()
{
    // Both values are sent together, so a change of centre passes the present width along.
    // Handlers must update the members first, because the controls are not read here.
    if (m_pDoc) m_pDoc->ChangeWindowLevel(m_nCenter, m_nWidth);
}

void CDlgLevelWindow::FocusParent()
{
    if (CWnd* pParent = GetParent()) pParent->SetFocus();
}

void CDlgLevelWindow::OnReleasedCaptureCenter(NMHDR*, LRESULT* pResult)
{
    // The release notification carries no position, so it is taken from the slider.
    m_nCenter = m_sliderCenter.GetPos();
    UpdateData(FALSE);
    Apply();
    FocusParent();
    *pResult = 0;
}

void CDlgLevelWindow::OnReleasedCaptureWidth(NMHDR*, LRESULT* pResult)
{
    m_nWidth = m_sliderWidth.GetPos();
    UpdateData(FALSE);
    Apply();
    FocusParent();
    *pResult = 0;
}

void CDlgLevelWindow::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    MCDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
    // Shown while the slider moves; applied only when it is let go or by a spin.
    m_nCenter = m_sliderCenter.GetPos();
    m_nWidth = m_sliderWidth.GetPos();
    UpdateData(FALSE);
}

void CDlgLevelWindow::OnDeltaPosCenter(NMHDR* pNMHDR, LRESULT* pResult)
{
    StepByArrows(*reinterpret_cast<NMUPDOWN*>(pNMHDR), m_nCenter, m_nMinCenter, m_nMaxCenter, m_sliderCenter);
    *pResult = 0;
}

void CDlgLevelWindow::OnDeltaPosWidth(NMHDR* pNMHDR, LRESULT* pResult)
{
    StepByArrows(*reinterpret_cast<NMUPDOWN*>(pNMHDR), m_nWidth, m_nMinWidth, m_nMaxWidth, m_sliderWidth);
    *pResult = 0;
}

void CDlgLevelWindow::StepByArrows(const NMUPDOWN& upDown, int& nValue, const int& nMin, const int& nMax,
                                   CSliderCtrl& slider)
{
    // Reads both edits, which brings a typed number into nValue, a reference to m_nCenter or
    // m_nWidth, before the step is taken from it.
    UpdateData(TRUE);
    // The delta counts downwards: 40 with an iDelta of 1 becomes 39. The clamp also pulls in a
    // typed number: 900 in a range of 0 to 255 becomes 255 at the first step.
    nValue = std::clamp(nValue - upDown.iDelta, nMin, nMax);
    UpdateData(FALSE);
    slider.SetPos(nValue);
    Apply();
}

void CDlgLevelWindow::OnEnableVOILUT()
{
    const bool bChecked = m_checkVOILUT.GetCheck() != 0;
    LabelCheckBox();
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    // With no active series the click is undone: the box is cleared and the caption, already
    // changed above, is set again.
    if (!pSeries)
    {
        if (bChecked) m_checkVOILUT.SetCheck(0);
        LabelCheckBox();
        return;
    }
    // The LUT is chosen before the switch, so enabling starts with the one the combo shows.
    pSeries->SetVOILUT(m_comboVOILUT.GetCurSel());
    pSeries->EnableVOILUT(bChecked);
    m_pDoc->RedrawImageViews(false);
    FocusParent();
}

void CDlgLevelWindow::OnSelChangeVOILUT()
{
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetActiveSeries() : nullptr;
    // While the box is off, a choice stays in the combo alone; OnEnableVOILUT picks it up when the
    // box is checked.
    if (!pSeries || !m_checkVOILUT.GetCheck()) return;
    pSeries->SetVOILUT(m_comboVOILUT.GetCurSel());
    // Choosing a LUT leaves the frames' bitmaps as they were: they are dropped here so the new one shows.
    for (unsigned long i = 0; i < pSeries->GetFrameCount(); ++i)
        if (CDicomFrame* pFrame = pSeries->GetFrame(i)) pFrame->DiscardBitmap();
    // The redraw has to follow the loop above, or the views would be drawn from the old bitmaps.
    m_pDoc->RedrawImageViews(false);
}
