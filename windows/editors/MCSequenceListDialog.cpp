/*
 * Shows one item of a sequence at a time, picked by number in a combo box, with check boxes that
 * hide empty and private elements. Each change of item or filter reads the controls into members
 * and rebuilds the rows in FillTagList. A double-click finds the element behind the row again and
 * opens a viewer for it; a derived class decides in OpenNested how a nested sequence is shown.
 */
#include "MCSequenceListDialog.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"

const std::vector<std::pair<const char16_t*, int>> MCSequenceListDialog::kViewerColumns = {
    {u"Group", 60}, {u"Element", 60}, {u"Description", 130}, {u"VR", 30}, {u"Size", 50}, {u"Value", 150}};

MCSequenceListDialog::MCSequenceListDialog(UINT templateId, Layout layout, int helpContext,
                                           CDicomHeader* header, const CStringA& charset, CWnd* parent)
    : MCDialogEx(templateId, parent, true), m_nHelpContext(helpContext), m_pHeader(header),
      m_strCharacterSet(charset), m_strBlockCharacterSet(charset), m_layout(std::move(layout))
{
    // The ids are read from m_layout because the layout parameter has already been moved from.
    MapCommand(UINT(m_layout.comboId), [this]() { OnSelchangeBlock(); });
    MapCommand(UINT(m_layout.hideZeroId), [this]() { OnCheckBox(); });
    MapCommand(UINT(m_layout.hidePrivateId), [this]() { OnCheckBox(); });
}

void MCSequenceListDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, m_layout.listId, m_list);
    DDX_Control(pDX, m_layout.comboId, m_comboBlock);
    DDX_CBIndex(pDX, m_layout.comboId, m_nBlock);
    DDX_Check(pDX, m_layout.hideZeroId, m_bHideZeroLength);
    DDX_Check(pDX, m_layout.hidePrivateId, m_bHidePrivate);
}

BOOL MCSequenceListDialog::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    // The columns must exist before SetSequence fills the rows, since SetRows writes only as many
    // cells as there are columns.
    m_list.InitColumns(m_layout.columns, [this]() { OnDblclkList(); });
    SetSequence(m_pSequence);
    return TRUE;
}

// Before the window exists this only stores the sequence; OnInitDialog calls it again to fill the
// controls. The entries count from 1 while m_nBlock counts from 0: with three items the list shows
// 1 to 3, and choosing 3 gives m_nBlock 2. A null sequence empties both the combo box and the
// list.
void MCSequenceListDialog::SetSequence(CDicomTag* sequence)
{
    m_pSequence = sequence;
    if (!GetWidget()) return;
    m_comboBlock.ResetContent();
    const unsigned long items = sequence ? sequence->GetSQTagCount() : 0;
    for (unsigned long i = 0; i < items; ++i)
    {
        CString entry;
        entry.Format(u"%0d", int(i + 1));
        m_comboBlock.AddString(entry);
    }
    m_nBlock = 0;
    UpdateData(FALSE);
    m_comboBlock.SetCurSel(0);
    FillTagList();
}

// Besides the rows, ItemRows reports the character set in force for the item in
// m_strBlockCharacterSet, which a nested viewer is then given.
void MCSequenceListDialog::FillTagList()
{
    const HeaderRowFilter filter{0, m_bHideZeroLength != 0, m_bHidePrivate != 0};
    // Each item reads with its own character set, else the one given: never the set of another item.
    m_list.SetRows(HeaderRowEngine::ItemRows(m_pSequence, m_nBlock, m_strCharacterSet, filter,
                                             m_layout.colours, &m_strBlockCharacterSet));
}

// Returns null when no item is selected (index -1) or the index lies beyond the sequence's items.
CDicomTag* MCSequenceListDialog::FindBlockTag(unsigned short group, unsigned short element) const
{
    if (!m_pSequence || m_nBlock < 0 || (unsigned long)m_nBlock >= m_pSequence->GetSQTagCount())
        return nullptr;
    const CDicomTag* block = m_pSequence->GetSQTag((unsigned long)m_nBlock);
    return block ? HeaderRowEngine::FindTag(block->GetSQSubTag(), group, element) : nullptr;
}

void MCSequenceListDialog::OnSelchangeBlock()
{
    UpdateData(TRUE);
    if (m_pSequence && GetWidget()) FillTagList();
}

void MCSequenceListDialog::OnCheckBox()
{
    UpdateData(TRUE);
    FillTagList();
    m_list.SetFocus();
}

// The element is found by the group and element text of the row, not by row number, because
// filtered elements have no row and shift the numbering. A row whose first two cells do not parse
// as a tag opens nothing.
void MCSequenceListDialog::OnDblclkList()
{
    const int row = m_list.GetFirstSelected();
    if (row < 0) return;
    unsigned short group = 0, element = 0;
    if (!HeaderRowEngine::ParseRowTag(m_list.GetItemText(row, 0), m_list.GetItemText(row, 1), group, element))
        return;
    CDicomTag* tag = FindBlockTag(group, element);
    if (!tag) return;
    const bool implicitVR = m_pHeader && m_pHeader->IsImplicitVR();
    MCHeaderList::OpenViewer(HeaderRowEngine::ViewerFor(*tag, implicitVR, false), *tag, m_nHelpContext, this,
                             this, [this](CDicomTag* sequence) { OpenNested(sequence); });
}
