#include "MCListDetails.h"

#include "DialogText.h"
#include "MCEditTag.h"

#include <QPointer>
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

MCListDetails::~MCListDetails()
{
    // The box goes while the whole list is there to hear that editing ended.
    m_pEdit.reset();
}

void MCListDetails::BeginEdit()
{
    EndEdit();
    if (m_nEditItem < 0 || m_nEditSubItem == 0) return;
    CRect cell;
    if (!GetSubItemRect(m_nEditItem, m_nEditSubItem, cell)) return;
    cell.InflateRect(0, 2);
    std::unique_ptr<MCEditValue> box;
    if (m_nEditSubItem == 2 || m_nEditSubItem == 3)
        box = std::make_unique<MCEditTag>();
    else if (m_nEditSubItem == kPrefixColumn)
        box = std::make_unique<MCEditPrefix>();
    else
        box = std::make_unique<MCEditValue>();
    OpenEditBox(std::move(box), cell, 0x50801084, 256);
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
                           MessageBox(
                               DialogText::Load(CString(u"A prefix cannot contain the character \"|\".")),
                               nullptr, MB_OK | MB_ICONWARNING);
                       });
}
