/*
 * Runs a docked pane as two nested widgets: a dock widget and, inside it, the client widget that
 * the window object attaches to. The client passes its resizes to OnSize through a plain back
 * pointer, which DestroyWindow clears before the widgets go. Create refuses a second pane until
 * DestroyWindow has run.
 */
#include "CDockablePane.h"

#include "CFrameWnd.h"
#include "QtConvert.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QResizeEvent>

namespace
{
// The pane's client area: reports its size to the pane.
class PaneClient : public QWidget
{
  public:
    PaneClient(CDockablePane* pPane, QWidget* pParent) : QWidget(pParent), m_pPane(pPane) {}
    CDockablePane* m_pPane;

  protected:
    void resizeEvent(QResizeEvent* e) override
    {
        if (m_pPane) m_pPane->OnSize(0, e->size().width(), e->size().height());
    }
};
} // namespace

CDockablePane::CDockablePane() = default;

CDockablePane::~CDockablePane()
{
    DestroyWindow();
}

BOOL CDockablePane::Create(LPCTSTR caption, CWnd* pParent, const CRect& rect, BOOL, UINT nID, DWORD dwStyle)
{
    if (GetWidget() || m_pDock) return FALSE;
    auto* pFrame = dynamic_cast<CFrameWnd*>(pParent);
    QMainWindow* pMain = pFrame ? pFrame->GetMainWindow() : nullptr;
    QWidget* pOwner = pMain ? pMain : (pParent ? pParent->GetWidget() : nullptr);
    auto* pDock = new QDockWidget(ToQString(CString(caption ? caption : u"")), pOwner);
    pDock->setObjectName(QStringLiteral("Pane%1").arg(nID));
    pDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable |
                       QDockWidget::DockWidgetFloatable);
    auto* pClient = new PaneClient(this, pDock);
    pClient->setProperty("qm_id", int(nID));
    pClient->setProperty("qm_style", uint(dwStyle | WS_CHILD));
    if (!rect.IsRectEmpty()) pClient->resize(rect.Width(), rect.Height());
    pDock->setWidget(pClient);
    pDock->hide();
    if (pMain) pMain->addDockWidget(Qt::RightDockWidgetArea, pDock);
    // Hidden again after docking, so that Create ends with a hidden pane whatever addDockWidget
    // did to it.
    pDock->hide();
    // Both widgets are in place before OnCreate runs, so an override can use them and a failure
    // can be undone by DestroyWindow.
    m_pDock = pDock;
    Attach(pClient);
    if (OnCreate() == -1)
    {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CDockablePane::DestroyWindow()
{
    if (!m_pDock && !GetWidget()) return FALSE;
    // A guarded copy: if the dock widget is already gone by the delete below, it reads null and
    // the delete does nothing.
    QPointer<QDockWidget> pDock = m_pDock;
    if (auto* pClient = dynamic_cast<PaneClient*>(GetWidget())) pClient->m_pPane = nullptr;
    CWnd::DestroyWindow();
    m_pDock.clear();
    delete pDock.data();
    return TRUE;
}

void CDockablePane::ShowPane(BOOL bShow, BOOL, BOOL bActivate)
{
    if (!m_pDock) return;
    m_pDock->setVisible(bShow != FALSE);
    if (bShow && bActivate) m_pDock->raise();
}

BOOL CDockablePane::IsVisible() const
{
    return m_pDock && !m_pDock->isHidden();
}
