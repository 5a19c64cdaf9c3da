/*
 * Paints the move icons at run time and puts them on the dialogs' buttons. ShowMoveIcons pairs
 * each button with its icon number and gets the picture from LoadMoveIcon, while DDX_MoveButtons
 * ties the button objects to their control numbers.
 */
#include "MoveIcons.h"

#include "CButton.h"
#include "CWnd.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <utility>

QIcon LoadMoveIcon(UINT nID)
{
    // The range test relies on the four numbers being consecutive, with IDI_MOVE_FIRST the lowest
    // and IDI_MOVE_PREVIOUS the highest.
    if (nID < IDI_MOVE_FIRST || nID > IDI_MOVE_PREVIOUS) return QIcon();
    const bool bUp = nID == IDI_MOVE_FIRST || nID == IDI_MOVE_PREVIOUS;
    const bool bBar = nID == IDI_MOVE_FIRST || nID == IDI_MOVE_LAST;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    // A triangle pointing the way the row moves; the bar says it goes all the way.
    const qreal tip = bUp ? 3 : 13, base = bUp ? 11 : 5;
    QPainterPath triangle;
    triangle.moveTo(8, tip);
    triangle.lineTo(14, base);
    triangle.lineTo(2, base);
    triangle.closeSubpath();
    painter.drawPath(triangle);
    if (bBar) painter.drawRect(QRectF(2, bUp ? 1 : 13, 12, 2));
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

void ShowMoveIcons(CButton& first, CButton& previous, CButton& next, CButton& last)
{
    const std::pair<CButton*, UINT> icons[] = {{&first, IDI_MOVE_FIRST},
                                               {&previous, IDI_MOVE_PREVIOUS},
                                               {&next, IDI_MOVE_NEXT},
                                               {&last, IDI_MOVE_LAST}};
    for (const auto& [button, icon] : icons)
        if (auto* b = qobject_cast<QPushButton*>(button->GetWidget()))
        {
            b->setToolTip(b->text());
            b->setIcon(LoadMoveIcon(icon));
        }
}

void DDX_MoveButtons(CDataExchange* pDX, CButton& first, CButton& previous, CButton& next, CButton& last)
{
    DDX_Control(pDX, IDC_MOVE_FIRST, first);
    DDX_Control(pDX, IDC_MOVE_PREVIOUS, previous);
    DDX_Control(pDX, IDC_MOVE_NEXT, next);
    DDX_Control(pDX, IDC_MOVE_LAST, last);
}
