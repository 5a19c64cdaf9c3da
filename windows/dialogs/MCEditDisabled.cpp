/*
 * Shows text on the dialog's button-face colour without taking focus, and copies it through a
 * popup menu whose chosen command returns to this box, where the constructor maps 40006 to OnCopy.
 */
#include "MCEditDisabled.h"

#include "CMenu.h"
#include "WinServices.h"

#include <QPalette>
#include <QWidget>

MCEditDisabled::MCEditDisabled() : m_crBack(GetSysColor(COLOR_BTNFACE))
{
    MapCommand(40006, [this]() { OnCopy(); });
}

void MCEditDisabled::PreSubclassWindow()
{
    QWidget* w = GetWidget();
    // The box never takes the focus, so it shows no caret and takes no typing.
    w->setFocusPolicy(Qt::NoFocus);
    w->setCursor(QCursor(m_hCursor));
    w->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(GetRValue(m_crBack), GetGValue(m_crBack), GetBValue(m_crBack)));
    w->setPalette(p);
}

void MCEditDisabled::OnRButtonDown(UINT, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(116)) return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    // The click arrives in client coordinates, but TrackPopupMenu places the menu in screen
    // coordinates.
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Takes the whole window text, so no selection is needed.
void MCEditDisabled::OnCopy()
{
    CWinServices::Clipboard().SetText(GetWindowText());
}
