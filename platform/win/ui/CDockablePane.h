// A pane docked at a side of a frame window, over a QDockWidget: the window object stands for the pane's
// client area, the dock widget carries its caption, its close box and its docking.
#pragma once

#include "CWnd.h"

#include <QDockWidget>
#include <QPointer>

class CDockablePane : public CWnd
{
  public:
    CDockablePane();
    ~CDockablePane() override;

    // Makes the pane hidden, in the right dock area of a frame window (a plain dock widget under any other
    // parent), then runs OnCreate; -1 from it destroys the pane again and fails. FALSE also when the pane
    // exists already.
    BOOL Create(LPCTSTR caption, CWnd* pParent, const CRect& rect, BOOL bHasGripper, UINT nID, DWORD dwStyle);
    BOOL DestroyWindow() override;

    // Shows or hides the whole pane (caption included); the pane's own close box hides it too.
    void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate);
    // Whether the pane is shown in its frame (whether or not the frame itself is on the screen).
    BOOL IsVisible() const;
    QDockWidget* GetDockWidget() const { return m_pDock.data(); }

    // The pane's client window exists; -1 fails the creation.
    virtual int OnCreate() { return 0; }
    // The client area took a new size.
    virtual void OnSize(UINT nType, int cx, int cy) {}

  private:
    // The frame's window may take the dock widget with it first.
    QPointer<QDockWidget> m_pDock;
};
