/*
 * Runs the strip of controls above the graph and passes what the user does to the pane that owns
 * it. The sliders and the combo box meet in two members, the opacity strength and the smoothness:
 * choosing a function loads them from the list entry, moving a slider writes them into the
 * editor's function and the 3D view. The buttons hold no logic of their own but call the pane or
 * its editor. Edits touch the editor's copy, so the list entry stays as it was until Save.
 */
#include "CDlgTransferFunction.h"

#include "CLocale.h"
#include "CTransferFunctionPane.h"
#include "ITransferFunctionView.h"
#include "QtConvert.h"

#include <QPushButton>

CDlgTransferFunction::CDlgTransferFunction(CTransferFunctionPane* pPane)
    : MCDialogEx(IDD, nullptr, false), m_pPane(pPane)
{
    MapCommand(IDC_FUNCTION, [this] { OnSelChangeFunction(); });
    MapCommand(IDC_NEW, [this] { OnNew(); });
    MapCommand(IDC_SAVE, [this] { OnSave(); });
    MapCommand(IDC_DELETE, [this] { OnDelete(); });
    MapCommand(IDC_INVERT, [this] { OnInvert(); });
}

void CDlgTransferFunction::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_FUNCTION, m_comboFunctions);
    DDX_Control(pDX, IDC_TRANSPARENCY, m_sliderOpacityStrength);
    DDX_Control(pDX, IDC_SMOOTHNESS, m_sliderSmoothness);
    DDX_Control(pDX, IDC_NEW, m_btnNew);
    DDX_Control(pDX, IDC_SAVE, m_btnSave);
    DDX_Control(pDX, IDC_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_INVERT, m_btnInvert);
    // The positions are written only once the slider has a widget; reading back takes both sliders
    // at once, whichever moved.
    if (!pDX->m_bSaveAndValidate && m_sliderOpacityStrength.GetWidget())
    {
        m_sliderOpacityStrength.SetPos(m_nOpacityStrength);
        m_sliderSmoothness.SetPos(m_nSmoothness);
    }
    else if (pDX->m_bSaveAndValidate)
    {
        m_nOpacityStrength = m_sliderOpacityStrength.GetPos();
        m_nSmoothness = m_sliderSmoothness.GetPos();
    }
}

BOOL CDlgTransferFunction::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    const std::pair<CButton*, int> buttons[] = {
        {&m_btnNew, 0}, {&m_btnSave, 1}, {&m_btnDelete, 2}, {&m_btnInvert, 3}};
    for (const auto& [pButton, nIcon] : buttons)
        if (auto* b = qobject_cast<QPushButton*>(pButton->GetWidget()))
        {
            b->setIcon(m_icons[static_cast<size_t>(nIcon)]);
            // With the text gone the icon is the only label, so the tooltip has to name the
            // action.
            b->setText(QString());
            b->setToolTip(ToQString(GetToolTipText(static_cast<UINT>(pButton->GetDlgCtrlID()))));
        }
    m_btnSave.EnableWindow(FALSE);
    m_btnDelete.EnableWindow(FALSE);
    // Ranges come before UpdateData(FALSE), so that the positions are written with the final
    // limits in force. The strength counts in tenths: 0 to 50 stands for 0.0 to 5.0 in the view.
    m_sliderOpacityStrength.SetRange(0, 50, TRUE);
    m_sliderOpacityStrength.SetTicFreq(5);
    m_sliderSmoothness.SetRange(1, 5, TRUE);
    m_sliderSmoothness.SetTicFreq(1);
    UpdateData(FALSE);
    return TRUE;
}

CString CDlgTransferFunction::GetToolTipText(UINT nID)
{
    const char16_t* key = nullptr;
    switch (nID)
    {
    case IDC_DELETE:
        key = u"Delete the transfer function";
        break;
    case IDC_SAVE:
        key = u"Save the transfer function";
        break;
    case IDC_INVERT:
        key = u"Invert the colors/transfer function";
        break;
    case IDC_NEW:
        key = u"Create a new transfer function";
        break;
    default:
        return CString();
    }
    return CString(CLocale::LoadText(key));
}

void CDlgTransferFunction::UpdateButtons()
{
    const int nSel = m_comboFunctions.GetCurSel();
    // The combo box lists the built-in functions first, so the index alone tells the two kinds
    // apart. With m_nBuiltIn at 18, index 17 disables both buttons and index 18 enables them;
    // CB_ERR disables them too.
    const BOOL bUser = nSel != CB_ERR && nSel >= m_nBuiltIn;
    m_btnSave.EnableWindow(bUser);
    m_btnDelete.EnableWindow(bUser);
}

void CDlgTransferFunction::OnSelChangeFunction()
{
    const int nSel = m_comboFunctions.GetCurSel();
    if (m_pPane && nSel >= 0 && nSel < static_cast<int>(m_pPane->m_vFunctions.size()))
    {
        const CTransferFunction& tf = m_pPane->m_vFunctions[static_cast<size_t>(nSel)];
        // The editor takes a copy and sends it to the 3D view together with its strength and
        // smoothness, so the sliders below only have to follow.
        m_pPane->m_wndEditor.SetTransferFunction(tf);
        m_nOpacityStrength = tf.m_nOpacityStrength;
        m_nSmoothness = tf.m_nSmoothness;
        m_sliderOpacityStrength.SetPos(m_nOpacityStrength);
        m_sliderSmoothness.SetPos(m_nSmoothness);
        m_pPane->m_nCurrent = nSel;
    }
    UpdateButtons();
}

void CDlgTransferFunction::OnNew()
{
    if (m_pPane) m_pPane->NewFunction();
}

void CDlgTransferFunction::OnSave()
{
    if (m_pPane) m_pPane->SaveFunction(m_comboFunctions.GetCurSel());
}

void CDlgTransferFunction::OnDelete()
{
    if (m_pPane) m_pPane->DeleteFunction();
}

void CDlgTransferFunction::OnInvert()
{
    if (m_pPane) m_pPane->m_wndEditor.Invert();
}

void CDlgTransferFunction::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // Refreshes both members from the sliders first, since the branches below read the members and
    // not nPos.
    UpdateData(TRUE);
    if (m_pPane && pScrollBar)
    {
        CTransferFunction& tf = m_pPane->m_wndEditor.GetTransferFunction();
        ITransferFunctionView* pView = m_pPane->Get3DView();
        // Both sliders report here and are told apart by window handle.
        if (pScrollBar->GetSafeHwnd() == m_sliderOpacityStrength.GetSafeHwnd())
        {
            tf.m_nOpacityStrength = m_nOpacityStrength;
            // The view takes the strength as a factor: position 25 becomes 2.5. Smoothness goes
            // over unscaled.
            if (pView) pView->SetOpacityStrength(static_cast<float>(m_nOpacityStrength) / 10.0f);
        }
        else if (pScrollBar->GetSafeHwnd() == m_sliderSmoothness.GetSafeHwnd())
        {
            tf.m_nSmoothness = m_nSmoothness;
            if (pView) pView->SetSmoothness(m_nSmoothness);
        }
    }
    MCDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
}
