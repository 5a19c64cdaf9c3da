/*
 * Shows a borrowed list of series and, in the order table, rearranges that same list. Cells are
 * read from the list on demand, while the selection lives only in the view. Each move therefore
 * takes the first selected row, changes the list, reloads the view and selects the series at its
 * new row. The caller's vector is changed directly, so its order is the result.
 */
#include "TableSeriesList.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "NSDicomString.h"
#include "Utility.h"

#include <algorithm>

void TableSeriesList::setTableView(NSTableView* view)
{
    m_tableView = view;
    if (view) view->setDataSource(this);
}

void TableSeriesList::setSeries(std::vector<CDicomSeries*>* series)
{
    pvSeries = series;
    if (!m_tableView) return;
    // The reload comes first because count() asks the view, not the list, for its number of rows.
    m_tableView->reloadData();
    if (count() > 0) SelectRow(0);
}

NSInteger TableSeriesList::count() const
{
    return m_tableView ? m_tableView->numberOfRows() : 0;
}

NSIndexSet TableSeriesList::selectedRowIndexes() const
{
    return m_tableView ? m_tableView->selectedRowIndexes() : NSIndexSet();
}

void TableSeriesList::SelectRow(NSInteger row)
{
    if (m_tableView)
        m_tableView->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(row)),
                                                           false);
}

NSInteger TableSeriesList::numberOfRowsInTableView(NSTableView*)
{
    return pvSeries ? NSInteger(pvSeries->size()) : 0;
}

QVariant TableSeriesList::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                  NSInteger row)
{
    if (!pvSeries || !column || row < 0 || size_t(row) >= pvSeries->size()) return {};
    return cellOf((*pvSeries)[size_t(row)], column->title(), row);
}

QVariant TableSeriesList::cellOf(CDicomSeries* series, const NSString& title, NSInteger row)
{
    CDicomFile* file = series ? series->GetDicomFile() : nullptr;
    // This test precedes the titles, so a series without a file has even its "#" cell empty.
    if (!file) return {};
    if (title == QLatin1String("#")) return QString::asprintf("%4ld", long(row + 1));
    CStringA text;
    // Only the patient name passes a value representation to the decoder; the other texts pass
    // null.
    const char* vr = nullptr;
    if (title == QLatin1String("Patient Name"))
    {
        text = file->GetPatientName();
        vr = "PN";
    }
    else if (title == QLatin1String("Study Description"))
        text = file->GetStudyDescription();
    else if (title == QLatin1String("Study Date"))
        text = file->GetStudyDate();
    else if (title == QLatin1String("Series Description"))
        text = file->GetSeriesDescription();
    else if (title == QLatin1String("Acquisition Date"))
        text = FormatDate(file->GetAcquisitionDate());
    else if (title == QLatin1String("Acquisition Time"))
        text = FormatTime(file->GetAcquisitionTime(), false);
    else
        return {};
    const CStringA charset = file->GetCodePageString();
    return QString::fromUtf8(
        NSDicomString::getString_ofCodepage(text.GetString(), charset.GetString(), vr).GetString());
}

void TableSelectSeries::selectAll()
{
    // The range starts at row 0 and spans count() rows, replacing the former selection; a negative
    // count is taken as 0.
    if (m_tableView)
        m_tableView->selectRowIndexes_byExtendingSelection(
            NSIndexSet::indexSetWithIndexesInRange(0, NSUInteger(std::max<NSInteger>(0, count()))), false);
}

NSInteger TableSortSeries::FirstSelected() const
{
    const NSIndexSet selected = selectedRowIndexes();
    if (!pvSeries || selected.count() == 0) return -1;
    const NSUInteger first = selected.firstIndex();
    // The view keeps its own selection, so a row beyond the end of the list is treated as none.
    return first < pvSeries->size() ? NSInteger(first) : -1;
}

void TableSortSeries::moveSelectionFirst()
{
    const NSInteger f = FirstSelected();
    // Covers both no selection (-1) and a series already at the top. Past this point the view is
    // set, since without one there is no selected row.
    if (f <= 0) return;
    // Rotating keeps the order of the others: with A B C D and f = 2 the list becomes C A B D.
    std::rotate(pvSeries->begin(), pvSeries->begin() + f, pvSeries->begin() + f + 1);
    m_tableView->reloadData();
    SelectRow(0);
}

void TableSortSeries::moveSelectionUp()
{
    const NSInteger f = FirstSelected();
    if (f <= 0) return;
    std::swap((*pvSeries)[size_t(f)], (*pvSeries)[size_t(f - 1)]);
    m_tableView->reloadData();
    // The selection follows the series to its new row, so repeated calls keep moving the same one.
    SelectRow(f - 1);
}

void TableSortSeries::moveSelectionDown()
{
    const NSInteger f = FirstSelected();
    const NSInteger n = pvSeries ? NSInteger(pvSeries->size()) : 0;
    // With n = 4, row 3 has no successor and stays; an empty list already gives f = -1.
    if (f < 0 || f >= n - 1) return;
    std::swap((*pvSeries)[size_t(f)], (*pvSeries)[size_t(f + 1)]);
    m_tableView->reloadData();
    SelectRow(f + 1);
}

void TableSortSeries::moveSelectionLast()
{
    const NSInteger f = FirstSelected();
    const NSInteger n = pvSeries ? NSInteger(pvSeries->size()) : 0;
    if (f < 0 || f >= n - 1) return;
    // With A B C D and f = 1 the list becomes A C D B, so the moved series ends at row n - 1.
    std::rotate(pvSeries->begin() + f, pvSeries->begin() + f + 1, pvSeries->end());
    m_tableView->reloadData();
    SelectRow(n - 1);
}
