// The table sources of the selection statistics panels: TableSelectionInformation lists the current
// selection of every frame that has one, TableKeptSelectionInformation the kept selections of the active
// frame; the ultrasound forms show the area in a region's units beside those units. Cells are answered
// by column identifier from rows measured at each reload.
#pragma once

#include "NSTableView.h"
#include "SelectionStatistics.h"

class CDicomSeries;

class TableSelectionStatistics : public NSTableViewDataSource
{
  public:
    // The view is not owned; the table becomes its data source.
    void setTableView(NSTableView* view);
    NSTableView* tableView() const { return m_tableView; }
    // The series is borrowed.
    void setSeries(CDicomSeries* series);
    CDicomSeries* series() const { return m_stats.Series(); }

    // Measures the rows and the calibration anew and has the view ask again.
    void reloadData();
    NSInteger count() const { return NSInteger(m_stats.Count()); }
    const SelectionStatistics& statistics() const { return m_stats; }
    const SelectionBasis& basis() const { return m_basis; }
    // The first selected row, -1 when none is.
    NSInteger firstSelectedRow() const;
    // Row 0 alone when the table has rows.
    void selectFirstRow();

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;

  protected:
    explicit TableSelectionStatistics(SelectionSource source) : m_stats(source) {}
    virtual std::string Cell(NSInteger row, const std::string& identifier) const;

    SelectionStatistics m_stats;
    SelectionBasis m_basis;
    NSTableView* m_tableView = nullptr;
};

class TableSelectionInformation : public TableSelectionStatistics
{
  public:
    TableSelectionInformation() : TableSelectionStatistics(SelectionSource::Current) {}
};

class TableKeptSelectionInformation : public TableSelectionStatistics
{
  public:
    TableKeptSelectionInformation() : TableSelectionStatistics(SelectionSource::Kept) {}
};

// The ultrasound tables: "Area" in the chosen region's units squared, "Units X" and "Units Y".
class TableUSSelectionStatistics : public TableSelectionStatistics
{
  public:
    void setUnitsX_andY(const NSString& x, const NSString& y);
    void setPhysicalDeltaX_andY(double x, double y);
    const RegionBasis& region() const { return m_region; }

  protected:
    using TableSelectionStatistics::TableSelectionStatistics;
    std::string Cell(NSInteger row, const std::string& identifier) const override;
    RegionBasis m_region;
};

class TableUSSelectionInfo : public TableUSSelectionStatistics
{
  public:
    TableUSSelectionInfo() : TableUSSelectionStatistics(SelectionSource::Current) {}
};

class TableUSKeptSelectionInfo : public TableUSSelectionStatistics
{
  public:
    TableUSKeptSelectionInfo() : TableUSSelectionStatistics(SelectionSource::Kept) {}
};
