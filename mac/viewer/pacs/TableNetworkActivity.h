// The tables of network services: the running services the network view's tick refreshes, and the
// finished services of the network report window, one row per service ID. Both show the services'
// own texts; selecting a running service, or Details on a finished one, opens its log window.
#pragma once

#include "MCServiceData.h"
#include "MacTypes.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <ctime>
#include <functional>
#include <vector>

// What one row shows of a service record.
struct ServiceRow
{
    unsigned int serviceID = 0;
    NSString service, role, peerAETitle, connectionStatus, action, serviceResult;
    tm dateTime{};

    static ServiceRow of(const MCServiceData& data);
};

// The cell of a column: "Service ID" as "%04XH", the texts as they stand, and, only where dates are
// shown, "Date" as "%04d/%02d/%02d" and "Time" as "%02d:%02d:%02d"; nothing for another column.
QVariant ServiceCellText(const ServiceRow& row, const NSString& column, bool withDateAndTime);

// Opens the log window of a service; tests answer it through the modal driver.
void RunServiceLogWindow(unsigned int serviceID);

// What both tables share: their copies of the records, their view, and cells by a column name.
class TableServiceRecords : public NSTreeController, public NSTableViewDataSource
{
  public:
    NSTableView* getTableView() const { return tableView; }
    NSUInteger count() const { return NSUInteger(vcData.size()); }
    NSIndexSet selectedRowIndexes() const { return tableView ? tableView->selectedRowIndexes() : NSIndexSet(); }

    NSInteger numberOfRowsInTableView(NSTableView*) override { return NSInteger(count()); }
    QVariant tableView_objectValueForTableColumn_row(NSTableView* view, NSTableColumn* column, NSInteger row) override;
    QVariant objectValueForTableColumn_row(NSTableColumn* column, NSInteger row)
    {
        return tableView_objectValueForTableColumn_row(tableView, column, row);
    }

  protected:
    // The activity table names its columns by identifier and shows no dates; the report by title, with.
    virtual NSString ColumnName(const NSTableColumn& column) const = 0;
    virtual bool ShowsDates() const = 0;

    std::vector<MCServiceData> vcData;
    NSTableView* tableView = nullptr;
};

class TableNetworkActivity : public TableServiceRecords
{
  public:
    // Feeds the view and opens the selected service's log when the selection changes.
    void awakeFromNib(NSTableView* view);
    void insertData(const std::vector<MCServiceData>* data);
    void tableSelectionChanged();

  protected:
    NSString ColumnName(const NSTableColumn& column) const override { return column.identifier(); }
    bool ShowsDates() const override { return false; }
};

class TableNetworkReport : public TableServiceRecords
{
  public:
    void awakeFromNib(NSTableView* view);
    // Replaces the record with the same service ID, else appends it; reloads.
    void insertData(const MCServiceData& data);

  protected:
    NSString ColumnName(const NSTableColumn& column) const override { return column.title(); }
    bool ShowsDates() const override { return true; }
};

// Replaces the record with the same service ID in the list, else appends it.
void ReplaceOrAppendService(std::vector<MCServiceData>& list, const MCServiceData& data);
