/*
 * Maps the stored letter to a list index and back, and shows the meaning of the chosen digit
 * beside the list.
 */
#include "MCDlgTagSex.h"

#include "CComboBox.h"
#include "DialogText.h"

MCDlgTagSex::MCDlgTagSex(CWnd* parent) : MCDialogEx(4426, parent, true) {}

// Only the first character counts and case matters: "M " gives 1, while "m" gives 0.
int MCDlgTagSex::ChoiceOf(const CStringA& value)
{
    if (value.IsEmpty()) return 0;
    switch (value[0])
    {
    case 'M':
        return 1;
    case 'F':
        return 2;
    case 'O':
        return 3;
    default:
        return 0;
    }
}

// The trailing space pads the letter to the even length DICOM requires of a value.
CStringA MCDlgTagSex::ValueOf(int choice)
{
    switch (choice)
    {
    case 1:
        return "M ";
    case 2:
        return "F ";
    case 3:
        return "O ";
    default:
        return "";
    }
}

void MCDlgTagSex::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3053, m_comboValue);
    DDX_CBIndex(pDX, 3053, m_nChoice);
    DDX_Text(pDX, 3094, m_strMeaning);
}

// The entries go in before the base class runs, because DDX_CBIndex can select an index only once
// the list holds it. OnSelchange then reads the index back and fills in the meaning.
BOOL MCDlgTagSex::OnInitDialog()
{
    // The digits are the list's entries; the label beside it says what they mean.
    if (m_comboValue.SubclassDlgItem(3053, this) && m_comboValue.GetCount() == 0)
        for (const char16_t* digit : {u"0", u"1", u"2", u"3"})
            m_comboValue.AddString(digit);
    MCDialogEx::OnInitDialog();
    OnSelchange();
    return TRUE;
}

BOOL MCDlgTagSex::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 3053 && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_CLOSEUP))
    {
        OnSelchange();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

void MCDlgTagSex::OnSelchange()
{
    UpdateData(TRUE);
    static const char16_t* const kMeanings[] = {u"(Not specified)", u"(Male)", u"(Female)", u"(Other)"};
    if (m_nChoice >= 0 && m_nChoice <= 3) m_strMeaning = DialogText::Load(kMeanings[m_nChoice]);
    UpdateData(FALSE);
}
