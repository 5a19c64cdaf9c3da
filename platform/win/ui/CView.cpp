#include "CView.h"

#include "CDocument.h"
#include "ITextMeasurer.h"
#include "QPainterCanvas.h"

#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

namespace
{

// The view's window: paints through the view's cycle and reports its size and place.
class CViewWidget : public QWidget
{
  public:
    CViewWidget(CView* pView, QWidget* pParent) : QWidget(pParent), m_pView(pView)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    CView* m_pView;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_pView) return;
        QPainter painter(this);
        FixedTextMeasurer fallback(7, 14);
        ITextMeasurer* pMeasurer = GetTextMeasurer();
        QPainterCanvas canvas(painter, pMeasurer ? *pMeasurer : fallback);
        m_pView->OnDraw(canvas);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        if (m_pView) m_pView->OnSize(0, e->size().width(), e->size().height());
    }
    void moveEvent(QMoveEvent* e) override
    {
        if (m_pView) m_pView->OnMove(e->pos().x(), e->pos().y());
    }
};

} // namespace

CView::~CView()
{
    if (auto* w = dynamic_cast<CViewWidget*>(GetWidget()))
    {
        w->m_pView = nullptr;
        Detach();
        delete w;
    }
}

BOOL CView::Create(QWidget* pParent, CDocument* pDocument)
{
    if (GetWidget()) return FALSE;
    m_pDocument = pDocument;
    auto* w = new CViewWidget(this, pParent);
    Attach(w);
    if (OnCreate() == -1)
    {
        w->m_pView = nullptr;
        Detach();
        delete w;
        return FALSE;
    }
    OnSize(0, w->width(), w->height());
    return TRUE;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
