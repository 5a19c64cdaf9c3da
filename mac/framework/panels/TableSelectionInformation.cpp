/*
 * Feeds the statistics tables from one measured snapshot. A panel sets the view and series, then
 * calls reloadData, which measures the rows and has the view fetch its cells through the virtual
 * Cell. The ultrasound tables differ only in that step, passing their region in place of the
 * basis.
 */
#include "TableSelectionInformation.h"

void TableSelectionStatistics::setTableView(NSTableView* view)
{
    m_tableView = view;
    if (view) view->setDataSource(this);
}

void TableSelectionStatistics::setSeries(CDicomSeries* series)
{
    m_stats.SetSeries(series);
}

void TableSelectionStatistics::reloadData()
{
    m_stats.Reload();
    // Cell combines rows and basis, so both are renewed together; setSeries alone leaves the
    // former series' basis in place.
    m_basis = SelectionBasis::Of(m_stats.Series());
    if (m_tableView) m_tableView->reloadData();
}

NSInteger TableSelectionStatistics::firstSelectedRow() const
{
    if (!m_tableView) return -1;
    const NSIndexSet rows = m_tableView->selectedRowIndexes();
    return rows.count() ? NSInteger(rows.firstIndex()) : -1;
}

void TableSelectionStatistics::selectFirstRow()
{
    if (m_tableView && count() > 0) m_tableView->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
}

NSInteger TableSelectionStatistics::numberOfRowsInTableView(NSTableView*)
{
    return count();
}

QVariant TableSelectionStatistics::tableView_objectValueForTableColumn_row(NSTableView*,
                                                                           NSTableColumn* column,
                                                                           NSInteger row)
{
    // A negative row must stop here, because Cell turns it into an unsigned index.
    if (!column || row < 0) return QString();
    return QString::fromStdString(Cell(row, column->identifier().toStdString()));
}

std::string TableSelectionStatistics::Cell(NSInteger row, const std::string& identifier) const
{
    return m_stats.Cell(std::size_t(row), identifier, m_basis);
}

void TableUSSelectionStatistics::setUnitsX_andY(const NSString& x, const NSString& y)
{
    m_region.unitsX = x.toStdString();
    m_region.unitsY = y.toStdString();
}

void TableUSSelectionStatistics::setPhysicalDeltaX_andY(double x, double y)
{
    m_region.dx = x;
    m_region.dy = y;
}

std::string TableUSSelectionStatistics::Cell(NSInteger row, const std::string& identifier) const
{
    // The region is read at each request, so changing it needs no new measurement.
    return m_stats.UltrasoundCell(std::size_t(row), identifier, m_region);
}
