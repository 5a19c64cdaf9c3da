#include "CViewThumbnail.h"

#include "CBitmap.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDicomImageView.h"
#include "CDicomSeriesView.h"
#include "CUserOptions.h"
#include "CreateThumbnailBitmap.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>

namespace
{
constexpr int kThumbnailSize = 96;
// The dragged thumbnail: the index of its open series, as decimal text.
const QString kSeriesMime = QStringLiteral("application/x-tarnwick-series-index");

// The strip's list: a drag carries the row of the thumbnail.
class ThumbnailList : public QListWidget
{
  public:
    using QListWidget::QListWidget;
    std::function<void()> m_fnDragEnded;

  protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        auto* pData = new QMimeData;
        if (!items.isEmpty()) pData->setData(kSeriesMime, QByteArray::number(row(items.first())));
        return pData;
    }
    void startDrag(Qt::DropActions actions) override
    {
        QListWidget::startDrag(actions);
        if (m_fnDragEnded) m_fnDragEnded();
    }
    // The keys that move along the list are the list's while it has the focus, not the frame commands
    // the main window gives them (End: last image).
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::ShortcutOverride)
        {
            const auto* pKey = static_cast<QKeyEvent*>(pEvent);
            const int key = pKey->key();
            if ((pKey->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
                 key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down))
            {
                pEvent->accept();
                return true;
            }
        }
        return QListWidget::event(pEvent);
    }
};

// Takes thumbnails dragged over and dropped on one image view's window.
class DropTarget : public QObject
{
  public:
    DropTarget(QObject* pParent, CViewThumbnail* pStrip, CDicomImageView* pView)
        : QObject(pParent), m_pStrip(pStrip), m_pView(pView)
    {
    }

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        switch (pEvent->type())
        {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        {
            auto* e = static_cast<QDragMoveEvent*>(pEvent);
            if (!e->mimeData()->hasFormat(kSeriesMime)) return false;
            e->acceptProposedAction();
            const QPoint p = e->position().toPoint();
            m_pStrip->OnDragOver(m_pView, CPoint(p.x(), p.y()));
            return true;
        }
        case QEvent::DragLeave:
            m_pStrip->OnDragOver(nullptr, CPoint());
            return true;
        case QEvent::Drop:
        {
            auto* e = static_cast<QDropEvent*>(pEvent);
            if (!e->mimeData()->hasFormat(kSeriesMime)) return false;
            bool bOK = false;
            const int nIndex = e->mimeData()->data(kSeriesMime).toInt(&bOK);
            e->acceptProposedAction();
            const QPoint p = e->position().toPoint();
            if (bOK) m_pStrip->OnDrop(m_pView, CPoint(p.x(), p.y()), nIndex);
            return true;
        }
        default:
            return QObject::eventFilter(pWatched, pEvent);
        }
    }

  private:
    CViewThumbnail* m_pStrip;
    CDicomImageView* m_pView;
};

QIcon MakeIcon(CDicomSeries& series)
{
    CDicomFrame* pFrame = series.GetFrame(0UL);
    MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
    CBitmap bitmap;
    if (!pImage || !CreateThumbnailBitmap(&bitmap, pFrame->GetDicomFile(), pImage, kThumbnailSize))
        return QIcon();
    const GfxBitmap* p = bitmap.GetSafeHandle();
    if (!p) return QIcon();
    QImage image(p->GetWidth(), p->GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < p->GetHeight(); ++y)
        std::copy_n(p->Row(y), p->GetWidth() * 4, image.scanLine(y));
    return QIcon(QPixmap::fromImage(image));
}
} // namespace

CViewThumbnail::CViewThumbnail(CDicomDoc* pDoc) : m_pDoc(pDoc) {}

QWidget* CViewThumbnail::Create(QWidget* pParent)
{
    auto* pList = new ThumbnailList(pParent);
    pList->m_fnDragEnded = [this] { OnDragEnd(); };
    m_pList = pList;
    m_pList->setViewMode(QListView::IconMode);
    m_pList->setFlow(QListView::TopToBottom);
    m_pList->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    m_pList->setMovement(QListView::Static);
    m_pList->setWrapping(false);
    // Every row takes one cell of a fixed grid: a row is added before its series' picture is made (its
    // frames may still be loading), and rows laid out at the size of an empty one would stack on one
    // spot once their pictures arrived.
    m_pList->setGridSize(QSize(kThumbnailSize + 16, kThumbnailSize + m_pList->fontMetrics().height() + 12));
    m_pList->setMinimumWidth(kThumbnailSize + 32);
    m_pList->setDragEnabled(true);
    m_pList->setDragDropMode(QAbstractItemView::DragOnly);
    QObject::connect(m_pList, &QListWidget::itemClicked,
                     [this](QListWidgetItem* pItem) { OnThumbnailClicked(m_pList->row(pItem)); });
    return m_pList;
}

int CViewThumbnail::GetItemCount() const
{
    return m_pList ? m_pList->count() : 0;
}

