/*
 * Fills the node table from the network library's list instead of reading the file, while saving
 * looks up the configuration folder.
 */
#include "TableDICOMServers.h"

#include "DicomNetLib.h"
#include "NetworkFolders.h"
#include "ServerListFile.h"

void TableDICOMServers::awakeFromNib(NSTableView* view, std::function<void()> editSelected)
{
    std::vector<_SERVERLIST> list;
    DNL_GetServerList(list);
    attach(view, list, std::move(editSelected));
}

void TableDICOMServers::saveServers()
{
    SaveServerListToFolder(ConfigurationFolderPath().toStdString(), records());
}
