/*
 * Turns service records into table cells and opens a service's log window. Both tables keep their
 * own copies in vcData; insertData changes them and reloads the view, which then asks for cells
 * through the data source. A cell request builds a ServiceRow from the record and matches the
 * column name against it, with ColumnName and ShowsDates of the subclass deciding which name
 * counts and whether dates appear.
 */
#include "TableNetworkActivity.h"

#include "NSSocketReport.h"

#include <algorithm>

namespace
{
NSString Text(const CStringA& text)
{
    // The record's bytes are read in the system's local 8-bit encoding.
    return QString::fromLocal8Bit(text.GetString());
}
} // namespace

ServiceRow ServiceRow::of(const MCServiceData& data)
{
    ServiceRow row;
    row.serviceID = data.GetServiceID();
    row.service = Text(data.GetService());
    row.role = Text(data.GetRole());
    row.peerAETitle = Text(data.GetAETitle());
    row.connectionStatus = Text(data.GetConnectionStatus());
    row.action = Text(data.GetAction());
    row.serviceResult = Text(data.GetServiceResult());
    data.GetDateTime(row.dateTime);
    return row;
}

QVariant ServiceCellText(const ServiceRow& row, const NSString& column, bool withDateAndTime)
{
    // At least four upper-case hex digits: ID 26 shows as "001AH".
    if (column == QStringLiteral("Service ID")) return QString::asprintf("%04XH", row.serviceID);
    if (column == QStringLiteral("Service")) return row.service;
    if (column == QStringLiteral("Role")) return row.role;
    if (column == QStringLiteral("Peer AE Title")) return row.peerAETitle;
    if (column == QStringLiteral("Connection Status")) return row.connectionStatus;
    if (column == QStringLiteral("Action")) return row.action;
    if (column == QStringLiteral("Service Result")) return row.serviceResult;
    // tm counts years from 1900 and months from 0, so tm_year 124, tm_mon 0 and tm_mday 5 show as
    // "2024/01/05".
    if (withDateAndTime && column == QStringLiteral("Date"))
        return QString::asprintf("%04d/%02d/%02d", row.dateTime.tm_year + 1900, row.dateTime.tm_mon + 1,
                                 row.dateTime.tm_mday);
    if (withDateAndTime && column == QStringLiteral("Time"))
        return QString::asprintf("%02d:%02d:%02d", row.dateTime.tm_hour, row.dateTime.tm_min, row.dateTime.tm_sec);
    return {};
}

void RunServiceLogWindow(unsigned int serviceID)
{
    NSSocketReport report;
    report.serviceID = serviceID;
    report.runModal();
}

void ReplaceOrAppendService(std::vector<MCServiceData>& list, const MCServiceData& data)
{
    const auto same = std::find_if(list.begin(), list.end(), [&](const MCServiceData& d)
                                   { return d.GetServiceID() == data.GetServiceID(); });
    // Replacing in place keeps the record's row; a new ID goes to the end.
    if (same != list.end())
        *same = data;
    else
        list.push_back(data);
}

QVariant TableServiceRecords::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                    NSInteger row)
{
    // The negative test precedes the unsigned comparison, and a row past the end gives an empty
    // cell.
    if (!column || row < 0 || NSUInteger(row) >= count()) return {};
    return ServiceCellText(ServiceRow::of(vcData[size_t(row)]), ColumnName(*column), ShowsDates());
}

// ---- running services ----

void TableNetworkActivity::awakeFromNib(NSTableView* view)
{
    tableView = view;
    // Without a view the table still holds records, since insertData checks the view before
    // reloading.
    if (!tableView) return;
    tableView->setDataSource(this);
    tableView->setSelectionDidChangeAction([this] { tableSelectionChanged(); });
}

void TableNetworkActivity::insertData(const std::vector<MCServiceData>* data)
{
    // A null pointer empties the table. The pointer must not be this table's own list, which is
    // cleared before the copy.
    vcData.clear();
    if (data) vcData = *data;
    if (tableView) tableView->reloadData();
}

void TableNetworkActivity::tableSelectionChanged()
{
    const NSIndexSet rows = selectedRowIndexes();
    // With several rows selected the first one counts; an index beyond the current records opens
    // nothing.
    if (rows.count() == 0 || rows.firstIndex() >= count()) return;
    // The tick replaces the rows under the window; the log window works on the ID alone.
    RunServiceLogWindow(vcData[rows.firstIndex()].GetServiceID());
}

// ---- finished services ----

void TableNetworkReport::awakeFromNib(NSTableView* view)
{
    tableView = view;
    if (tableView) tableView->setDataSource(this);
}

void TableNetworkReport::insertData(const MCServiceData& data)
{
    ReplaceOrAppendService(vcData, data);
    if (tableView) tableView->reloadData();
}
