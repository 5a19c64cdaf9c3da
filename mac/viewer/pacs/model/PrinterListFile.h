// The DICOM printer list file "printers.bcfg" of the configuration folder: the same record layout as the
// node list with four more bytes per record, read and written for the printer windows alone; the
// network services' node list never sees it.
#pragma once

#include "ServerListFile.h"

#include <span>
#include <string>
#include <vector>

constexpr size_t kPrinterListHeaderBytes = 16;
constexpr size_t kPrinterListRecordBytes = 520;

// The printers the bytes hold, in file order: false (and printers untouched) when fewer than 8 bytes
// come or they do not begin "PCFG". Whole 520-byte records are read, a shorter tail is ignored; records
// the node validator refuses (an empty or over-long title, a host that is no dotted IPv4 address, port
// 0) are dropped.
bool ReadPrinterList(std::span<const uint8_t> bytes, std::vector<_SERVERLIST>& printers);
// "PCFG", four zero bytes, the 64-bit integer 1, then one record per printer in order, complete or not.
std::vector<uint8_t> WritePrinterList(std::span<const _SERVERLIST> printers);

// The file inside the configuration folder.
std::string PrinterListFilePath(const std::string& configurationFolder);
// Empties the list and fills it from the folder's file, opened for reading only so that a file the
// user protected still loads; a missing folder or file, or one that does not read, leaves it empty.
void LoadPrinterListFromFolder(const std::string& configurationFolder, std::vector<_SERVERLIST>& printers);
// Writes the list into the folder's file through a temporary file and a rename, when the folder exists
// and the file is not write-protected. True when written.
bool SavePrinterListToFolder(const std::string& configurationFolder, std::span<const _SERVERLIST> printers);
