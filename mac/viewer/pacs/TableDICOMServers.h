// The node list as the network setup window shows and edits it: the rows, reordering and in-place
// edits of a node table, filled from the network services, and the save that writes "servers.bcfg" and
// hands the list to the network services.
#pragma once

#include "DicomNodeTable.h"

class TableDICOMServers : public DicomNodeTable
{
  public:
    // Fills the list from the network services, selects row 0 when there is one and makes a double
    // click run the window's edit command.
    void awakeFromNib(NSTableView* view, std::function<void()> editSelected);

    const std::vector<_SERVER_INFO>& servers() const { return entries(); }

    void insertServer_withIP_andPort(const NSString& title, const NSString& address, NSInteger port)
    {
        insertNode(title, address, port);
    }
    // Indexes outside the list do nothing (out-arguments untouched).
    void updateServer_title_withIP_andPort(NSInteger index, const NSString& title, const NSString& address,
                                           NSInteger port)
    {
        updateNode(index, title, address, port);
    }
    void deleteServer(NSInteger index) { deleteNode(index); }
    void getServer_title_andIP_andPort(NSInteger index, NSString& title, NSString& address, NSInteger& port) const
    {
        getNode(index, title, address, port);
    }

    // Writes every entry into "servers.bcfg" of the configuration folder (when it exists) and hands
    // them to the network services in every case.
    void saveServers();
};
