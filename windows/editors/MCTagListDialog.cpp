/*
 * Fills a list with a header's elements and reacts to the tabs, the two filters, copying and
 * double-clicks. A tab or check box change first updates m_nTab or the two flags, then FillTagList
 * rebuilds the rows from them through HeaderRowEngine. A double-click reads the tag back from the
 * row's text and looks it up in m_pHeader again. InitTabsAndColumns uses the tab and list
 * controls, so DoDataExchange must have bound them before it runs.
 */
#include "MCTagListDialog.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CFileDialog.h"
#include "CWinApp.h"
#include "DialogText.h"
#include "HeaderTextFile.h"
#include "WinServices.h"

MCTagListDialog::MCTagListDialog(UINT templateId, Layout layout, CWnd* parent)
    : MCDialogEx(templateId, parent, true), m_layout(std::move(layout))
{
    // The ids are read from m_layout because the layout parameter has already been moved from.
    MapCommand(UINT(m_layout.tabId), [this]() { OnSelchangeTab(); });
    MapCommand(UINT(m_layout.hideZeroId), [this]() { OnCheckBox(); });
    MapCommand(UINT(m_layout.hidePrivateId), [this]() { OnCheckBox(); });
    MapCommand(UINT(m_layout.copyId), [this]() { OnCopyValue(); });
}

void MCTagListDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, m_layout.tabId, m_tab);
    DDX_Control(pDX, m_layout.listId, m_list);
    DDX_Check(pDX, m_layout.hideZeroId, m_bHideZeroLength);
    DDX_Check(pDX, m_layout.hidePrivateId, m_bHidePrivate);
}

void MCTagListDialog::InitTabsAndColumns()
{
    int i = 0;
    for (const char16_t* tab : {u"All", u"Patient", u"Study / Series", u"Physician", u"Image"})
        m_tab.InsertItem(i++, DialogText::Load(tab));
    m_tab.SetCurSel(0);
    m_list.InitColumns(m_layout.columns, [this]() { OnDblclkList(); });
}

void MCTagListDialog::FillTagList()
{
    if (!m_pHeader)
    {
        // Without a header the old rows are cleared, and OnListFilled is not called.
        m_list.SetRows({});
        return;
    }
    // m_nTab is the tab's index in the order InitTabsAndColumns inserts them, so 0 is "All" and 4
    // is "Image".
    const HeaderRowFilter filter{m_nTab, m_bHideZeroLength != 0, m_bHidePrivate != 0};
    m_list.SetRows(HeaderRowEngine::ListRows(*m_pHeader, m_pHeader->GetCodePageString(), filter,
                                             HeaderRowColours::GroupLengths));
    OnListFilled();
}

void MCTagListDialog::OnSelchangeTab()
{
    m_nTab = m_tab.GetCurSel();
    FillTagList();
    m_list.SetFocus();
}

void MCTagListDialog::OnCheckBox()
{
    // Brings the check box states into the two flags, which FillTagList reads; without it the list
    // would be filtered by the old choice.
    UpdateData(TRUE);
    FillTagList();
    m_list.SetFocus();
}

void MCTagListDialog::OnCopyValue()
{
    const int row = m_list.GetFocusedSelected();
    if (row < 0) return;
    const CString value = m_list.GetItemText(row, HeaderRowEngine::ValueColumn);
    if (value.IsEmpty()) return;
    MCHeaderList::CopyText(this, value);
}

void MCTagListDialog::OnDblclkList()
{
    const int row = m_list.GetFirstSelected();
    if (row < 0 || !m_pHeader) return;
    unsigned short group = 0, element = 0;
    // The first two cells hold the group and element as text; a row that does not parse as a tag
    // opens nothing.
    if (!HeaderRowEngine::ParseRowTag(m_list.GetItemText(row, 0), m_list.GetItemText(row, 1), group, element))
        return;
    CDicomTag* tag = HeaderRowEngine::FindTag(*m_pHeader, group, element);
    if (!tag) return;
    MCHeaderList::OpenViewer(HeaderRowEngine::ViewerFor(*tag, m_pHeader->IsImplicitVR(), true), *tag,
                             m_nHelpContext, this, ViewerParent(),
                             [this](CDicomTag* sequence) { OpenSequence(sequence); });
}

void MCTagListDialog::ExportHeader(const CString& proposedName, const CString& folder, CWnd* owner)
{
    if (!m_pHeader) return;
    CFileDialog dialog(FALSE, u"txt", proposedName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       u"Text Files (*.txt)|*.txt||", owner);
    dialog.m_strInitialFolder = folder;
    if (dialog.DoModal() != IDOK) return;
    // Written beside the chosen file and renamed over it: an old file stays whole when writing fails.
    if (!HeaderTextFile::Write(*m_pHeader, dialog.GetPathName().ToUtf8()))
        CWinServices::MessageBoxes().Show(this, DialogText::Load(u"The file could not be created"),
                                          g_strAppTitle, MB_OK | MB_ICONERROR);
}
