// Reading a node list file from any bytes: the list never outgrows the records the bytes hold, every
// kept node is one the services can call (its TLS flag as the file says), and writing the list back reads
// the same nodes again.
#include "ServerListFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A private copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<_SERVERLIST> nodes;
    if (!ReadServerList(bytes, nodes)) return 0;
    const size_t bound = size < kServerListHeaderBytes ? 0 : (size - kServerListHeaderBytes) / kServerListRecordBytes;
    if (nodes.size() > bound) abort();
    for (const _SERVERLIST& node : nodes)
    {
        if (!IsUsableServerRecord(node)) abort();
        const size_t title = strnlen(node.m_szAETitle, kServerListFieldBytes);
        for (size_t i = title; i < kServerListFieldBytes; ++i)
            if (node.m_szAETitle[i] != 0) abort();
    }
    const std::vector<uint8_t> written = WriteServerList(nodes);
    if (written.size() != kServerListHeaderBytes + kServerListRecordBytes * nodes.size()) abort();
    std::vector<_SERVERLIST> again;
    if (!ReadServerList(written, again) || again.size() != nodes.size() ||
        (!nodes.empty() && std::memcmp(again.data(), nodes.data(), nodes.size() * sizeof(_SERVERLIST)) != 0))
        abort();
    return 0;
}
