// The rows of the series choice and order tables: one per open series, described by the file of its
// active frame (patient, study, series and acquisition texts), with the selection kept in the view.
#pragma once

#include "NSIndexSet.h"
#include "NSTableView.h"

#include <vector>

class CDicomSeries;

class TableSeriesList : public NSTableViewDataSource
{
  public:
    // The view is not owned; the table becomes its data source.
    void setTableView(NSTableView* view);
    NSTableView* tableView() const { return m_tableView; }

    // Keeps the list (not owned), reloads and selects row 0 alone when there is one.
    void setSeries(std::vector<CDicomSeries*>* series);
    NSInteger count() const;
    NSIndexSet selectedRowIndexes() const;

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    // The cell of a column title: "#" the row number from 1, then "Patient Name", "Study Description",
    // "Study Date", "Series Description", "Acquisition Date" and "Acquisition Time" decoded with the
    // file's character set; nothing for other titles, rows outside the list and series without a file.
    static QVariant cellOf(CDicomSeries* series, const NSString& title, NSInteger row);

  protected:
    void SelectRow(NSInteger row);
    std::vector<CDicomSeries*>* pvSeries = nullptr;
    NSTableView* m_tableView = nullptr;
};

class TableSelectSeries : public TableSeriesList
{
  public:
    void selectAll();
};

class TableImportSeries : public TableSeriesList
{
};

// The order table moves the first selected series within the list it shows.
class TableSortSeries : public TableSeriesList
{
  public:
    void moveSelectionFirst();
    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionLast();

  private:
    // The first selected row when it lies inside the list, else -1.
    NSInteger FirstSelected() const;
};
