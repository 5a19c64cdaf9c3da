// The node list as the network setup window shows and edits it: the complete nodes at the head of the
// list as rows, reordering, in-place edits the node validator accepts, and the save that writes
// "servers.bcfg" and hands the list to the network services.
#pragma once

#include "MacTypes.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <functional>
#include <vector>

struct _SERVER_INFO
{
    NSString strAETitle;
    NSString strIPAddress;
    long long nPort = 0;

    bool isComplete() const { return !strAETitle.isEmpty() && !strIPAddress.isEmpty() && nPort != 0; }
};

class TableDICOMServers : public NSTreeController, public NSTableViewDataSource
{
  public:
    // Fills the list from the network services, selects row 0 when there is one and makes a double
    // click run the window's edit command.
    void awakeFromNib(NSTableView* view, std::function<void()> editSelected);

    // Entries before the first incomplete one: the rows shown.
    NSUInteger count() const;
    NSIndexSet selectedRowIndexes() const;
    NSTableView* getTableView() const { return tableView; }
    const std::vector<_SERVER_INFO>& servers() const { return arServerInfo; }

    void insertServer_withIP_andPort(const NSString& title, const NSString& address, NSInteger port);
    // Indexes outside the list do nothing (out-arguments untouched).
    void updateServer_title_withIP_andPort(NSInteger index, const NSString& title, const NSString& address,
                                           NSInteger port);
    void deleteServer(NSInteger index);
    void getServer_title_andIP_andPort(NSInteger index, NSString& title, NSString& address, NSInteger& port) const;

    // Around the first selected row; nothing without a selection.
    void moveSelectionFirst();
    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionLast();

    // Writes every entry into "servers.bcfg" of the configuration folder (when it exists) and hands
    // them to the network services in every case.
    void saveServers();

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // By header title: "#" the row number, "AE Title", "IP Address", "Port"; nothing for an empty
    // entry, another title or a row outside the list.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    QVariant objectValueForTableColumn_row(NSTableColumn* column, NSInteger row);
    // Stores an edited cell when the node validator accepts the new title, address or port; any
    // other value leaves the entry as it was.
    void tableView_setObjectValue_forTableColumn_row(NSTableView* tableView, const QVariant& value,
                                                     NSTableColumn* column, NSInteger row) override;

  private:
    bool IsIndex(NSInteger index) const { return index >= 0 && NSUInteger(index) < arServerInfo.size(); }
    NSInteger FirstSelected() const;
    void ReloadSelecting(NSInteger row);

    std::vector<_SERVER_INFO> arServerInfo;
    NSTableView* tableView = nullptr;
};
