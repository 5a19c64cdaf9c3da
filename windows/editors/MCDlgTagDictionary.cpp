/*
 * Fills a list from the global DICOM dictionary and returns the group and element of the row the
 * user picks. The list is rebuilt by FillList, either whole or for the group selected in the
 * combo, and the searches work on the rows shown, not on the dictionary. The list's selection is
 * the shared state: searches start from it, UpdateOK enables OK by it, and OnOK reads the result
 * from it.
 */
#include "MCDlgTagDictionary.h"

#include "CDicomDictionary.h"
#include "DicomUnicode.h"
#include "DialogText.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int kListId = 3042;
constexpr int kShowGroupId = 3201;
constexpr int kGroupComboId = 3054;
constexpr int kSearchId = 2715;
constexpr int kFindNextId = 3365;
constexpr int kFindPreviousId = 3366;
// The description is compared over this many characters, as the row's text buffer holds them.
constexpr int kDescriptionChars = 511;

// Reads up to four hexadecimal digits: "0028" gives 40, and empty text gives -1, which callers can
// tell from a group or element number.
int ReadHex4(const CString& text)
{
    unsigned value = 0;
    return std::sscanf(text.ToAnsi().c_str(), "%04X", &value) == 1 ? int(value) : -1;
}

// Upper case of ASCII letters only, as the run-time library's conversion in the "C" locale.
std::u16string AsciiUpper(const CString& text)
{
    std::u16string s = text.str();
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return s;
}
} // namespace

MCDlgTagDictionary::MCDlgTagDictionary() : MCDialogEx(4427, nullptr, true)
{
    MapNotify(kListId, NM_CLICK, [this](NMHDR* p, LRESULT* r) { OnClickList(p, r); });
    MapCommand(kShowGroupId, [this]() { OnShowGroup(); });
    MapCommand(kFindNextId, [this]() { OnFindNext(); });
    MapCommand(kFindPreviousId, [this]() { OnFindPrevious(); });
}

void MCDlgTagDictionary::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kListId, m_list);
    DDX_Control(pDX, kGroupComboId, m_comboGroup);
    DDX_Control(pDX, kFindNextId, m_btnFindNext);
    DDX_Control(pDX, kFindPreviousId, m_btnFindPrevious);
    DDX_Control(pDX, 3096, m_staticNotFound);
    DDX_Control(pDX, 3095, m_staticNotFoundFrame);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Check(pDX, kShowGroupId, m_bShowGroup);
    DDX_Text(pDX, kSearchId, m_strSearch);
}

BOOL MCDlgTagDictionary::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Selection and text changes need their notification code checked, so they are handled here
    // and not through the command map in the constructor.
    if (id == kGroupComboId && code == CBN_SELCHANGE)
    {
        OnSelchangeGroup();
        return TRUE;
    }
    if (id == kSearchId && code == EN_CHANGE)
    {
        OnChangeSearch();
        return TRUE;
    }
    return MCDialogEx::OnCommand(wParam, lParam);
}

BOOL MCDlgTagDictionary::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // Disabled before FillList, which enables it again when it finds the element to preselect.
    m_btnOK.EnableWindow(FALSE);
    InitColumns();
    m_list.SetFocus();
    FillList();
    const unsigned long count = g_clDicomDictionary.GetDictionaryDataCount();
    m_comboGroup.EnableWindow(m_bShowGroup && count > 0);
    m_comboGroup.ResetContent();
    for (unsigned long i = 0; i < count; ++i)
    {
        const auto* record = g_clDicomDictionary.GetDictionaryData(i);
        // Compares with the previous record only, so records 0008, 0008, 0010 add two entries.
        // This relies on the dictionary keeping the records of a group together; a group split in
        // two would be listed twice.
        if (i == 0 || record->m_nGroup != g_clDicomDictionary.GetDictionaryData(i - 1)->m_nGroup)
            m_comboGroup.AddString(Hex4(record->m_nGroup));
    }
    ShowNotFound(false);
    m_btnFindNext.EnableWindow(FALSE);
    m_btnFindPrevious.EnableWindow(FALSE);
    return FALSE;
}

void MCDlgTagDictionary::InitColumns()
{
    if (!m_list.GetSafeHwnd()) return;
    InitListColumns(&m_list, {{DialogText::Load(CString(u"Group")), 80},
                              {DialogText::Load(CString(u"Element")), 80},
                              {DialogText::Load(CString(u"Tag Description")), 360},
                              {DialogText::Load(CString(u"VR")), 40}});
}

