// The main window of a document/view program: menu bar, accelerators, toolbar and status bar over a
// QMainWindow, and the routing of commands to the active view, its document, the frame and the application.
#pragma once

#include "CWnd.h"

#include <memory>
#include <vector>

class CMenu;
class CView;
class QMainWindow;
class QAction;
class QMenu;
class QToolBar;
class QStatusBar;
class QLabel;

class CFrameWnd : public CWnd
{
  public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the top-level window with that title; FALSE when it exists already.
    BOOL CreateFrame(LPCTSTR title);
    QMainWindow* GetMainWindow() const;

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pView, BOOL bNotify = TRUE);

    // The active view (which passes on to its document), then this frame, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // The state the routing gives a command: enabled when some target handles it and its update handler
    // (if any) enables it. Commands nobody handles are disabled, as menu items are.
    bool IsCommandEnabled(UINT nID);
    int GetCommandCheck(UINT nID);
    // Runs a command the way a menu item, accelerator or toolbar button does: only when it is enabled.
    BOOL RunCommand(UINT nID);

    // The menu bar shows the menu (the frame keeps it); every item with a shortcut after its tab becomes
    // an accelerator of the window. Rebuild after the menu's texts change.
    void SetMenu(std::unique_ptr<CMenu> pMenu);
    CMenu* GetMenu() const { return m_pMenu.get(); }
    void RebuildMenuBar();
    // The accelerators in force: shortcut text ("Ctrl+O") and command.
    const std::vector<std::pair<CString, UINT>>& GetAccelerators() const { return m_vAccelerators; }

    // Toolbar buttons: a command id with its tip, or 0 for a separator. The window shows its bars left to
    // right in the order they were first set; nBar names the bar (0 is the first made).
    void SetToolBarButtons(const std::vector<std::pair<UINT, CString>>& buttons, int nBar = 0);
    // Gives a toolbar button a drop-down beside it that holds the popup's items, built and updated the
    // way a menu-bar popup is; the accelerators stay those of the menu bar. Set the buttons first.
    void SetToolBarButtonMenu(UINT nID, CMenu& popup);
    // Makes the button that runs nOldID run nNewID instead (a drop-down showing the item last chosen);
    // the button's picture and tip are the caller's to change.
    QAction* SetToolBarButtonCommand(UINT nOldID, UINT nNewID);
    // Refreshes the enabled and checked state of the toolbar buttons.
    void UpdateToolBar();
    // The toolbar's window; null before the first SetToolBarButtons for that bar.
    QToolBar* GetToolBar(int nBar = 0) const;
    // The command a menu or toolbar action stands for; 0 for other actions.
    static UINT GetActionCommand(const QAction* pAction);

    // Status bar panes, left to right; pane 0 stretches.
    void SetStatusPanes(int nCount);
    void SetPaneText(int nIndex, const CString& text);
    CString GetPaneText(int nIndex) const;

    // The status bar's prompt for a command, shown in pane 0 while its menu item or toolbar button is
    // highlighted; empty (the default) leaves the pane empty. The idle text comes back when the menu
    // closes or the pointer leaves the button.
    virtual CString GetMessageString(UINT /*nID*/) const { return CString(); }
    virtual CString GetIdleMessage() const { return CString(); }

    // Closing the window (its close box, or WM_CLOSE) runs OnClose; the default destroys the window.
    virtual void OnClose();

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A popup of the menu bar is about to show, before its items take their states: the frame may put
    // items of its own drawing in.
    virtual void OnShowPopupMenu(QMenu* /*pMenu*/) {}

  private:
    void BuildMenu(QMenu* pQMenu, CMenu& menu, bool bAccelerators = true);
    void UpdateMenu(QMenu* pQMenu);

    std::unique_ptr<CMenu> m_pMenu;
    CView* m_pActiveView = nullptr;
    std::vector<std::pair<CString, UINT>> m_vAccelerators;
    std::vector<QObject*> m_vShortcuts;
    std::vector<QToolBar*> m_vToolBars;
    std::vector<QLabel*> m_vPanes;
};
