/*
 * Pushes the wait cursor onto Qt's override stack, with a flag that lets Restore pop it only once.
 */
#include "CWaitCursor.h"

#include <QApplication>

CWaitCursor::CWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bShown = true;
}

CWaitCursor::~CWaitCursor()
{
    Restore();
}

void CWaitCursor::Restore()
{
    if (!m_bShown) return;
    m_bShown = false;
    QApplication::restoreOverrideCursor();
}
