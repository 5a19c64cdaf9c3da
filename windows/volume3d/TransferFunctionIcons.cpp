/*
 * Paints one of four 16 x 16 pictures with QPainter, chosen by number, and returns it as an icon.
 * Nothing is cached: each call draws a new pixmap, which needs a running QGuiApplication. A pen or
 * brush set within a case stays in force until that case replaces it.
 */
#include "TransferFunctionIcons.h"

#include <QPainter>
#include <QPixmap>

QIcon LoadTransferFunctionIcon(UINT nID)
{
    if (nID < IDI_TF_SAVE || nID > IDI_TF_NEW) return QIcon();
    QPixmap pixmap(16, 16);
    // A new pixmap's pixels are undefined, so they are cleared before shapes that cover only part
    // of it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (nID)
    {
    case IDI_TF_SAVE: // a disk
        p.setPen(QPen(QColor(0, 0, 96), 1));
        p.setBrush(QColor(40, 70, 160));
        // The half-pixel edges put the 1-pixel pen on pixel centres, so the outline fills pixels 1
        // and 14 instead of blurring across two.
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case IDI_TF_DELETE: // a red cross
        p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case IDI_TF_INVERT: // a ramp and its mirror
    {
        QLinearGradient ramp(0, 0, 16, 0);
        ramp.setColorAt(0, Qt::black);
        ramp.setColorAt(1, Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(ramp);
        p.drawRect(QRectF(1.5, 1.5, 13, 5));
        QLinearGradient mirror(0, 0, 16, 0);
        mirror.setColorAt(0, Qt::white);
        mirror.setColorAt(1, Qt::black);
        p.setBrush(mirror);
        p.drawRect(QRectF(1.5, 9.5, 13, 5));
        break;
    }
    case IDI_TF_NEW: // a sheet with a plus
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(QPointF(7.5, 5), QPointF(7.5, 12));
        p.drawLine(QPointF(4, 8.5), QPointF(11, 8.5));
        break;
    default:
        break;
    }
    p.end();
    return QIcon(pixmap);
}
