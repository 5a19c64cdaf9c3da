/*
 * Ties a QMainWindow to command routing, so that menus, shortcuts and tool bars all work by
 * command id. Each QAction carries its id as a property; triggering it leads to RunCommand, which
 * asks OnCmdMsg first whether the command is enabled and then to carry it out. The same question
 * sets the enabled and checked look of items: popups ask as they open, tool bars when
 * UpdateToolBar is called. Pane 0 of the status bar shows prompts. CreateFrame must come first, as
 * the bars and panes are made on its window and nothing is built without one.
 */
#include "CFrameWnd.h"

#include "BidiText.h"

#include "CMenu.h"
#include "CView.h"
#include "CWinApp.h"
#include "QtConvert.h"

#include <functional>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace
{

// The property that holds an action's command id. An action without it is a separator, a popup's
// own item or a foreign one, and the update loops pass over it.
constexpr const char* kCommandId = "qm_command";

// The frame's window: its close box asks the frame first.
class CFrameWindow : public QMainWindow
{
  public:
    explicit CFrameWindow(CFrameWnd* pFrame) : m_pFrame(pFrame) {}
    // Null once the frame is being destroyed, so a late close event does nothing.
    CFrameWnd* m_pFrame;

  protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Refused at first, so that Qt leaves the window open and OnClose decides its fate.
        e->ignore();
        if (m_pFrame) m_pFrame->SendMessage(WM_CLOSE);
    }
};

// Puts the idle message back in the status bar when the pointer leaves a tool bar: its buttons' prompts
// last only while one is under the pointer.
class PromptClearer : public QObject
{
  public:
    PromptClearer(QObject* pParent, std::function<void()> clear) : QObject(pParent), m_fnClear(std::move(clear)) {}

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // The event is only watched, not consumed; the tool bar still gets it.
        if (pEvent->type() == QEvent::Leave && m_fnClear) m_fnClear();
        return QObject::eventFilter(pWatched, pEvent);
    }

  private:
    std::function<void()> m_fnClear;
};

} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // CFrameWindow has no Q_OBJECT of its own, so a dynamic_cast is needed to tell it from another
    // QMainWindow.
    if (auto* w = dynamic_cast<CFrameWindow*>(GetWidget()))
    {
        // Cut both links before the delete, so that neither side reaches the other while the
        // window goes down.
        w->m_pFrame = nullptr;
        Detach();
        delete w;
    }
}

BOOL CFrameWnd::CreateFrame(LPCTSTR title)
{
    if (GetWidget()) return FALSE;
    auto* w = new CFrameWindow(this);
    w->setWindowTitle(ToQString(CString(title ? title : u"")));
    Attach(w);
    return TRUE;
}

QMainWindow* CFrameWnd::GetMainWindow() const
{
    return qobject_cast<QMainWindow*>(GetWidget());
}

void CFrameWnd::SetActiveView(CView* pView, BOOL bNotify)
{
    CView* pOld = m_pActiveView;
    if (pOld == pView) return;
    // Set before the notices go out: a handler that calls GetActiveView already sees the new view.
    // The old view is told first, and either may be null.
    m_pActiveView = pView;
    if (bNotify)
    {
        if (pOld) pOld->OnActivateView(FALSE, pView, pOld);
        if (pView) pView->OnActivateView(TRUE, pView, pOld);
    }
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The first target to handle the message ends the search, so a view can take over a command
    // that the frame or application also knows.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool CFrameWnd::IsCommandEnabled(UINT nID)
{
    CCmdUI ui(nID);
    // Two conditions: some target must answer, and the answer must leave the command enabled.
    return OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr) && ui.m_bEnabled;
}

int CFrameWnd::GetCommandCheck(UINT nID)
{
    CCmdUI ui(nID);
    OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.m_nCheck;
}

