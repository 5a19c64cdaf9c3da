/*
 * Two edit boxes hold one speed as reciprocals: a change in either is read into the members,
 * converted as 1000 / x and written back to both. The mode list enables one box at a time, so the
 * user types in one while the other follows. On the way to the boxes DoDataExchange rounds the
 * members themselves, not just the text. The button for the original value is refreshed after each
 * conversion.
 */
#include "MCDlgMovieOptions.h"

#include "CWinApp.h"
#include "DialogText.h"

#include <QLineEdit>

#include <charconv>
#include <cmath>

MCDlgMovieOptions::MCDlgMovieOptions(CWnd* parent) : MCDialogEx(4438, parent, true) {}

// Halves go up because 0.5 is added before floor: 1000 / 30 = 33.333 gives 3333.83, then 3333,
// then 33.33.
double MCDlgMovieOptions::RoundTwoDecimals(double value)
{
    return std::floor(value * 100.0 + 0.5) / 100.0;
}

namespace
{
// "%.2f" and back, with a point whatever the locale, so the boxes show what a frame time can hold.
double TwoDecimals(double value)
{
    if (!std::isfinite(value)) return 0;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    double back = 0;
    // A number too long for the 64 characters makes to_chars fail and is returned unrounded.
    if (written.ec != std::errc() || std::from_chars(text, written.ptr, back).ec != std::errc()) return value;
    return back;
}
} // namespace

void MCDlgMovieOptions::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3065, m_comboMode);
    DDX_Control(pDX, 3204, m_checkUpdateHeader);
    if (!pDX->m_bSaveAndValidate)
    {
        m_dFrameTime = TwoDecimals(m_dFrameTime);
        m_dFramesPerSecond = TwoDecimals(m_dFramesPerSecond);
    }
    DDX_Text(pDX, 2726, m_dFrameTime);
    DDX_Text(pDX, 2727, m_dFramesPerSecond);
    DDX_Check(pDX, 3204, m_bUpdateHeader);
}

BOOL MCDlgMovieOptions::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    m_comboMode.ResetContent();
    m_comboMode.AddString(DialogText::Load(u"Frame time"));
    m_comboMode.AddString(DialogText::Load(u"Frames per second"));
    // The frame time wins over a rate set by the caller: 40 ms gives 25. Without a positive frame
    // time the caller's rate stays.
    if (m_dFrameTime > 0) m_dFramesPerSecond = 1000.0 / m_dFrameTime;
    UpdateOriginalButton();
    UpdateData(FALSE);
    // Entry 0 is the frame time, so the other box has to start disabled to match.
    m_comboMode.SetCurSel(0);
    GetDlgItem(2727)->EnableWindow(FALSE);
    FocusEdit(2726);
    return FALSE;
}

void MCDlgMovieOptions::UpdateOriginalButton()
{
    // An original of 0 means there is nothing to go back to. The comparison is exact, so a
    // difference in the last digit enables the button.
    GetDlgItem(3380)->EnableWindow(m_dOriginalFrameTime != 0 && m_dOriginalFrameTime != m_dFrameTime);
}

void MCDlgMovieOptions::FocusEdit(int id)
{
    CWnd* edit = GetDlgItem(id);
    if (auto* e = qobject_cast<QLineEdit*>(edit->GetWidget())) e->selectAll();
    edit->SetFocus();
}

BOOL MCDlgMovieOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == 3065 && (code == CBN_SELCHANGE || code == CBN_CLOSEUP))
        OnSelchangeMode();
    else if (id == 2726 && code == EN_CHANGE)
        OnChangeFrameTime();
    else if (id == 2727 && code == EN_CHANGE)
        OnChangeFramesPerSecond();
    else if (id == 3380 && code == BN_CLICKED)
        OnOriginalValue();
    else if (id == 3361 && code == BN_CLICKED)
    {
        if (CWinApp* app = AfxGetApp()) app->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
    }
    else
        return MCDialogEx::OnCommand(wParam, lParam);
    return TRUE;
}

void MCDlgMovieOptions::OnSelchangeMode()
{
    const bool frameTime = m_comboMode.GetCurSel() == 0;
    // The box must be enabled before FocusEdit, since a disabled widget cannot take the focus.
    GetDlgItem(2726)->EnableWindow(frameTime);
    GetDlgItem(2727)->EnableWindow(!frameTime);
    FocusEdit(frameTime ? 2726 : 2727);
}

void MCDlgMovieOptions::OnChangeFrameTime()
{
    // While the box is empty the user is still typing.
    if (GetDlgItem(2726)->GetWindowTextLength() == 0 || !UpdateData(TRUE)) return;
    // A frame time of 3 gives 333.33; zero or a negative entry gives 0 instead of a division.
    m_dFramesPerSecond = m_dFrameTime > 0 ? RoundTwoDecimals(1000.0 / m_dFrameTime) : 0;
    UpdateData(FALSE);
    UpdateOriginalButton();
}

void MCDlgMovieOptions::OnChangeFramesPerSecond()
{
    if (GetDlgItem(2727)->GetWindowTextLength() == 0 || !UpdateData(TRUE)) return;
    m_dFrameTime = m_dFramesPerSecond > 0 ? RoundTwoDecimals(1000.0 / m_dFramesPerSecond) : 0;
    UpdateData(FALSE);
    UpdateOriginalButton();
}

void MCDlgMovieOptions::OnOriginalValue()
{
    m_dFrameTime = m_dOriginalFrameTime;
    m_dFramesPerSecond = m_dOriginalFrameTime > 0 ? 1000.0 / m_dOriginalFrameTime : 0;
    UpdateData(FALSE);
    // Disabled directly, not by comparison: UpdateData has just rounded m_dFrameTime, so an
    // original of 33.3333 would differ from 33.33 and leave the button enabled.
    GetDlgItem(3380)->EnableWindow(FALSE);
}