void CViewThumbnail::Refresh()
{
    if (!m_pList || !m_pDoc) return;
    const int nCount = m_pDoc->GetSeriesCount();
    while (m_pList->count() > nCount)
        delete m_pList->takeItem(m_pList->count() - 1);
    m_vShown.resize(static_cast<size_t>(nCount));
    bool bChanged = false;
    for (int i = 0; i < nCount; ++i)
    {
        CDicomSeries* pSeries = m_pDoc->GetSeries(i);
        if (!pSeries) continue;
        if (i >= m_pList->count()) m_pList->addItem(new QListWidgetItem());
        QListWidgetItem* pItem = m_pList->item(i);
        const std::pair<uint64_t, unsigned long> now{pSeries->GetSeriesID(), pSeries->GetFrameCount()};
        if (m_vShown[static_cast<size_t>(i)] != now || pItem->icon().isNull())
        {
            m_vShown[static_cast<size_t>(i)] = now;
            pItem->setIcon(MakeIcon(*pSeries));
            pItem->setText(QString::number(pSeries->GetFrameCount()));
            bChanged = true;
        }
        pItem->setSelected(i == m_pDoc->GetActiveSeriesIndex());
    }
    // A row laid out before its picture came keeps the place of a row of text alone, centred in its
    // cell: the picture and label then run past the scroll range and the last one is never whole.
    if (bChanged) m_pList->doItemsLayout();
}

void CViewThumbnail::SetViews(CDicomSeriesView* pSeriesView, std::vector<CDicomImageView*> vOtherViews)
{
    m_pSeriesView = pSeriesView;
    m_vOtherViews = std::move(vOtherViews);
    std::vector<CDicomImageView*> vAll = m_vOtherViews;
    if (pSeriesView) vAll.push_back(pSeriesView);
    for (CDicomImageView* pView : vAll)
        if (QWidget* pWidget = pView ? pView->GetWidget() : nullptr)
        {
            pWidget->setAcceptDrops(true);
            pWidget->installEventFilter(new DropTarget(pWidget, this, pView));
        }
}

void CViewThumbnail::LoadIntoSeriesView(int nIndex)
{
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetSeries(nIndex) : nullptr;
    if (!pSeries || !m_pSeriesView) return;
    if (g_pUserOptions && g_pUserOptions->m_bAutoLoadSeries)
        m_pSeriesView->DropSeries(pSeries, m_pDoc->GetActiveView() == m_pSeriesView);
    else
    {
        // From a view that shows no tiles of series (the 3D view) the tab view goes to its first tab.
        const CDicomDocView* pActive = m_pDoc->GetActiveView();
        if (pActive && pActive->GetViewKind() == CDicomDocView::Kind::Other && m_fnFirstTab) m_fnFirstTab();
        m_pSeriesView->DropOnPoint(CPoint(50, 50), pSeries);
    }
    // The MPR view shows the reconstructions of the series now active.
    m_pDoc->CreateOrientationVolumes(false);
}

void CViewThumbnail::OnThumbnailClicked(int nIndex)
{
    if (!m_pDoc || nIndex < 0 || nIndex >= m_pDoc->GetSeriesCount()) return;
    if (!m_pSeriesView)
    {
        m_pDoc->SetActiveSeries(nIndex, true);
        return;
    }
    // A thumbnail whose series is in a tile takes it out of the first such tile.
    const uint64_t nID = m_pDoc->GetSeries(nIndex)->GetSeriesID();
    const auto& records = m_pSeriesView->GetTileContents();
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].m_bHasSeries && records[i].m_nSeriesID == nID)
        {
            m_pSeriesView->EmptyTile(static_cast<int>(i));
            return;
        }
    LoadIntoSeriesView(nIndex);
}

void CViewThumbnail::OnDragOver(CDicomImageView* pView, CPoint pt)
{
    if (m_pDragView && m_pDragView != pView)
    {
        m_pDragView->m_bDragOver = false;
        m_pDragView->m_ptDragOver = CPoint(0, 0);
        m_pDragView->UpdateTileImageSizes(false);
    }
    m_pDragView = pView;
    if (!pView) return;
    pView->m_bDragOver = true;
    pView->m_ptDragOver = pt;
    pView->UpdateTileImageSizes(false);
}

void CViewThumbnail::OnDragEnd()
{
    OnDragOver(nullptr, CPoint());
}

void CViewThumbnail::OnDrop(CDicomImageView* pView, CPoint pt, int nIndex)
{
    OnDragEnd();
    CDicomSeries* pSeries = m_pDoc ? m_pDoc->GetSeries(nIndex) : nullptr;
    if (!pSeries || !pView || !m_pSeriesView) return;
    if (pView == m_pSeriesView)
        m_pSeriesView->DropOnPoint(pt, pSeries);
    else if (g_pUserOptions && g_pUserOptions->m_bAutoLoadSeries)
        m_pSeriesView->DropSeries(pSeries, false);
    else
        m_pSeriesView->DropOnPoint(CPoint(50, 50), pSeries);
}
