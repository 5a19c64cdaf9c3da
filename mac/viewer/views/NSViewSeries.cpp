#include "NSViewSeries.h"

#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "CDicomSeries.h"
#include "ViewerDelegate.h"

namespace
{
DICOMDocument* Document()
{
    ViewerDelegate* shell = ViewerDelegate::current();
    return shell ? shell->getDocument() : nullptr;
}
} // namespace

NSViewSeries::NSViewSeries(QWidget* parent) : NSViewFrames(parent), m_vcTileSeries(size_t(getTilesCount()), 0)
{
}

CDicomSeries* NSViewSeries::getDicomSeriesOfTile(long tile) const
{
    if (tile < 0 || size_t(tile) >= m_vcTileSeries.size() || m_vcTileSeries[size_t(tile)] == 0)
        return nullptr;
    DICOMDocument* doc = Document();
    DICOMSeries* series = doc ? doc->getSeriesOfID(m_vcTileSeries[size_t(tile)]) : nullptr;
    return series ? series->getDICOMSeries() : nullptr;
}

long NSViewSeries::getDicomSeriesTile(const CDicomSeries* series) const
{
    if (!series) return -1;
    for (size_t i = 0; i < m_vcTileSeries.size(); ++i)
        if (m_vcTileSeries[i] != 0 && m_vcTileSeries[i] == series->GetSeriesID()) return long(i);
    return -1;
}

void NSViewSeries::dropSeries_RedropInNewTile(DICOMSeries* series, bool)
{
    DICOMDocument* doc = Document();
    if (!series || !series->getDICOMSeries() || !doc) return;
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
        if (doc->getSeries(i) == series)
        {
            m_vcTileSeries[size_t(m_nActiveTile)] = series->getDICOMSeries()->GetSeriesID();
            doc->setActiveSeries(int32_t(i));
            break;
        }
    update();
}

void NSViewSeries::unloadAllSeries()
{
    std::fill(m_vcTileSeries.begin(), m_vcTileSeries.end(), 0);
    update();
}
