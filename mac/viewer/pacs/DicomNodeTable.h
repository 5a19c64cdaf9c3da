// A table of remote DICOM nodes (AE title, host, port) as the node and printer setup windows edit it:
// the complete entries at the head of the list as rows, reordering around the selection, and in-place
// edits the node validator accepts. Where the list comes from and goes to is the subclass's.
#pragma once

#include "MacTypes.h"
#include "NSTableView.h"
#include "NSTreeController.h"

#include <functional>
#include <vector>

struct _SERVERLIST;

struct _SERVER_INFO
{
    NSString strAETitle;
    NSString strIPAddress;
    long long nPort = 0;
    // Whether the node is reached over TLS only (kept with the node list; printers never set it).
    bool bTLS = false;

    bool isComplete() const { return !strAETitle.isEmpty() && !strIPAddress.isEmpty() && nPort != 0; }
};

class DicomNodeTable : public NSTreeController, public NSTableViewDataSource
{
  public:
    // Entries before the first incomplete one: the rows shown.
    NSUInteger count() const;
    // Every entry, complete or not.
    NSUInteger entryCount() const { return arNodeInfo.size(); }
    NSIndexSet selectedRowIndexes() const;
    NSTableView* getTableView() const { return tableView; }

    // Indexes outside the list do nothing (out-arguments untouched).
    void insertNode(const NSString& title, const NSString& address, NSInteger port);
    void updateNode(NSInteger index, const NSString& title, const NSString& address, NSInteger port);
    void deleteNode(NSInteger index);
    void getNode(NSInteger index, NSString& title, NSString& address, NSInteger& port) const;
    // The node's TLS flag; an update of its other fields keeps it, an inserted node starts without.
    bool getNodeTLS(NSInteger index) const;
    void setNodeTLS(NSInteger index, bool tls);

    // Around the first selected row; nothing without a selection.
    void moveSelectionFirst();
    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionLast();

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    // By header title: "#" the row number, "AE Title", "IP Address", "Port", "TLS" ("Yes" or empty);
    // nothing for an empty
    // entry, another title or a row outside the list.
    QVariant tableView_objectValueForTableColumn_row(NSTableView* tableView, NSTableColumn* column,
                                                     NSInteger row) override;
    QVariant objectValueForTableColumn_row(NSTableColumn* column, NSInteger row);
    // Stores an edited cell when the node validator accepts the new title, address or port; any
    // other value leaves the entry as it was.
    void tableView_setObjectValue_forTableColumn_row(NSTableView* tableView, const QVariant& value,
                                                     NSTableColumn* column, NSInteger row) override;

  protected:
    // Shows the nodes in the view, selects row 0 when there is one and makes a double click run the
    // window's edit command.
    void attach(NSTableView* view, const std::vector<_SERVERLIST>& nodes, std::function<void()> editSelected);
    // Every entry, complete or not, as node records.
    std::vector<_SERVERLIST> records() const;
    const std::vector<_SERVER_INFO>& entries() const { return arNodeInfo; }

  private:
    bool IsIndex(NSInteger index) const { return index >= 0 && NSUInteger(index) < arNodeInfo.size(); }
    NSInteger FirstSelected() const;
    void ReloadSelecting(NSInteger row);

    std::vector<_SERVER_INFO> arNodeInfo;
    NSTableView* tableView = nullptr;
};
