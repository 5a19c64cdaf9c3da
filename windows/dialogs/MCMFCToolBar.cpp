/*
 * Answers tooltip requests on a frame's toolbar buttons with text built from the command strings.
 * AttachToFrame installs an event filter on each button widget; the filter maps the mouse position
 * to toolbar pixels and calls OnToolHitTest, which finds the button and composes its tip and
 * description. The command strings come through m_fnCommandString, and shortcuts from the frame's
 * accelerators.
 */
#include "MCMFCToolBar.h"

#include "CFrameWnd.h"
#include "DialogText.h"
#include "QtConvert.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolTip>

bool MCMFCToolBar::m_bShowTooltips = true;
bool MCMFCToolBar::m_bShowShortcutKeys = true;

namespace
{
// Answers the buttons' tooltip requests with the toolbar's hit test.
class TipFilter : public QObject
{
  public:
    // The toolbar is the filter's parent and deletes it with itself; the QPointer in MCMFCToolBar
    // then turns null, so a later delete does nothing.
    TipFilter(MCMFCToolBar& bar, QToolBar* pToolBar) : QObject(pToolBar), m_bar(bar), m_pToolBar(pToolBar) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        const auto* help = static_cast<QHelpEvent*>(e);
        const QPoint at = w->mapTo(m_pToolBar, help->pos());
        TOOLINFO ti;
        if (m_bar.OnToolHitTest(CPoint(at.x(), at.y()), &ti) < 0)
        {
            QToolTip::hideText();
            // Returning true ends the event here, so Qt does not show the button's own tooltip
            // instead.
            return true;
        }
        QString text = ToQString(ti.lpszText);
        if (!ti.description.IsEmpty()) text += QLatin1Char('\n') + ToQString(ti.description);
        QToolTip::showText(help->globalPos(), text, w);
        return true;
    }

  private:
    MCMFCToolBar& m_bar;
    QToolBar* m_pToolBar;
};

CString WithoutAmpersands(const CString& text)
{
    CString s = text;
    s.Remove(u'&');
    return s;
}
} // namespace

MCMFCToolBar::MCMFCToolBar() = default;

MCMFCToolBar::~MCMFCToolBar()
{
    // The filter holds a reference to this object, so it must not outlive it.
    delete m_pTipFilter.data();
}

QToolBar* MCMFCToolBar::GetToolBar() const
{
    return m_pFrame ? m_pFrame->GetToolBar(m_nBar) : nullptr;
}

BOOL MCMFCToolBar::AttachToFrame(CFrameWnd* pFrame, int nBar)
{
    // Deleting the old filter also detaches it from its buttons, so attaching again leaves just
    // one filter answering.
    delete m_pTipFilter.data();
    m_pFrame = pFrame;
    m_nBar = nBar;
    QToolBar* pBar = GetToolBar();
    if (!pBar) return FALSE;
    m_pTipFilter = new TipFilter(*this, pBar);
    // Only buttons present now get the filter; any added later need another AttachToFrame.
    for (QAction* pAction : pBar->actions())
        if (QWidget* w = pBar->widgetForAction(pAction)) w->installEventFilter(m_pTipFilter);
    return TRUE;
}

INT_PTR MCMFCToolBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    if (!m_bShowTooltips) return -1;
    QToolBar* pBar = GetToolBar();
    if (!pBar) return -1;
    QAction* pButton = nullptr;
    QWidget* pButtonWidget = nullptr;
    for (QAction* pAction : pBar->actions())
    {
        QWidget* w = pAction->isSeparator() ? nullptr : pBar->widgetForAction(pAction);
        if (w && !w->isHidden() && w->geometry().contains(QPoint(point.x, point.y)))
        {
            pButton = pAction;
            pButtonWidget = w;
            break;
        }
    }
    if (!pButton) return -1;
    // An action without a command gives 0, which is still a hit; callers must test for a negative
    // result.
    const UINT nID = CFrameWnd::GetActionCommand(pButton);
    if (pTI)
    {
        CString strTip, strDescription;
        const CString strCommand = nID != 0 && m_fnCommandString ? m_fnCommandString(nID) : CString();
        if (nID == 0)
            strTip = WithoutAmpersands(FromQString(pButton->text()));
        else
        {
            // For "Open a file\nOpen" the tip is "Open" and the description "Open a file"; without
            // a newline there is no tip.
            const int nl = strCommand.Find(u'\n');
            if (nl >= 0) strTip = strCommand.Mid(nl + 1);
        }
        // pTI is still untouched here. A call without pTI skips this test and returns the id even
        // for a button with no text.
        if (strTip.IsEmpty()) return -1;
        // The text is looked up before the shortcut is appended, so the keys are not part of the
        // lookup.
        strTip = DialogText::Load(strTip);
        if (m_bShowShortcutKeys && m_pFrame && nID != 0)
            for (const auto& [keys, id] : m_pFrame->GetAccelerators())
                if (id == nID)
                {
                    strTip += u" (";
                    strTip += keys;
                    strTip += u")";
                    break;
                }
        // The message string is the command's text before the newline.
        const int nl = strCommand.Find(u'\n');
        strDescription = nl >= 0 ? strCommand.Left(nl) : strCommand;
        if (!strDescription.IsEmpty()) strDescription = DialogText::Load(strDescription);
        const QRect g = pButtonWidget->geometry();
        pTI->lpszText = strTip;
        pTI->description = strDescription;
        // The right and bottom edges lie one past the button: left 10 and width 32 give 42, where
        // QRect::right() would give 41.
        pTI->rect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
        pTI->uId = nID;
        pTI->hwnd = pBar;
    }
    return static_cast<INT_PTR>(nID);
}
