// A command chosen as a user chooses it: its menu opened from the main window's menu bar (which enables
// its items), the item made current and Return pressed on the open menu.
#pragma once

#include "CFrameWnd.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace testsupport
{
// The menu item that runs nID, searched through the popups; its menu in *ppOwner.
inline QAction* FindMenuItem(QMenu* pMenu, UINT nID, QMenu** ppOwner)
{
    for (QAction* pAction : pMenu->actions())
    {
        if (QMenu* pSub = pAction->menu())
        {
            if (QAction* p = FindMenuItem(pSub, nID, ppOwner)) return p;
        }
        else if (CFrameWnd::GetActionCommand(pAction) == nID)
        {
            *ppOwner = pMenu;
            return pAction;
        }
    }
    return nullptr;
}

// False when the item is not in the menus or is disabled once its menu is open.
inline bool ChooseFromMenu(CFrameWnd& frame, UINT nID)
{
    QMainWindow* w = frame.GetMainWindow();
    if (!w) return false;
    QMenu* pOwner = nullptr;
    QAction* pAction = nullptr;
    for (QAction* pTop : w->menuBar()->actions())
        if (!pAction && pTop->menu()) pAction = FindMenuItem(pTop->menu(), nID, &pOwner);
    if (!pAction) return false;
    pOwner->popup(w->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    if (!pAction->isEnabled())
    {
        pOwner->hide();
        return false;
    }
    pOwner->setActiveAction(pAction);
    QTest::keyClick(pOwner, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}
} // namespace testsupport