BOOL CFrameWnd::RunCommand(UINT nID)
{
    // Asked again at the last moment, because a shortcut stays active whatever the state of its
    // menu item.
    if (!IsCommandEnabled(nID)) return FALSE;
    return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
    {
        // The message ends here, so an OnClose that does not destroy the window keeps it open.
        OnClose();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::SetMenu(std::unique_ptr<CMenu> pMenu)
{
    // This frees the previous menu before the bar is rebuilt. The old actions hold command ids and
    // no pointers into it, so they can outlast it.
    m_pMenu = std::move(pMenu);
    RebuildMenuBar();
}

void CFrameWnd::BuildMenu(QMenu* pQMenu, CMenu& menu, bool bAccelerators)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR)
        {
            pQMenu->addSeparator();
            continue;
        }
        if (CMenu* pSub = menu.GetSubMenu(i))
        {
            // A popup's title is cut at the tab. Its action gets no command id, which is how the
            // handlers below tell it from a command.
            QMenu* pChild = pQMenu->addMenu(ToQString(text).split(QLatin1Char('\t')).value(0));
            BuildMenu(pChild, *pSub, bAccelerators);
            continue;
        }
        const UINT id = menu.GetMenuItemID(i);
        // The menu shows the shortcut text after the tab; the window's shortcut carries it out.
        QAction* pAction = pQMenu->addAction(ToQString(text));
        pAction->setProperty(kCommandId, id);
        QObject::connect(pAction, &QAction::triggered, [this, id]() { RunCommand(id); });
        QObject::connect(pAction, &QAction::hovered, [this, id]() { SetPaneText(0, GetMessageString(id)); });
        const int tab = text.Find(u'\t');
        // "Open\tCtrl+O" gives "Ctrl+O". The texts are gathered here and become shortcuts in
        // RebuildMenuBar; a tool bar's drop-down passes false, so its items add none.
        if (tab >= 0 && bAccelerators) m_vAccelerators.emplace_back(text.Mid(tab + 1), id);
    }
    // OnShowPopupMenu runs first, so items it adds with a command id get their state from
    // UpdateMenu as well.
    QObject::connect(pQMenu, &QMenu::aboutToShow,
                     [this, pQMenu]()
                     {
                         OnShowPopupMenu(pQMenu);
                         UpdateMenu(pQMenu);
                     });
    QObject::connect(pQMenu, &QMenu::aboutToHide, [this]() { SetPaneText(0, GetIdleMessage()); });
    // A separator or a popup's own item highlighted says nothing of a command.
    QObject::connect(pQMenu, &QMenu::hovered,
                     [this](QAction* pAction)
                     {
                         if (!pAction->property(kCommandId).isValid()) SetPaneText(0, CString());
                     });
}

void CFrameWnd::UpdateMenu(QMenu* pQMenu)
{
    // Covers this popup alone; a submenu refreshes itself when it opens.
    for (QAction* pAction : pQMenu->actions())
    {
        const QVariant v = pAction->property(kCommandId);
        if (!v.isValid()) continue;
        const UINT id = v.toUInt();
        pAction->setEnabled(IsCommandEnabled(id));
        const int check = GetCommandCheck(id);
        // Any check value other than 0 shows as a plain tick.
        pAction->setCheckable(check != 0);
        pAction->setChecked(check != 0);
    }
}

void CFrameWnd::RebuildMenuBar()
{
    QMainWindow* w = GetMainWindow();
    if (!w) return;
    // Old shortcuts must go before new ones are made: Qt treats the same keys registered twice in
    // a window as ambiguous and does not activate either.
    for (QObject* p : m_vShortcuts)
        delete p;
    m_vShortcuts.clear();
    // BuildMenu appends to this list, so without clearing it each rebuild would repeat the
    // entries.
    m_vAccelerators.clear();
    QMenuBar* pBar = w->menuBar();
    // The old popups go once control returns: a language command may be running from one of them.
    const QList<QMenu*> old = pBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    pBar->clear();
    for (QMenu* p : old)
        p->deleteLater();
    // With no menu the bar stays empty and no accelerators remain.
    if (!m_pMenu) return;
    for (int i = 0; i < m_pMenu->GetMenuItemCount(); ++i)
    {
        CString text;
        m_pMenu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // A top-level item without a popup is not shown.
        if (CMenu* pSub = m_pMenu->GetSubMenu(i)) BuildMenu(pBar->addMenu(ToQString(text)), *pSub);
    }
    for (const auto& [keys, id] : m_vAccelerators)
    {
        const QKeySequence sequence(ToQString(keys));
        if (sequence.isEmpty()) continue;
        auto* pShortcut = new QShortcut(sequence, w);
        // A plain copy for the lambda, since structured bindings cannot be captured before C++20.
        const UINT nID = id;
        QObject::connect(pShortcut, &QShortcut::activated, [this, nID]() { RunCommand(nID); });
        m_vShortcuts.push_back(pShortcut);
    }
}

UINT CFrameWnd::GetActionCommand(const QAction* pAction)
{
    const QVariant v = pAction ? pAction->property(kCommandId) : QVariant();
    // 0 can stand for "no command" because SetToolBarButtons reserves that id for separators.
    return v.isValid() ? v.toUInt() : 0;
}

QToolBar* CFrameWnd::GetToolBar(int nBar) const
{
    return nBar >= 0 && nBar < static_cast<int>(m_vToolBars.size()) ? m_vToolBars[size_t(nBar)] : nullptr;
}

