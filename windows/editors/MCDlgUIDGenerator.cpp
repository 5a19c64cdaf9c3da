/*
 * Generates a UID for the chosen kind when the window opens, when a kind is clicked and when
 * Generate is pressed. Each of these runs OnGenerate, which reads the radio buttons, makes the UID
 * under RootOf's root, shows it and leaves it selected for copying. The box can also be edited by
 * hand; an edit only updates the Copy button.
 */
#include "MCDlgUIDGenerator.h"

#include "CDicom.h"
#include "CWinApp.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace
{
// The radio buttons in tab order, which is the order of the kinds.
constexpr int kKindButtons[] = {3162, 3164, 3163};
} // namespace

MCDlgUIDGenerator::MCDlgUIDGenerator(CWnd* parent, int helpContext)
    : MCDialogEx(4434, parent, true), m_nHelpContext(helpContext)
{
}

CStringA MCDlgUIDGenerator::RootOf(int kind)
{
    switch (kind)
    {
    case 1:
        return CDicom::m_strSeriesUIDRoot;
    case 2:
        return CDicom::m_strStudyUIDRoot;
    default:
        return CDicom::m_strSOPInstanceUIDRoot;
    }
}

void MCDlgUIDGenerator::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2725, m_editUID);
    DDX_Control(pDX, 3373, m_btnCopy);
    DDX_Text(pDX, 2725, m_strUID);
    // The index in kKindButtons is the kind: button 3164 has index 1, so checking it selects the
    // series root in RootOf. If no button is checked, m_nKind keeps its value.
    for (int i = 0; i < 3; ++i)
    {
        auto* button = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(kKindButtons[i]));
        if (!button) continue;
        if (pDX->m_bSaveAndValidate)
        {
            if (button->isChecked()) m_nKind = i;
        }
        else
            button->setChecked(m_nKind == i);
    }
}

// FALSE tells the framework that the focus is already set; OnGenerate has put it in the UID box.
BOOL MCDlgUIDGenerator::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    OnGenerate();
    return FALSE;
}

BOOL MCDlgUIDGenerator::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == 2725 && code == EN_CHANGE)
    {
        OnChangeUID();
        return TRUE;
    }
    if (code != BN_CLICKED) return MCDialogEx::OnCommand(wParam, lParam);
    switch (id)
    {
    // Generate is the default button: Enter makes a new UID and the dialog stays.
    case IDOK:
    case 3162:
    case 3163:
    case 3164:
        OnGenerate();
        return TRUE;
    case 3373:
        OnCopy();
        return TRUE;
    case 3361:
        OnHelp();
        return TRUE;
    default:
        return MCDialogEx::OnCommand(wParam, lParam);
    }
}

void MCDlgUIDGenerator::OnGenerate()
{
    UpdateData(TRUE);
    // Room for 64 characters, the longest UID DICOM allows, and the terminating null.
    char uid[65] = {};
    GenerateDICOMUniqueIdentifier(uid, RootOf(m_nKind));
    m_strUID = CString::FromUtf8(uid);
    UpdateData(FALSE);
    OnChangeUID();
    SelectUID();
}

void MCDlgUIDGenerator::SelectUID()
{
    if (auto* e = qobject_cast<QLineEdit*>(m_editUID.GetWidget())) e->end(false);
    m_editUID.SetSel(0, -1);
    m_editUID.SetFocus();
}

// Copy takes the selected text, so the whole box is selected first, whatever part the user had
// marked.
void MCDlgUIDGenerator::OnCopy()
{
    UpdateData(TRUE);
    SelectUID();
    m_editUID.Copy();
    m_editUID.SetFocus();
}

void MCDlgUIDGenerator::OnHelp()
{
    if (CWinApp* app = AfxGetApp()) app->HtmlHelp(static_cast<UINT_PTR>(m_nHelpContext), HH_HELP_CONTEXT);
    m_editUID.SetFocus();
}

void MCDlgUIDGenerator::OnChangeUID()
{
    UpdateData(TRUE);
    m_btnCopy.EnableWindow(!m_strUID.IsEmpty());
}
