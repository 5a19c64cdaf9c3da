// The node list file "servers.bcfg": its byte layout, the reading rules that keep a damaged or
// crafted file from reaching the network services, and the hand-over of what it holds to them.
#pragma once

#include "DicomNetSettings.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kServerListHeaderBytes = 16;
constexpr size_t kServerListRecordBytes = 516;
constexpr size_t kServerListFieldBytes = 256;

// A record for the node: each text cut to 255 bytes and zero-filled after its end.
_SERVERLIST MakeServerRecord(const std::string& aeTitle, const std::string& host, uint32_t port,
                             bool tls = false);

// Whether the record names a node the services can call: a title, a dotted IPv4 host and a port that
// the node validator accepts, each text ending inside its field.
bool IsUsableServerRecord(const _SERVERLIST& node);

// The node's TLS flag travels in the last byte of the AE title field (record offset 255): a title has
// at most 16 characters, so that byte lies past its end, where a reader that knows nothing of the flag
// never looks. 1 is TLS; a file that never held the flag has 0 there, so its nodes read as plain.
constexpr size_t kServerListTLSOffset = kServerListFieldBytes - 1;

// The nodes the bytes hold, in file order: false (and nodes untouched) when fewer than 8 bytes come or
// they do not begin "SCFG". Whole 516-byte records after the 16-byte header are read, a shorter tail is
// ignored; records that are not usable are dropped. Kept records carry the TLS flag of their record.
bool ReadServerList(std::span<const uint8_t> bytes, std::vector<_SERVERLIST>& nodes);
// The same from a file opened for reading only, so a file the user protected still loads.
bool LoadServerListFile(const std::string& path, std::vector<_SERVERLIST>& nodes);

// What every node list file of this layout shares (the node list, the printer list): a 4-letter magic
// and four zero bytes, the 64-bit integer 1, then records of recordBytes (at least 516): title, host
// and port, then bytes of no meaning. Readers keep whole records the validator accepts.
bool ReadNodeList(std::span<const uint8_t> bytes, std::string_view magic, size_t recordBytes,
                  std::vector<_SERVERLIST>& nodes);
std::vector<uint8_t> WriteNodeList(std::span<const _SERVERLIST> nodes, std::string_view magic, size_t recordBytes);
// Replaces the file through a temporary file and a rename; a write-protected file stays as it is.
bool SaveNodeListFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Whether anything exists at the path (a configuration folder that is missing writes nothing).
bool NodeListPathExists(const std::string& path);

// The file's bytes: "SCFG", four zero bytes, the 64-bit integer 1, and one record per node in order,
// complete or not, each with its TLS flag.
std::vector<uint8_t> WriteServerList(std::span<const _SERVERLIST> nodes);
// Writes a new file beside the target and renames it over it, so a failed write keeps the old list;
// a file the user may not write stays as it was. False when nothing was written.
bool SaveServerListFile(const std::string& path, std::span<const _SERVERLIST> nodes);

// A node with a title, a host and a port: what the node choosers list.
bool IsCompleteServerRecord(const _SERVERLIST& node);
// The complete nodes of the services' list, in list order: a chooser's position is a position here.
std::vector<_SERVERLIST> GetCompleteServerList();

// The file inside the configuration folder.
std::string ServerListFilePath(const std::string& configurationFolder);
// Reads the folder's "servers.bcfg" and hands the nodes to the network services; when nothing exists
// at the folder's path or the file does not read, the services keep their list. True when handed over.
bool SetupServerListFromFolder(const std::string& configurationFolder);
// Writes the list into the folder (when something exists at its path) and hands it to the services in
// every case. True when the file was written.
bool SaveServerListToFolder(const std::string& configurationFolder, const std::vector<_SERVERLIST>& nodes);