void CFrameWnd::SetToolBarButtons(const std::vector<std::pair<UINT, CString>>& buttons, int nBar)
{
    QMainWindow* w = GetMainWindow();
    if (!w || nBar < 0) return;
    // Bars may be set in any order: starting with nBar 2 makes three slots, the first two null.
    // That is why the loops over m_vToolBars test for null.
    if (nBar >= static_cast<int>(m_vToolBars.size())) m_vToolBars.resize(size_t(nBar) + 1, nullptr);
    // A reference into the vector, so the bar made below is stored in its slot.
    QToolBar*& pBar = m_vToolBars[size_t(nBar)];
    if (!pBar)
    {
        pBar = w->addToolBar(QStringLiteral("ToolBar%1").arg(nBar));
        pBar->setObjectName(pBar->windowTitle());
        pBar->setMovable(false);
        // Installed once, when the bar is made, and owned by it; refilling the bar adds no second
        // filter.
        pBar->installEventFilter(new PromptClearer(pBar, [this]() { SetPaneText(0, GetIdleMessage()); }));
    }
    // The old buttons and their drop-downs go once control returns: a button may be running this.
    for (QAction* pAction : pBar->actions())
    {
        if (QMenu* pMenu = pAction->menu<QMenu*>()) pMenu->deleteLater();
        // Actions that belong to someone else are taken off the bar but not deleted. This has to
        // precede the clear, after which the bar no longer lists them.
        if (pAction->parent() == pBar) pAction->deleteLater();
    }
    pBar->clear();
    for (const auto& [id, tip] : buttons)
    {
        if (id == 0)
        {
            pBar->addSeparator();
            continue;
        }
        QAction* pAction = pBar->addAction(ToQString(tip));
        pAction->setToolTip(ToQString(tip));
        pAction->setProperty(kCommandId, id);
        // The command is read when the button is pressed: a drop-down button changes it.
        // Once the command ran, the button's prompt has said its part.
        QObject::connect(pAction, &QAction::triggered,
                         [this, pAction]()
                         {
                             RunCommand(GetActionCommand(pAction));
                             SetPaneText(0, GetIdleMessage());
                         });
        QObject::connect(pAction, &QAction::hovered,
                         [this, pAction]() { SetPaneText(0, GetMessageString(GetActionCommand(pAction))); });
    }
    // New buttons get their enabled and checked state at once.
    UpdateToolBar();
}

void CFrameWnd::SetToolBarButtonMenu(UINT nID, CMenu& popup)
{
    // The first button found with this command gets the list; a later one with the same id is left
    // alone.
    for (QToolBar* pBar : m_vToolBars)
        for (QAction* pAction : pBar ? pBar->actions() : QList<QAction*>())
        {
            if (GetActionCommand(pAction) != nID) continue;
            if (QMenu* pOld = pAction->menu<QMenu*>()) pOld->deleteLater();
            // Owned by the bar, because setMenu does not take ownership.
            auto* pMenu = new QMenu(pBar);
            BuildMenu(pMenu, popup, false);
            pAction->setMenu(pMenu);
            // The button itself still runs its command; only the arrow opens the list.
            if (auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(pAction)))
                pButton->setPopupMode(QToolButton::MenuButtonPopup);
            return;
        }
}

QAction* CFrameWnd::SetToolBarButtonCommand(UINT nOldID, UINT nNewID)
{
    for (QToolBar* pBar : m_vToolBars)
        for (QAction* pAction : pBar ? pBar->actions() : QList<QAction*>())
            if (GetActionCommand(pAction) == nOldID)
            {
                // The click and hover handlers read this property when they run, so nothing has to
                // be reconnected. The enabled and checked look stays that of the old command until
                // the next UpdateToolBar.
                pAction->setProperty(kCommandId, nNewID);
                return pAction;
            }
    return nullptr;
}

void CFrameWnd::UpdateToolBar()
{
    // A tool bar is in view all the time and has no opening moment to refresh at, so this is to be
    // called after a change that affects a command's state.
    for (QToolBar* pBar : m_vToolBars)
        for (QAction* pAction : pBar ? pBar->actions() : QList<QAction*>())
        {
            const QVariant v = pAction->property(kCommandId);
            if (!v.isValid()) continue;
            pAction->setEnabled(IsCommandEnabled(v.toUInt()));
            const int check = GetCommandCheck(v.toUInt());
            pAction->setCheckable(check != 0);
            pAction->setChecked(check != 0);
        }
}

void CFrameWnd::SetStatusPanes(int nCount)
{
    QMainWindow* w = GetMainWindow();
    if (!w) return;
    // The old labels go with their texts; the new panes start empty.
    for (QLabel* p : m_vPanes)
        delete p;
    m_vPanes.clear();
    for (int i = 0; i < nCount; ++i)
    {
        auto* pLabel = new QLabel(w->statusBar());
        // The first pane takes the free width, and the permanent ones sit at the right end.
        if (i == 0)
            w->statusBar()->addWidget(pLabel, 1);
        else
            w->statusBar()->addPermanentWidget(pLabel);
        m_vPanes.push_back(pLabel);
    }
}

void CFrameWnd::SetPaneText(int nIndex, const CString& text)
{
    // An index without a pane is ignored, so prompts may arrive before SetStatusPanes has run.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vPanes.size())) return;
    // Right to left, a pane would show "1.25 mm" as "mm 1.25": its numbers keep their reading order.
    QLabel* pane = m_vPanes[static_cast<size_t>(nIndex)];
    pane->setText(pane->layoutDirection() == Qt::RightToLeft
                      ? QString::fromStdU16String(BidiText::IsolateNumbers(text.str()))
                      : ToQString(text));
}

CString CFrameWnd::GetPaneText(int nIndex) const
{
    // U+200E is the invisible left-to-right mark. It is removed so that callers can compare texts
    // the same way in either layout direction.
    if (nIndex >= 0 && nIndex < static_cast<int>(m_vPanes.size()))
        return FromQString(m_vPanes[static_cast<size_t>(nIndex)]->text().remove(QChar(0x200E)));
    return CString();
}
