/*
 * Loads and saves the printer list by lending the shared node list code its own magic and record
 * size. Loading and saving both check the folder first, and neither hands the list to the network
 * services.
 */
#include "PrinterListFile.h"

#include "Utility.h"

#include <cstdlib>
#include <string_view>

namespace
{
constexpr std::string_view kMagic = "PCFG";
} // namespace

bool ReadPrinterList(std::span<const uint8_t> bytes, std::vector<_SERVERLIST>& printers)
{
    return ReadNodeList(bytes, kMagic, kPrinterListRecordBytes, printers);
}

std::vector<uint8_t> WritePrinterList(std::span<const _SERVERLIST> printers)
{
    return WriteNodeList(printers, kMagic, kPrinterListRecordBytes);
}

std::string PrinterListFilePath(const std::string& configurationFolder)
{
    return configurationFolder + "/printers.bcfg";
}

void LoadPrinterListFromFolder(const std::string& configurationFolder, std::vector<_SERVERLIST>& printers)
{
    // Cleared before the first test, so each early return leaves an empty list.
    printers.clear();
    if (!NodeListPathExists(configurationFolder)) return;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The buffer belongs to this function once the read succeeds, and is freed after the records
    // were copied out.
    if (!ReadBinaryFile(PrinterListFilePath(configurationFolder).c_str(), data, size)) return;
    if (!ReadPrinterList(std::span<const uint8_t>(data, size), printers)) printers.clear();
    std::free(data);
}

bool SavePrinterListToFolder(const std::string& configurationFolder, std::span<const _SERVERLIST> printers)
{
    if (!NodeListPathExists(configurationFolder)) return false;
    return SaveNodeListFile(PrinterListFilePath(configurationFolder), WritePrinterList(printers));
}
