/*
 * Connects the image size dialog to m_size, the calculator that holds the old and new sizes, the
 * percentages and the constrain flag. Typing in a box arrives through OnCommand and a spin
 * button's step through OnNotify; both end in Run, which reads the controls, applies the change
 * and writes the results back. OnOK reports whether the size was changed.
 */
#include "MCDlgTagImageSize.h"

#include "CComboBox.h"
#include "CWinApp.h"

MCDlgTagImageSize::MCDlgTagImageSize(int helpContext, CWnd* parent)
    : MCDialogEx(119, parent, true), m_nHelpContext(helpContext)
{
}

void MCDlgTagImageSize::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, 3202, m_size.m_bConstrain);
    DDX_Text(pDX, 2718, m_size.m_nHeightPercent);
    DDX_Text(pDX, 2720, m_size.m_nWidthPercent);
    DDX_Text(pDX, 2719, m_size.m_nNewWidth);
    DDX_Text(pDX, 2717, m_size.m_nNewHeight);
    DDX_CBIndex(pDX, 3062, m_nResampleMethod);
}

BOOL MCDlgTagImageSize::OnInitDialog()
{
    // The methods are the list's own entries; the base translates them with the other texts.
    CComboBox methods;
    if (CWnd* item = GetDlgItem(3062))
    {
        // The local combo borrows the widget only to fill it and is detached before it goes out of
        // scope.
        methods.Attach(item->GetWidget());
        if (methods.GetCount() == 0)
            for (const char16_t* method :
                 {u"Nearest Neighbour", u"Bilinear Interpolation", u"Bicubic Interpolation"})
                methods.AddString(method);
        methods.Detach();
    }
    MCDialogEx::OnInitDialog();
    m_size.Open();
    UpdateData(FALSE);
    // Read after the base has translated the texts and kept without numbers, so that Run can build
    // the new size text afresh instead of appending to the last one.
    m_strWidthLabel = GetDlgItem(3102)->GetWindowText();
    m_strHeightLabel = GetDlgItem(3101)->GetWindowText();
    m_strCurrentSizeLabel = GetDlgItem(3104)->GetWindowText();
    m_strNewSizeLabel = GetDlgItem(3103)->GetWindowText();
    // Joins a label and a number with a space: "Width" and 512 give "Width 512".
    const auto labelled = [](const CString& label, unsigned n)
    { return CString::FromUtf8(label.ToUtf8() + " " + std::to_string(n)); };
    GetDlgItem(3102)->SetWindowText(labelled(m_strWidthLabel, m_size.m_nOldWidth));
    GetDlgItem(3101)->SetWindowText(labelled(m_strHeightLabel, m_size.m_nOldHeight));
    // Both texts start with the old size, as nothing has been changed yet.
    for (const auto& [id, label] :
         {std::pair{3104, &m_strCurrentSizeLabel}, std::pair{3103, &m_strNewSizeLabel}})
        GetDlgItem(id)->SetWindowText(
            CString::FromUtf8(m_size.SizeText(label->ToUtf8(), m_size.m_nOldWidth, m_size.m_nOldHeight)));
    return TRUE;
}

// Carries out one change to a size or percentage. stepped points at the field of m_size behind a
// spin button, or is null when the user typed the value.
void MCDlgTagImageSize::Run(void (ImageSizeCalculator::*change)(), unsigned* stepped, int delta)
{
    UpdateData(TRUE);
    // The step follows UpdateData, which would otherwise overwrite it with the number still in the
    // box, and precedes the handler, which needs the stepped value.
    if (stepped) ImageSizeCalculator::Step(*stepped, delta);
    (m_size.*change)();
    UpdateData(FALSE);
    GetDlgItem(3103)->SetWindowText(CString::FromUtf8(
        m_size.SizeText(m_strNewSizeLabel.ToUtf8(), m_size.m_nNewWidth, m_size.m_nNewHeight)));
}

BOOL MCDlgTagImageSize::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    // The handler matches the box that was edited, so the calculator knows which value the user
    // set.
    if (code == EN_CHANGE) switch (LOWORD(wParam))
        {
        case 2719:
            Run(&ImageSizeCalculator::WidthChanged);
            return TRUE;
        case 2717:
            Run(&ImageSizeCalculator::HeightChanged);
            return TRUE;
        case 2720:
            Run(&ImageSizeCalculator::WidthPercentChanged);
            return TRUE;
        case 2718:
            Run(&ImageSizeCalculator::HeightPercentChanged);
            return TRUE;
        default:
            break;
        }
    if (LOWORD(wParam) == 3361 && code == BN_CLICKED)
    {
        if (CWinApp* app = AfxGetApp()) app->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

BOOL MCDlgTagImageSize::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
    // The code is checked before iDelta is read, because other notifications need not carry an
    // NMUPDOWN; FALSE leaves them unhandled here.
    if (!nm || nm->hdr.code != UDN_DELTAPOS) return FALSE;
    *result = 0;
    switch (nm->hdr.idFrom)
    {
    // A spin button uses the same handler as its edit box, so stepping the width and typing it
    // follow one path.
    case 3663:
        Run(&ImageSizeCalculator::WidthChanged, &m_size.m_nNewWidth, nm->iDelta);
        return TRUE;
    case 3660:
        Run(&ImageSizeCalculator::HeightChanged, &m_size.m_nNewHeight, nm->iDelta);
        return TRUE;
    case 3661:
        Run(&ImageSizeCalculator::WidthPercentChanged, &m_size.m_nWidthPercent, nm->iDelta);
        return TRUE;
    case 3662:
        Run(&ImageSizeCalculator::HeightPercentChanged, &m_size.m_nHeightPercent, nm->iDelta);
        return TRUE;
    default:
        return FALSE;
    }
}

void MCDlgTagImageSize::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // An unchanged size ends as a cancel, so the caller sees IDOK only when there is a new size to
    // apply.
    EndDialog(m_size.IsChanged() ? IDOK : IDCANCEL);
}
