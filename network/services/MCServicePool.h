// The process-wide registry of the network services: the live services, a snapshot of every
// running and finished one, the id counters, the queue of received series and the node list.
// Everything is static; each list has a lock of its own.
#pragma once

#include "CStringA.h"
#include "DicomNetSettings.h"
#include "MCServiceData.h"
#include "MCTransferredSeries.h"

#include <vector>

class MCService;

// One batch of received series: a list of studies, each a list of series.
using MCTransferredBatch = std::vector<std::vector<MCTransferredSeries>>;

class MCServicePool
{
  public:
    static void GetNextServiceID(unsigned int& id);
    static void GetNextMessageID(unsigned short& id);
    static void GetNextUIDCounter(unsigned int& n);

    // Live services.
    static void AddService(MCService* service);
    static void RemoveService(MCService* service);
    // Takes the service out of the pool and deletes it: only for a heap service the caller owns.
    static void DeleteService(MCService* service);
    static bool KillService(MCService* service);
    static bool KillService(unsigned int id);
    static bool ConnectServices(MCService* provider, unsigned short messageID);
    static bool DisconnectServices(MCService* provider, unsigned short messageID);
    static void CloseAllConnections();
    static bool IsActiveService(MCService* service);
    static bool IsActiveService(unsigned int id);
    // True once the service of that ID has left the pool: its transcript is written and its folder pruned.
    static bool HasEnded(unsigned int id);
    static void TransferCount(unsigned long& n);
    // Interrupts every service and waits up to 3 s for their threads to end them.
    static bool KillAllServices();
    static void UpdateActiveNetJobsLog(MCService*) {}

    // The finder of the local C-MOVE user that a provider with a Move Originator Message ID is
    // linked to; the C-MOVE user installs it (none until then: no link is made).
    using MoveLinker = bool (*)(MCService* candidate, MCService* provider, bool link);
    static void SetMoveLinker(MoveLinker linker);

    // Service records.
    static void AddServiceData(MCServiceData& record);
    static void GetServiceDataSize(unsigned long& n);
    static bool GetServiceData(unsigned long index, MCServiceData& out);
    static void UpdateServiceData(MCService* service);
    static void UpdateServiceData(const MCServiceData& snapshot);
    static void GetLogMessage(unsigned int id, CStringA& text);
    // Moves the record to the finished ones and appends its row to the service log database.
    static void RemoveServiceData(MCServiceData record);
    static void GetFinishedServiceDataSize(unsigned long& n);
    static bool GetFinishedServiceData(unsigned long index, MCServiceData& out);
    // The newest finished records kept; older ones are freed as new ones come.
    static constexpr size_t kFinishedRecordsKept = 100;
    // Records of running and ended services kept before the oldest ended ones are retired without
    // the application (down to half of it), so that a node nobody watches does not grow.
    static constexpr size_t kRunningRecordsKept = 256;
    // Once the service log database grows past this many bytes, its older half of rows is dropped.
    static void SetServiceLogLimit(unsigned long long bytes);

    // The service log database in the log folder, made (owner-only) with its table when missing.
    static CStringA GetServiceLogPath();

    // Received series.
    static void AddTransferredSeries(const MCTransferredBatch& batch);
    static bool GetNextTransferredFiles(MCTransferredBatch& batch);
    static void DeleteTransferredFiles();

    // Nodes.
    static void SetServerList(std::vector<_SERVERLIST> list);
    static void GetServerList(std::vector<_SERVERLIST>& list);
    static void GetNodeHostAndPort(CStringA aeTitle, CStringA& host, unsigned int& port, bool& tls);

  private:
    static bool ServiceProcessor(int op, MCService* service, unsigned int value);
    static void WriteServiceRow(const MCServiceData& record);
};
