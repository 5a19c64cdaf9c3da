/*
 * Converts between lists of network nodes and their fixed-size binary records, and passes the node
 * list on to the network services. Reading goes from a file's bytes through ReadRecords, which
 * drops damaged or unusable records; writing goes through WriteNodeList, which filters nothing.
 * Other lists of the same layout use ReadNodeList and WriteNodeList with their own magic and
 * record size, while the TLS flag is handled for the node list alone. The folder functions at the
 * end tie the file to the services' shared list.
 */
#include "ServerListFile.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "DicomNetLib.h"
#include "MCNetNodeValidator.h"
#include "Utility.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr std::string_view kMagic = "SCFG";

// Copies a text field, zero-filling after its end; false when the field holds no NUL.
bool CopyField(std::span<const uint8_t> field, char (&out)[kServerListFieldBytes])
{
    // The search stays inside the field, so a text without its NUL is refused instead of being
    // read into the next field.
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    if (end == field.end()) return false;
    std::memset(out, 0, sizeof out);
    std::copy(field.begin(), end, out);
    return true;
}

void PutText(char (&out)[kServerListFieldBytes], const std::string& text)
{
    std::memset(out, 0, sizeof out);
    // At most 255 bytes are copied, so the last byte keeps the zero from memset and the text
    // always ends.
    std::memcpy(out, text.data(), std::min(text.size(), sizeof out - 1));
}

void WriteField(ByteWriter& writer, const char (&field)[kServerListFieldBytes])
{
    // Measuring at most 255 bytes leaves room for at least one zero, even when the field in memory
    // has no NUL. Each field thus takes exactly 256 bytes.
    const size_t length = strnlen(field, kServerListFieldBytes - 1);
    writer.WriteBytes(field, length);
    writer.WriteZeros(kServerListFieldBytes - length);
}

} // namespace

bool NodeListPathExists(const std::string& path)
{
    struct stat st
    {
    };
    // Any kind of entry counts, not just a folder. An empty path is answered without asking the
    // system.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

_SERVERLIST MakeServerRecord(const std::string& aeTitle, const std::string& host, uint32_t port, bool tls)
{
    _SERVERLIST node{};
    PutText(node.m_szAETitle, aeTitle);
    PutText(node.m_szHost, host);
    node.m_nPort = port;
    node.m_bTLS = tls ? 1 : 0;
    return node;
}

bool IsUsableServerRecord(const _SERVERLIST& node)
{
    // A length of 256 means no NUL was found. This test must come before the CStringA conversions
    // below, which read up to a NUL.
    if (strnlen(node.m_szAETitle, kServerListFieldBytes) == kServerListFieldBytes ||
        strnlen(node.m_szHost, kServerListFieldBytes) == kServerListFieldBytes)
        return false;
    // The wider type keeps a large 32-bit port positive, so 4294967295 reaches the validator as
    // that number and not as -1.
    return MCNetNodeValidator::IsValidNode(CStringA(node.m_szAETitle), CStringA(node.m_szHost),
                                           (long long)node.m_nPort);
}

namespace
{
// The reader of every node list file; the node list also reads each record's TLS flag.
bool ReadRecords(std::span<const uint8_t> bytes, std::string_view magic, size_t recordBytes, bool tlsFlags,
                 std::vector<_SERVERLIST>& nodes)
{
    ByteReader reader(bytes);
    std::span<const uint8_t> head;
    // The sizes are unsigned: a record size under 516 would wrap around in the subtraction that
    // skips the reserved bytes.
    if (magic.size() != 4 || recordBytes < kServerListRecordBytes) return false;
    // Only the four magic bytes are compared; the four after them may hold anything.
    if (!reader.ReadSpan(8, head, "magic") || !std::equal(magic.begin(), magic.end(), head.begin())) return false;
    // The 64-bit word after the magic carries nothing a reader needs.
    reader.Skip(8, "version");
    // Collected apart and moved over at the end, so the caller's list changes only once the header
    // was accepted. A good header without usable records still succeeds and gives an empty list.
    std::vector<_SERVERLIST> read;
    // With 516-byte records, a file of 1148 bytes holds the 16-byte header, two records and a tail
    // of 100 bytes that is not read.
    while (reader.Has(recordBytes))
    {
        std::span<const uint8_t> title, host;
        uint32_t port = 0;
        reader.ReadSpan(kServerListFieldBytes, title, "AE title");
        reader.ReadSpan(kServerListFieldBytes, host, "host");
        reader.ReadU32(port, "port");
        // Bytes a record carries past its port mean nothing to a reader.
        reader.Skip(recordBytes - kServerListRecordBytes, "reserved");
        _SERVERLIST node{};
        // A field without its end is damaged: what follows it cannot be trusted as a name.
        if (!CopyField(title, node.m_szAETitle) || !CopyField(host, node.m_szHost)) continue;
        node.m_nPort = port;
        // Past the title's end only: a title that fills its field leaves no room for the flag.
        if (tlsFlags && strnlen(node.m_szAETitle, kServerListFieldBytes) < kServerListTLSOffset)
            node.m_bTLS = title[kServerListTLSOffset] == 1 ? 1 : 0;
        if (IsUsableServerRecord(node)) read.push_back(node);
    }
    nodes = std::move(read);
    return true;
}
} // namespace

// The TLS byte is not looked at here, so these nodes come back with the flag at 0.
bool ReadNodeList(std::span<const uint8_t> bytes, std::string_view magic, size_t recordBytes,
                  std::vector<_SERVERLIST>& nodes)
{
    return ReadRecords(bytes, magic, recordBytes, false, nodes);
}

bool ReadServerList(std::span<const uint8_t> bytes, std::vector<_SERVERLIST>& nodes)
{
    return ReadRecords(bytes, kMagic, kServerListRecordBytes, true, nodes);
}

bool LoadServerListFile(const std::string& path, std::vector<_SERVERLIST>& nodes)
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (!ReadBinaryFile(path.c_str(), data, size)) return false;
    const bool ok = ReadServerList(std::span<const uint8_t>(data, size), nodes);
    // The nodes hold their own copies of the texts, so the buffer can go whether or not the parse
    // succeeded.
    std::free(data);
    return ok;
}

