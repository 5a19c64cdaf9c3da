// Reading a printer list file from any bytes: the list never outgrows the records the bytes hold, every
// kept printer is one the services can call, and writing the list back reads the same printers again.
#include "PrinterListFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A private copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<_SERVERLIST> printers;
    if (!ReadPrinterList(bytes, printers)) return 0;
    const size_t bound =
        size < kPrinterListHeaderBytes ? 0 : (size - kPrinterListHeaderBytes) / kPrinterListRecordBytes;
    if (printers.size() > bound) abort();
    for (const _SERVERLIST& printer : printers)
    {
        if (!IsUsableServerRecord(printer) || printer.m_bTLS) abort();
        const size_t host = strnlen(printer.m_szHost, kServerListFieldBytes);
        for (size_t i = host; i < kServerListFieldBytes; ++i)
            if (printer.m_szHost[i] != 0) abort();
    }
    const std::vector<uint8_t> written = WritePrinterList(printers);
    if (written.size() != kPrinterListHeaderBytes + kPrinterListRecordBytes * printers.size()) abort();
    std::vector<_SERVERLIST> again;
    if (!ReadPrinterList(written, again) || again.size() != printers.size() ||
        (!printers.empty() && std::memcmp(again.data(), printers.data(), printers.size() * sizeof(_SERVERLIST)) != 0))
        abort();
    return 0;
}
