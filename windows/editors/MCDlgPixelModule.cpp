/*
 * Moves the pixel description between the dialog's controls and m_choices, which holds the state
 * of the lists. A change in one of three driving lists goes from OnCommand to Run, which reads the
 * controls, calls one handler of m_choices and has Show refill the lists. OnInitDialog sets up the
 * first state from the owner's values, and OnOK lets m_choices accept the final selections before
 * the dialog closes.
 */
#include "MCDlgPixelModule.h"

#include "DialogText.h"

namespace
{
// Rebuilds one combo from its list state. A selection outside the entries, such as 3 with three
// entries, becomes -1 and leaves the combo blank; translateFirst sends entry 0 alone through the
// translation.
void ShowList(CComboBox& combo, const PixelModuleChoices::List& list, bool translateFirst)
{
    combo.ResetContent();
    for (size_t i = 0; i < list.entries.size(); ++i)
    {
        const CString entry = CString::FromUtf8(list.entries[i]);
        combo.AddString(i == 0 && translateFirst ? DialogText::Load(entry) : entry);
    }
    combo.SetCurSel(list.selection >= 0 && list.selection < combo.GetCount() ? list.selection : -1);
    combo.EnableWindow(list.enabled);
}
} // namespace

MCDlgPixelModule::MCDlgPixelModule(CWnd* parent) : MCDialogEx(4433, parent, true) {}

void MCDlgPixelModule::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2723, m_editHighBit);
    DDX_Control(pDX, 3056, m_comboSamples);
    DDX_Control(pDX, 3061, m_comboPlanar);
    DDX_Control(pDX, 3060, m_comboRepresentation);
    DDX_Control(pDX, 3057, m_comboPhotometric);
    DDX_Control(pDX, 3059, m_comboBitsStored);
    DDX_Control(pDX, 3058, m_comboBitsAllocated);
    DDX_CBIndex(pDX, 3056, m_choices.m_samples.selection);
    DDX_CBIndex(pDX, 3061, m_choices.m_planar.selection);
    DDX_CBIndex(pDX, 3060, m_choices.m_pixelRepresentation.selection);
    DDX_CBIndex(pDX, 3057, m_choices.m_photometric.selection);
    DDX_CBIndex(pDX, 3059, m_choices.m_bitsStored.selection);
    DDX_CBIndex(pDX, 3058, m_choices.m_bitsAllocated.selection);
    DDX_Text(pDX, 2723, m_choices.m_nHighBitShown);
}

BOOL MCDlgPixelModule::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    m_editHighBit.EnableWindow(FALSE);
    // The owner leaves every list unselected; the values decide.
    for (PixelModuleChoices::List* list :
         {&m_choices.m_samples, &m_choices.m_planar, &m_choices.m_pixelRepresentation,
          &m_choices.m_photometric, &m_choices.m_bitsStored, &m_choices.m_bitsAllocated})
        list->selection = -1;
    // The integer values already live in m_choices through references, but this text is a separate
    // string and has to be copied in before Open runs.
    m_choices.m_strPhotometric = m_strPhotometric.ToUtf8();
    m_choices.Open();
    Show();
    return TRUE;
}

void MCDlgPixelModule::Show()
{
    ShowList(m_comboBitsAllocated, m_choices.m_bitsAllocated, false);
    ShowList(m_comboBitsStored, m_choices.m_bitsStored, false);
    ShowList(m_comboSamples, m_choices.m_samples, false);
    ShowList(m_comboPhotometric, m_choices.m_photometric, false);
    ShowList(m_comboRepresentation, m_choices.m_pixelRepresentation, false);
    ShowList(m_comboPlanar, m_choices.m_planar, m_choices.m_bTranslatePlanar);
    // Comes after the lists are refilled, because a selection index can be set only once its entry
    // exists; it also writes the high bit text.
    UpdateData(FALSE);
}

void MCDlgPixelModule::Run(void (PixelModuleChoices::*handler)())
{
    // Brings the user's current picks into m_choices, so the handler does not work on the
    // selections of the last Show.
    UpdateData(TRUE);
    (m_choices.*handler)();
    Show();
}

BOOL MCDlgPixelModule::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    // Closing a dropped list runs the handler even when nothing new was picked, so the handlers
    // must cope with an unchanged selection.
    if (code == CBN_SELCHANGE || code == CBN_CLOSEUP) switch (LOWORD(wParam))
        {
        case 3058:
            Run(&PixelModuleChoices::BitsAllocatedChanged);
            return TRUE;
        case 3056:
            Run(&PixelModuleChoices::SamplesChanged);
            return TRUE;
        case 3059:
            Run(&PixelModuleChoices::BitsStoredChanged);
            return TRUE;
        default:
            break;
        }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void MCDlgPixelModule::OnOK()
{
    if (!UpdateData(TRUE)) return;
    m_choices.Accept();
    // Copies the text back for the owner, as the counterpart of the copy in OnInitDialog.
    m_strPhotometric = CString::FromUtf8(m_choices.m_strPhotometric);
    EndDialog(IDOK);
}
