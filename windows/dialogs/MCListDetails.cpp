#include "MCListDetails.h"

#include "DialogText.h"
#include "MCEditTag.h"
#include "MCListColor.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace
{
constexpr int kPrefixColumn = 1;

// The prefix box: a typed '|' is dropped and the list tells why.
class MCEditPrefix : public MCEditValue
{
  protected:
    void OnChar(UINT ch, UINT, UINT) override
    {
        if (ch != u'|')
        {
            Default();
            return;
        }
        if (auto* list = dynamic_cast<MCListDetails*>(GetParent())) list->RefusePrefixBar();
    }
};
} // namespace

MCListDetails::MCListDetails()
{
    MapCommand(40005, [this]() { OnEndEdit(); });
}

MCListDetails::~MCListDetails()
{
    m_pEdit.reset();
}

void MCListDetails::PreSubclassWindow()
{
    CMFCListCtrl::PreSubclassWindow();
    MCListColor::PaintGrey(*this);
    // Scrolling ends an edit first.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(GetWidget()))
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area, [this]() { EndEdit(); });
}

BOOL MCListDetails::OnMouseWheel(UINT, short, CPoint)
{
    EndEdit();
    Default();
    return TRUE;
}

void MCListDetails::BeginEdit()
{
    EndEdit();
    if (m_nEditItem < 0 || m_nEditSubItem == 0) return;
    if (m_nEditSubItem == 2 || m_nEditSubItem == 3)
        m_pEdit = std::make_unique<MCEditTag>();
    else if (m_nEditSubItem == kPrefixColumn)
        m_pEdit = std::make_unique<MCEditPrefix>();
    else
        m_pEdit = std::make_unique<MCEditValue>();
    CRect cell;
    if (!GetSubItemRect(m_nEditItem, m_nEditSubItem, cell))
    {
        m_pEdit.reset();
        return;
    }
    cell.InflateRect(0, 2);
    const CString text = GetItemText(m_nEditItem, m_nEditSubItem).Left(256);
    m_pEdit->Create(0x50801084, cell, this, 1001);
    if (m_font.IsCreated()) m_pEdit->SetFont(&m_font);
    m_pEdit->SetWindowText(text);
    m_pEdit->SetSel(0, -1);
    m_pEdit->SetFocus();
}

void MCListDetails::OnEndEdit()
{
    // The box that is being destroyed loses the focus and reports once more: its text was taken.
    if (!m_pEdit || m_bEnding) return;
    const CString text = m_pEdit->GetWindowText().Left(256);
    if (m_nEditSubItem == kPrefixColumn && text.Find(u'|') >= 0)
        RefusePrefixBar(); // pasted: the cell keeps what it had
    else if (m_nEditSubItem == kPrefixColumn || m_nEditSubItem == 4)
        SetItemText(m_nEditItem, m_nEditSubItem, text);
    else
    {
        const int value = ParseHexNumber(text);
        CString cell;
        if (value != -1) cell.Format(u"%04X", value);
        SetItemText(m_nEditItem, m_nEditSubItem, cell);
    }
    EndEdit();
}

void MCListDetails::EndEdit()
{
    if (!m_pEdit || m_bEnding) return;
    m_bEnding = true;
    m_pEdit->DestroyWindow();
    m_pEdit.reset();
    m_bEnding = false;
    Invalidate(FALSE);
    if (CWnd* parent = GetParent()) parent->Invalidate(FALSE);
    SetFocus();
}

void MCListDetails::RefusePrefixBar()
{
    // The message waits until the edit box has handled its input: the box it takes the focus from may
    // end the edit and be destroyed.
    QWidget* w = GetWidget();
    if (!w) return;
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, w,
                       [this, guard]()
                       {
                           if (!guard) return;
                           MessageBox(DialogText::Load(CString(u"A prefix cannot contain the character \"|\".")),
                                      nullptr, MB_OK | MB_ICONWARNING);
                       });
}
