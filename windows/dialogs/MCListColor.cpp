/*
 * Sets the widget's palette when the control is attached, using one grey for both base colours so
 * that alternating rows look alike.
 */
#include "MCListColor.h"

#include <QPalette>
#include <QWidget>

void MCListColor::PaintGrey(CWnd& list)
{
    QWidget* w = list.GetWidget();
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(224, 224, 224));
    p.setColor(QPalette::AlternateBase, QColor(224, 224, 224));
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

void MCListColor::PreSubclassWindow()
{
    CMFCListCtrl::PreSubclassWindow();
    PaintGrey(*this);
}
