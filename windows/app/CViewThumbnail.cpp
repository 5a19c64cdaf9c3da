#include "CViewThumbnail.h"

#include "CBitmap.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CreateThumbnailBitmap.h"

#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPixmap>

namespace
{
constexpr int kThumbnailSize = 96;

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
    m_pList = new QListWidget(pParent);
    m_pList->setViewMode(QListView::IconMode);
    m_pList->setFlow(QListView::TopToBottom);
    m_pList->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    m_pList->setMovement(QListView::Static);
    m_pList->setWrapping(false);
    m_pList->setMinimumWidth(kThumbnailSize + 32);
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
        }
        pItem->setSelected(i == m_pDoc->GetActiveSeriesIndex());
    }
}

void CViewThumbnail::OnThumbnailClicked(int nIndex)
{
    if (m_pDoc && nIndex >= 0 && nIndex < m_pDoc->GetSeriesCount()) m_pDoc->SetActiveSeries(nIndex, true);
}
