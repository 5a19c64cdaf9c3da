/*
 * Runs the editing cycle shared by the editors of one binary number, while derived classes supply
 * the edit box, the accepted value representation, the conversions and the help text. OnInitDialog
 * checks the element, loads its value and shows it selected. When the dialog's data is saved,
 * DoDataExchange passes the typed text to ReadValue, whose failure stops the exchange.
 */
#include "MCDlgTagBinaryValue.h"

#include "CDicomTag.h"
#include "MCDlgHelp.h"
#include "NumberText.h"
#include "WinServices.h"

#include <QLineEdit>

MCDlgTagBinaryValue::MCDlgTagBinaryValue(UINT templateId, CWnd* parent) : MCDialogEx(templateId, parent, true)
{
}

void MCDlgTagBinaryValue::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 2703, ValueEdit());
    DDX_Text(pDX, 3091, m_strDescription);
    QWidget* edit = pDX->PrepareCtrl(2703);
    if (!pDX->m_bSaveAndValidate)
        SetWidgetText(edit, ValueText());
    else if (!ReadValue(GetWidgetText(edit).ToUtf8()))
        pDX->Fail();
}

BOOL MCDlgTagBinaryValue::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    if (!m_pTag || !TakesVR(m_pTag->GetVR()))
    {
        EndDialog(-1);
        return TRUE;
    }
    m_strDescription = CString(m_pTag->GetDescription());
    LoadValue(*m_pTag);
    // The value is loaded after the base initialisation, so a second exchange is needed to put it
    // in the box.
    UpdateData(FALSE);
    SelectValue();
    // FALSE keeps the focus that SelectValue has just set.
    return FALSE;
}

BOOL MCDlgTagBinaryValue::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 3361 && HIWORD(wParam) == BN_CLICKED)
    {
        OnHelp();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void MCDlgTagBinaryValue::SelectValue()
{
    ValueEdit().SetSel(0, -1);
    // Moving the cursor home brings the start of a long number into view but alters the selection,
    // so the whole text is selected again afterwards.
    if (auto* e = qobject_cast<QLineEdit*>(ValueEdit().GetWidget())) e->home(true);
    ValueEdit().SetSel(0, -1);
    ValueEdit().SetFocus();
}

void MCDlgTagBinaryValue::OnHelp()
{
    MCDlgHelp help(this);
    help.m_strText = HelpText();
    help.DoModal();
    SelectValue();
}

void MCDlgTagBinaryValue::PromptRange(long long minimum, long long maximum)
{
    CString text(u"Enter an integer between ");
    text += CString::FromUtf8(std::to_string(minimum)) + u" and " +
            CString::FromUtf8(std::to_string(maximum)) + u".";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void MCDlgTagBinaryValue::Prompt(const char16_t* text)
{
    AfxMessageBox(CString(text), MB_OK | MB_ICONEXCLAMATION);
}

// With limits 0 and 65535, the text 70000 brings up "Enter an integer between 0 and 65535." and
// returns false, while text that is no number shows the caller's own prompt.
bool MCDlgTagBinaryValue::ReadInteger(const std::string& text, long long minimum, long long maximum,
                                      const char16_t* noNumber, int64_t& n)
{
    switch (NumberText::ReadInteger(text, minimum, maximum, n))
    {
    case NumberText::Result::NoNumber:
        Prompt(noNumber);
        return false;
    case NumberText::Result::OutOfRange:
        PromptRange(minimum, maximum);
        return false;
    default:
        return true;
    }
}
