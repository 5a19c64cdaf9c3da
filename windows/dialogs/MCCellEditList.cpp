#include "MCCellEditList.h"

#include "MCListColor.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <vector>

MCCellEditList::MCCellEditList()
{
    MapCommand(40005, [this]() { OnEndEdit(); });
}

MCCellEditList::~MCCellEditList()
{
    m_pEdit.reset();
}

void MCCellEditList::PreSubclassWindow()
{
    CMFCListCtrl::PreSubclassWindow();
    MCListColor::PaintGrey(*this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(GetWidget()))
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area, [this]() { EndEdit(); });
}

BOOL MCCellEditList::OnMouseWheel(UINT, short, CPoint)
{
    EndEdit();
    Default();
    return TRUE;
}

void MCCellEditList::OpenEditBox(std::unique_ptr<MCEditValue> box, CRect cell, DWORD style, int maxChars)
{
    m_pEdit = std::move(box);
    const CString text = GetItemText(m_nEditItem, m_nEditSubItem).Left(maxChars);
    m_pEdit->Create(style, cell, this, 1001);
    if (m_font.IsCreated()) m_pEdit->SetFont(&m_font);
    m_pEdit->SetWindowText(text);
    m_pEdit->SetSel(0, -1);
    m_pEdit->SetFocus();
}

void MCCellEditList::EndEdit()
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

bool MCCellEditList::MoveSelectedRow(RowMove move, int columns, int cellChars)
{
    const int r = GetNextItem(-1, LVNI_SELECTED);
    const bool up = move == RowMove::First || move == RowMove::Previous;
    if (up ? r <= 0 : r < 0 || r + 1 >= GetItemCount()) return false;
    // The row's place in the list without it; -1 is the end.
    const int to = move == RowMove::First      ? 0
                   : move == RowMove::Previous ? r - 1
                   : move == RowMove::Next     ? r + 1
                                               : -1;
    std::vector<CString> texts(size_t(columns > 0 ? columns : 1));
    for (int c = 0; c < int(texts.size()); ++c)
        texts[size_t(c)] = GetItemText(r, c).Left(cellChars);
    DeleteItem(r);
    const int at = InsertItem(to < 0 ? GetItemCount() : to, texts[0]);
    for (int c = 1; c < int(texts.size()); ++c)
        SetItemText(at, c, texts[size_t(c)]);
    SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
    EnsureVisible(at);
    SetFocus();
    return true;
}