// In group mode the combo's selection decides the rows, so it must be set before the call. Rows
// are appended, which means that a filtered row number differs from the record's index in the
// dictionary.
void MCDlgTagDictionary::FillList()
{
    m_list.DeleteAllItems();
    const unsigned long count = g_clDicomDictionary.GetDictionaryDataCount();
    int shownGroup = -1;
    if (m_bShowGroup)
    {
        const int sel = m_comboGroup.GetCurSel();
        CString text;
        if (sel >= 0) m_comboGroup.GetLBText(sel, text);
        shownGroup = ReadHex4(text);
        // A group the combo does not name shows no rows.
        if (shownGroup < 0) return;
    }
    int preselected = -1;
    for (unsigned long i = 0; i < count; ++i)
    {
        const auto* record = g_clDicomDictionary.GetDictionaryData(i);
        if (m_bShowGroup && record->m_nGroup != shownGroup) continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), Hex4(record->m_nGroup));
        m_list.SetItemText(row, 1, Hex4(record->m_nElement));
        m_list.SetItemText(row, 2, CString(record->m_szDescription));
        m_list.SetItemText(row, 3, CString(record->m_szVR1));
        // Preselection applies to the whole table only; should several records match, the last one
        // wins.
        if (!m_bShowGroup && record->m_nGroup == m_nGroup && record->m_nElement == m_nElement)
            preselected = row;
    }
    if (preselected >= 0)
    {
        SelectRow(preselected);
        m_btnOK.EnableWindow(TRUE);
    }
}

void MCDlgTagDictionary::SelectRow(int row)
{
    // Index -1 addresses all rows, which clears the old selection and focus so that a single row
    // ends up selected.
    m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row);
}

void MCDlgTagDictionary::OnShowGroup()
{
    UpdateData(TRUE);
    m_comboGroup.EnableWindow(m_bShowGroup && g_clDicomDictionary.GetDictionaryDataCount() > 0);
    // Ticking the box starts with the first group and clearing it empties the combo; FillList
    // reads this selection, so it comes after.
    m_comboGroup.SetCurSel(m_bShowGroup ? 0 : -1);
    FillList();
}

void MCDlgTagDictionary::OnSelchangeGroup()
{
    FillList();
}

void MCDlgTagDictionary::UpdateOK()
{
    if (m_list.GetNextItem(-1, LVNI_SELECTED) >= 0)
        m_btnOK.EnableWindow(TRUE);
    else
    {
        m_btnOK.EnableWindow(FALSE);
        // Overwrites the element to preselect as well, so a later refill no longer looks for the
        // one the dialog opened with.
        m_nGroup = 0xFFFF;
        m_nElement = 0xFFFF;
    }
}

void MCDlgTagDictionary::OnClickList(NMHDR*, LRESULT* pResult)
{
    UpdateOK();
    m_strSearch.Empty();
    UpdateData(FALSE);
    // Reads back the box just emptied, which hides the "not found" notice and disables both search
    // buttons.
    OnChangeSearch();
    *pResult = 0;
}

void MCDlgTagDictionary::ShowNotFound(bool bShow)
{
    m_staticNotFound.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    m_staticNotFoundFrame.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void MCDlgTagDictionary::OnChangeSearch()
{
    UpdateData(TRUE);
    ShowNotFound(false);
    m_btnFindNext.EnableWindow(!m_strSearch.IsEmpty());
    m_btnFindPrevious.EnableWindow(!m_strSearch.IsEmpty());
}

// Looks for the search text anywhere in a description, ignoring the case of ASCII letters. The
// search does not wrap: with five rows and the last selected, searching forward starts at 5, the
// loop never runs and the notice appears. A miss leaves the selection where it was.
bool MCDlgTagDictionary::Find(int from, int step)
{
    UpdateData(TRUE);
    const std::u16string wanted = AsciiUpper(m_strSearch);
    const int rows = m_list.GetItemCount();
    for (int i = from; i >= 0 && i < rows; i += step)
    {
        const std::u16string description = AsciiUpper(m_list.GetItemText(i, 2).Left(kDescriptionChars));
        if (description.find(wanted) == std::u16string::npos) continue;
        ShowNotFound(false);
        SelectRow(i);
        m_list.SetFocus();
        UpdateOK();
        return true;
    }
    ShowNotFound(true);
    return false;
}

void MCDlgTagDictionary::OnFindNext()
{
    // Without a selection GetNextItem gives -1, so the search starts at row 0.
    Find(m_list.GetNextItem(-1, LVNI_SELECTED) + 1, 1);
}

void MCDlgTagDictionary::OnFindPrevious()
{
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    // Without a selection, or with row 0 selected, the start is -1 and the notice is shown at
    // once.
    Find(selected < 0 ? -1 : selected - 1, -1);
}

void MCDlgTagDictionary::OnOK()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    // With no row selected, OK does nothing and the dialog stays open.
    if (row < 0) return;
    // Takes the numbers from the row's text, since under a group filter the row number is no index
    // into the dictionary.
    m_nGroup = ReadHex4(m_list.GetItemText(row, 0));
    m_nElement = ReadHex4(m_list.GetItemText(row, 1));
    EndDialog(IDOK);
}
