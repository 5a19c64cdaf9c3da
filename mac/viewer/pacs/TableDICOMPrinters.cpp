/*
 * Loads the printer list from the configuration folder into a local list for the table, and writes
 * the table's records back. The folder is looked up at each call.
 */
#include "TableDICOMPrinters.h"

#include "NetworkFolders.h"
#include "PrinterListFile.h"

void TableDICOMPrinters::initializePrinterList(std::vector<_SERVERLIST>& printers)
{
    LoadPrinterListFromFolder(ConfigurationFolderPath().toStdString(), printers);
}

void TableDICOMPrinters::awakeFromNib(NSTableView* view, std::function<void()> editSelected)
{
    std::vector<_SERVERLIST> list;
    initializePrinterList(list);
    attach(view, list, std::move(editSelected));
}

void TableDICOMPrinters::savePrinters()
{
    SavePrinterListToFolder(ConfigurationFolderPath().toStdString(), records());
}
