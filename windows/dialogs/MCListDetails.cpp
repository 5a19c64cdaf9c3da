#include "MCListDetails.h"

#include "MCEditTag.h"
#include "MCListColor.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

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
    if (!m_pEdit) return;
    const CString text = m_pEdit->GetWindowText().Left(256);
    if (m_nEditSubItem == 1 || m_nEditSubItem == 4)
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
