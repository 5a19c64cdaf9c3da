/*
 * Owns the list of transfer functions and keeps three things in step with it: the combo box of the
 * tool strip, the graph editor and the user's file. An index means the same function in
 * m_vFunctions and in the combo box, and m_nBuiltIn marks where the user's functions begin. The
 * constructor fills the list before any window exists, OnCreate shows it, and the destructor
 * writes the user's part back. The editor works on a copy, which SaveFunction and NewFunction
 * bring back into the list.
 */
#include "CTransferFunctionPane.h"

#include "BuiltInTransferFunctions.h"
#include "CDlgTransferFunctionName.h"
#include "ShellFolders.h"
#include "TransferFunctionFile.h"
#include "TransferFunctionIcons.h"
#include "WinServices.h"

namespace
{
constexpr const char16_t* kFileName = u"tfunctions.dat";
}

// The strip gets this pane while the pane is still being constructed; its constructor only stores
// the pointer and uses it later, from its commands.
CTransferFunctionPane::CTransferFunctionPane() : m_dlgTransferFunction(this)
{
    m_dlgTransferFunction.m_icons = {
        LoadTransferFunctionIcon(IDI_TF_NEW), LoadTransferFunctionIcon(IDI_TF_SAVE),
        LoadTransferFunctionIcon(IDI_TF_DELETE), LoadTransferFunctionIcon(IDI_TF_INVERT)};
    const CRect desktop = CWinServices::DesktopMetrics().DesktopRect();
    // The graph's lengths are laid out for a desktop of 1920 by 1080 and scaled from there: 2560
    // by 1440 gives 1.333 on both axes.
    m_wndEditor.m_dScaleX = desktop.Width() / 1920.0;
    m_wndEditor.m_dScaleY = desktop.Height() / 1080.0;
    m_wndEditor.m_hPointCursor = CWndTransferFunction::IDC_POINT;
    AddBuiltInFunctions();
    m_nCurrent = 0;
}

CTransferFunctionPane::~CTransferFunctionPane()
{
    SaveTransferFunctions();
    // The children go before the pane's window takes their widgets with it.
    m_wndEditor.DestroyWindow();
    m_dlgTransferFunction.DestroyWindow();
}

void CTransferFunctionPane::AddBuiltInFunctions()
{
    AddBuiltInTransferFunctions(m_vFunctions);
    // The count has to be taken between the two loads, as it is the border that saving, deleting
    // and the strip's buttons rely on.
    m_nBuiltIn = static_cast<int>(m_vFunctions.size());
    LoadTransferFunctions(m_vFunctions);
}

std::string CTransferFunctionPane::GetTransferFunctionsPath()
{
    CString folder;
    if (!GetAppDataFolder(folder)) return std::string();
    return (folder + kFileName).ToUtf8();
}

void CTransferFunctionPane::LoadTransferFunctions(std::vector<CTransferFunction>& list)
{
    const std::string path = GetTransferFunctionsPath();
    // The leading :: picks the free function; the member of the same name would otherwise hide it.
    if (!path.empty()) ::LoadTransferFunctions(path, list);
}

bool CTransferFunctionPane::SaveTransferFunctions() const
{
    const std::string path = GetTransferFunctionsPath();
    // The whole list goes over with the index of the first function to write, so the built-in ones
    // stay out of the file.
    return !path.empty() && ::SaveTransferFunctions(path, m_vFunctions, static_cast<size_t>(m_nBuiltIn));
}

void CTransferFunctionPane::Set3DViewSource(std::function<ITransferFunctionView*()> fnGet3DView)
{
    m_wndEditor.m_fnGet3DView = std::move(fnGet3DView);
}

ITransferFunctionView* CTransferFunctionPane::Get3DView() const
{
    return m_wndEditor.m_fnGet3DView ? m_wndEditor.m_fnGet3DView() : nullptr;
}

