/*
 * Shows the numbers that NumberList extracts from one element as rows of a headerless one-column
 * list, titled by the text NumberList supplies.
 */
#include "MCDlgTagNumberSmall.h"

#include "CDicomTag.h"
#include "DialogText.h"
#include "NumberList.h"

#include <QTreeWidget>

MCDlgTagNumberSmall::MCDlgTagNumberSmall(CDicomTag* tag, CWnd* parent)
    : MCDialogEx(4420, parent, true), m_pTag(tag)
{
}

INT_PTR MCDlgTagNumberSmall::ShowElement(CDicomTag* tag, CWnd* parent)
{
    MCDlgTagNumberSmall dlg(tag, parent);
    return dlg.DoModal();
}

void MCDlgTagNumberSmall::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, 3040, m_list);
    DDX_Text(pDX, 3091, m_strTag);
}

BOOL MCDlgTagNumberSmall::OnInitDialog()
{
    MCDialogEx::OnInitDialog();
    CString title;
    std::vector<CString> items;
    // Without an element, or when NumberList has no items for it, the dialog ends at once with -1,
    // so DoModal returns that instead of showing an empty list.
    if (!m_pTag || !NumberList::Items(*m_pTag, title, items))
    {
        EndDialog(-1);
        return TRUE;
    }
    m_strTag = CString(m_pTag->GetDescription());
    UpdateData(FALSE);
    SetTitle(DialogText::Load(title));
    // A list view of one column without header: the values one under another.
    if (auto* tree = qobject_cast<QTreeWidget*>(m_list.GetWidget())) tree->setHeaderHidden(true);
    m_list.InsertColumn(0, u"", LVCFMT_LEFT, m_list.GetWidget() ? m_list.GetWidget()->width() - 24 : 200);
    for (size_t i = 0; i < items.size(); ++i)
        m_list.InsertItem(int(i), items[i]);
    return TRUE;
}
