// The DICOM printer list as the printer setup window shows and edits it: the rows, reordering and
// in-place edits of a node table, filled from "printers.bcfg", and the save that writes that file alone.
#pragma once

#include "DicomNodeTable.h"

using _PRINTER_INFO = _SERVER_INFO;

class TableDICOMPrinters : public DicomNodeTable
{
  public:
    // Fills the list from "printers.bcfg", selects row 0 when there is one and makes a double click run
    // the window's edit command.
    void awakeFromNib(NSTableView* view, std::function<void()> editSelected);
    // Empties the list and fills it with the callable printers of "printers.bcfg" in file order.
    static void initializePrinterList(std::vector<_SERVERLIST>& printers);

    const std::vector<_PRINTER_INFO>& printers() const { return entries(); }

    void insertPrinter_withIP_andPort(const NSString& title, const NSString& address, NSInteger port)
    {
        insertNode(title, address, port);
    }
    // Indexes outside the list do nothing (out-arguments untouched).
    void updatePrinter_title_withIP_andPort(NSInteger index, const NSString& title, const NSString& address,
                                            NSInteger port)
    {
        updateNode(index, title, address, port);
    }
    void deletePrinter(NSInteger index) { deleteNode(index); }
    void getPrinter_title_andIP_andPort(NSInteger index, NSString& title, NSString& address, NSInteger& port) const
    {
        getNode(index, title, address, port);
    }

    // Writes every entry into "printers.bcfg" of the configuration folder when it exists; the network
    // services' node list is not touched.
    void savePrinters();
};