std::vector<uint8_t> WriteNodeList(std::span<const _SERVERLIST> nodes, std::string_view magic, size_t recordBytes)
{
    ByteWriter writer(ByteOrder::Little);
    writer.WriteBytes(magic.data(), std::min<size_t>(magic.size(), 4));
    // Magic and zeros together make 8 bytes, so the header is 16 with the 64-bit integer after
    // them.
    writer.WriteZeros(8 - std::min<size_t>(magic.size(), 4));
    writer.WriteU64(1);
    for (const _SERVERLIST& node : nodes)
    {
        WriteField(writer, node.m_szAETitle);
        WriteField(writer, node.m_szHost);
        writer.WriteU32(node.m_nPort);
        // A 520-byte record gets four zeros here, a 516-byte record none.
        writer.WriteZeros(recordBytes > kServerListRecordBytes ? recordBytes - kServerListRecordBytes : 0);
    }
    return writer.Take();
}

std::vector<uint8_t> WriteServerList(std::span<const _SERVERLIST> nodes)
{
    std::vector<uint8_t> bytes = WriteNodeList(nodes, kMagic, kServerListRecordBytes);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].m_bTLS && strnlen(nodes[i].m_szAETitle, kServerListFieldBytes) < kServerListTLSOffset)
            bytes[kServerListHeaderBytes + i * kServerListRecordBytes + kServerListTLSOffset] = 1;
    return bytes;
}

bool SaveNodeListFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The user's protection of the file is kept.
    if (IsWriteProtectedFile(path.c_str())) return false;
    return WriteBinaryFile(CStringA(path.c_str()), bytes.data(), (unsigned long)bytes.size());
}

bool SaveServerListFile(const std::string& path, std::span<const _SERVERLIST> nodes)
{
    return SaveNodeListFile(path, WriteServerList(nodes));
}

bool IsCompleteServerRecord(const _SERVERLIST& node)
{
    // Weaker than IsUsableServerRecord: neither the form of the host nor the title's length is
    // tested.
    return node.m_szAETitle[0] != 0 && node.m_szHost[0] != 0 && node.m_nPort != 0;
}

std::vector<_SERVERLIST> GetCompleteServerList()
{
    std::vector<_SERVERLIST> list, complete;
    DNL_GetServerList(list);
    // Positions in the result can differ from those in the services' list, because incomplete
    // nodes are left out.
    for (const _SERVERLIST& node : list)
        if (IsCompleteServerRecord(node)) complete.push_back(node);
    return complete;
}

std::string ServerListFilePath(const std::string& configurationFolder)
{
    return configurationFolder + "/servers.bcfg";
}

bool SetupServerListFromFolder(const std::string& configurationFolder)
{
    if (!NodeListPathExists(configurationFolder)) return false;
    std::vector<_SERVERLIST> nodes;
    if (!LoadServerListFile(ServerListFilePath(configurationFolder), nodes)) return false;
    // Reached only after a successful read, so a missing or foreign file cannot empty the
    // services' list.
    DNL_SetServerList(std::move(nodes));
    return true;
}

bool SaveServerListToFolder(const std::string& configurationFolder, const std::vector<_SERVERLIST>& nodes)
{
    // The folder test comes first and short-circuits, so no write is tried without a folder.
    const bool written =
        NodeListPathExists(configurationFolder) && SaveServerListFile(ServerListFilePath(configurationFolder), nodes);
    DNL_SetServerList(nodes);
    return written;
}