int CTransferFunctionPane::OnCreate()
{
    if (!m_dlgTransferFunction.Create(CDlgTransferFunction::IDD, this)) return -1;
    // The strip keeps its own copy of the border, which UpdateButtons compares the selection with.
    m_dlgTransferFunction.m_nBuiltIn = m_nBuiltIn;
    FillFunctionList();
    m_dlgTransferFunction.m_comboFunctions.SetCurSel(m_nCurrent);
    if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_vFunctions.size()))
    {
        const CTransferFunction& tf = m_vFunctions[static_cast<size_t>(m_nCurrent)];
        // Members and slider positions are set together, because the strip exchanges them only in
        // UpdateData.
        m_dlgTransferFunction.m_nOpacityStrength = tf.m_nOpacityStrength;
        m_dlgTransferFunction.m_nSmoothness = tf.m_nSmoothness;
        m_dlgTransferFunction.m_sliderOpacityStrength.SetPos(tf.m_nOpacityStrength);
        m_dlgTransferFunction.m_sliderSmoothness.SetPos(tf.m_nSmoothness);
    }
    if (!m_wndEditor.Create(WS_CHILD | WS_VISIBLE, CRect(), this, IDC_EDITOR)) return -1;
    if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_vFunctions.size()))
        m_wndEditor.SetTransferFunction(m_vFunctions[static_cast<size_t>(m_nCurrent)]);
    return 0;
}

void CTransferFunctionPane::OnSize(UINT, int, int)
{
    // A resize can arrive before both children exist; there is nothing to lay out then.
    if (!m_dlgTransferFunction.GetSafeHwnd() || !m_wndEditor.GetSafeHwnd()) return;
    CRect strip, client;
    m_dlgTransferFunction.GetClientRect(&strip);
    GetClientRect(&client);
    m_dlgTransferFunction.MoveWindow(0, 0, strip.Width(), strip.Height());
    // The graph keeps fixed heights; below the strip it gets the rest of the pane.
    m_wndEditor.MoveWindow(0, strip.Height(), strip.Width(), std::max(0, client.Height() - strip.Height()));
}

void CTransferFunctionPane::FillFunctionList()
{
    CComboBox& combo = m_dlgTransferFunction.m_comboFunctions;
    combo.ResetContent();
    // The names must go in list order, since a combo box index is used directly as an index into
    // m_vFunctions.
    for (const CTransferFunction& tf : m_vFunctions)
        combo.AddString(tf.m_strName);
}

void CTransferFunctionPane::SaveFunction(int nIndex)
{
    // A missing selection arrives as CB_ERR (-1) and is ignored. Only the list in memory changes
    // here; SaveTransferFunctions writes the file.
    if (nIndex >= 0 && nIndex < static_cast<int>(m_vFunctions.size()))
        m_vFunctions[static_cast<size_t>(nIndex)] = m_wndEditor.GetTransferFunction();
}

void CTransferFunctionPane::NewFunction()
{
    CDlgTransferFunctionName dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // The new function starts from what the editor shows, unsaved changes included, while the list
    // entry those changes began from stays as it was.
    CTransferFunction tf = m_wndEditor.GetTransferFunction();
    tf.SetName(dlg.m_strName);
    m_vFunctions.push_back(tf);
    CComboBox& combo = m_dlgTransferFunction.m_comboFunctions;
    combo.AddString(tf.m_strName);
    combo.SetCurSel(combo.GetCount() - 1);
    m_dlgTransferFunction.UpdateButtons();
    m_nCurrent = combo.GetCurSel();
    m_wndEditor.SetTransferFunction(m_vFunctions[static_cast<size_t>(m_nCurrent)]);
}

void CTransferFunctionPane::DeleteFunction()
{
    CComboBox& combo = m_dlgTransferFunction.m_comboFunctions;
    m_nCurrent = combo.GetCurSel();
    // Built-in functions stay, whatever the buttons say.
    if (m_nCurrent < m_nBuiltIn || m_nCurrent >= static_cast<int>(m_vFunctions.size())) return;
    m_vFunctions.erase(m_vFunctions.begin() + m_nCurrent);
    // Deleting index 18 with 18 built-in functions selects index 17, the last built-in one.
    --m_nCurrent;
    // Erasing moves the later functions down by one, so the combo box is filled anew before the
    // selection is set.
    FillFunctionList();
    combo.SetCurSel(m_nCurrent);
    m_dlgTransferFunction.UpdateButtons();
    m_wndEditor.SetTransferFunction(m_vFunctions[static_cast<size_t>(m_nCurrent)]);
}
