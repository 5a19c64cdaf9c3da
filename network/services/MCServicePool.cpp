#include "MCServicePool.h"

#include "CDicom.h"
#include "DatabaseSchema.h"
#include "MCService.h"
#include "PlatformShims.h"
#include "SQLStatement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The lists live for the whole process: threads that are still winding down when the program
// ends may reach them, so they are never destroyed.
struct PoolState
{
    std::vector<MCService*> services;
    std::vector<MCServiceData> running;
    std::vector<MCServiceData> finished;
    unsigned int serviceID = 1;
    unsigned short messageID = 0;
    unsigned int uidCounter = 1;
    std::vector<MCTransferredBatch> transferred;
    std::atomic<bool> blockTransfers{false};
    std::vector<_SERVERLIST> servers;
    MCServicePool::MoveLinker moveLinker = nullptr;
};

PoolState& S()
{
    static PoolState* state = new PoolState;
    return *state;
}

MCServiceData* FindRunning(unsigned int id)
{
    for (MCServiceData& d : S().running)
        if (d.GetServiceID() == id) return &d;
    return nullptr;
}

bool IsListed(MCService* service)
{
    const auto& v = S().services;
    return std::find(v.begin(), v.end(), service) != v.end();
}

MCService* FindByID(unsigned int id)
{
    for (MCService* s : S().services)
        if (s->GetServiceID() == id) return s;
    return nullptr;
}

// sqlite3 steps and prepares are retried while another writer holds the file.
int StepBusy(sqlite3_stmt* stmt)
{
    int rc;
    int tries = 0;
    while (((rc = sqlite3_step(stmt)) == SQLITE_BUSY || rc == SQLITE_LOCKED) && SQLStatement::WaitBusy(tries))
        sqlite3_reset(stmt);
    return rc;
}
} // namespace

void MCServicePool::GetNextServiceID(unsigned int& id)
{
    CMutexLock lock(g_hServiceIDMutex);
    id = ++S().serviceID;
}

void MCServicePool::GetNextMessageID(unsigned short& id)
{
    CMutexLock lock(g_hMessageIDMutex);
    id = ++S().messageID;
}

void MCServicePool::GetNextUIDCounter(unsigned int& n)
{
    CMutexLock lock(CDicom::m_hDicomMutex);
    n = ++S().uidCounter;
}

bool MCServicePool::ServiceProcessor(int op, MCService* service, unsigned int value)
{
    std::vector<MCService*> toDelete;
    MCServiceData snapshot;
    bool snapshotTaken = false;
    bool result = false;
    {
        CMutexLock lock(g_hServiceMutex);
        auto& list = S().services;
        switch (op)
        {
        case 0:
            if (!IsListed(service)) list.push_back(service);
            break;
        case 1:
            list.erase(std::remove(list.begin(), list.end(), service), list.end());
            break;
        case 2:
            if (IsListed(service))
            {
                list.erase(std::remove(list.begin(), list.end(), service), list.end());
                toDelete.push_back(service);
            }
            break;
        case 3:
        case 10:
        {
            // The kill works under the lock, so the service cannot be destroyed by its own
            // thread meanwhile (its destructor waits here to leave the list).
            MCService* target = op == 3 ? (IsListed(service) ? service : nullptr) : FindByID(value);
            if (target)
            {
                target->Interrupt();
                snapshot.SetServiceData(target);
                snapshotTaken = true;
                result = true;
            }
            break;
        }
        case 4:
        case 11:
            for (MCService* s : list)
                if (s != service && s->GetMessageID() == (unsigned short)value && S().moveLinker &&
                    S().moveLinker(s, service, op == 4))
                {
                    result = true;
                    break;
                }
            break;
        case 5:
            for (MCService* s : list)
                s->Disconnect();
            break;
        case 6:
            result = IsListed(service) && service->IsConnected();
            break;
        case 9:
        {
            MCService* s = FindByID(value);
            result = s && s->IsConnected();
            break;
        }
        default:
            break;
        }
    }
    if (snapshotTaken) UpdateServiceData(snapshot);
    for (MCService* s : toDelete)
        delete s;
    return result;
}

void MCServicePool::AddService(MCService* service)
{
    ServiceProcessor(0, service, 0);
    MCServiceData record(service);
    AddServiceData(record);
}

void MCServicePool::RemoveService(MCService* service)
{
    ServiceProcessor(1, service, 0);
}
void MCServicePool::DeleteService(MCService* service)
{
    ServiceProcessor(2, service, 0);
}
bool MCServicePool::KillService(MCService* service)
{
    return ServiceProcessor(3, service, 0);
}
bool MCServicePool::KillService(unsigned int id)
{
    return ServiceProcessor(10, nullptr, id);
}
bool MCServicePool::ConnectServices(MCService* provider, unsigned short messageID)
{
    return ServiceProcessor(4, provider, messageID);
}
bool MCServicePool::DisconnectServices(MCService* provider, unsigned short messageID)
{
    return ServiceProcessor(11, provider, messageID);
}
void MCServicePool::CloseAllConnections()
{
    ServiceProcessor(5, nullptr, 0);
}
bool MCServicePool::IsActiveService(MCService* service)
{
    return ServiceProcessor(6, service, 0);
}
bool MCServicePool::IsActiveService(unsigned int id)
{
    return ServiceProcessor(9, nullptr, id);
}

bool MCServicePool::HasEnded(unsigned int id)
{
    CMutexLock lock(g_hServiceMutex);
    return FindByID(id) == nullptr;
}

void MCServicePool::TransferCount(unsigned long& n)
{
    CMutexLock lock(g_hServiceMutex);
    n = 0;
    for (MCService* s : S().services)
        if (s->IsConnected() && s->GetService() == "C-STORE") ++n;
}

bool MCServicePool::KillAllServices()
{
    std::vector<unsigned int> ids;
    {
        CMutexLock lock(g_hServiceMutex);
        for (MCService* s : S().services)
            ids.push_back(s->GetServiceID());
    }
    if (ids.empty()) return false;
    for (unsigned int id : ids)
        KillService(id);
    // Each service is deleted by the thread that runs it, once its socket fails; a service
    // is never deleted here under a thread that may still use it.
    for (int i = 0; i < 3000; ++i)
    {
        {
            CMutexLock lock(g_hServiceMutex);
            if (S().services.empty()) break;
        }
        Sleep(1);
    }
    return true;
}

void MCServicePool::SetMoveLinker(MoveLinker linker)
{
    CMutexLock lock(g_hServiceMutex);
    S().moveLinker = linker;
}

void MCServicePool::AddServiceData(MCServiceData& record)
{
    std::vector<MCServiceData> ended;
    {
        CMutexLock lock(g_hServiceDataMutex);
        if (!FindRunning(record.GetServiceID())) S().running.push_back(record);
        // The application's network view retires ended services as it shows them; a node that runs
        // without it (or a view that falls behind) would keep every association's record and
        // transcript. Beyond the bound the oldest ended ones are retired here.
        const auto& running = S().running;
        if (running.size() > kRunningRecordsKept)
            for (const MCServiceData& d : running)
                if (d.GetConnectionStatus() == "Disconnected" &&
                    running.size() - ended.size() > kRunningRecordsKept / 2)
                    ended.push_back(d);
    }
    for (MCServiceData& d : ended)
        if (HasEnded(d.GetServiceID())) RemoveServiceData(d);
}

void MCServicePool::GetServiceDataSize(unsigned long& n)
{
    CMutexLock lock(g_hServiceDataMutex);
    n = S().running.size();
}

bool MCServicePool::GetServiceData(unsigned long index, MCServiceData& out)
{
    CMutexLock lock(g_hServiceDataMutex);
    if (index >= S().running.size()) return false;
    out = S().running[index];
    return true;
}

void MCServicePool::UpdateServiceData(MCService* service)
{
    if (!service) return;
    // The copy is taken outside the record lock; the service's own lock guards its texts.
    const MCServiceData snapshot(service);
    UpdateServiceData(snapshot);
}

void MCServicePool::UpdateServiceData(const MCServiceData& snapshot)
{
    CMutexLock lock(g_hServiceDataMutex);
    if (MCServiceData* d = FindRunning(snapshot.GetServiceID())) *d = snapshot;
}

void MCServicePool::GetLogMessage(unsigned int id, CStringA& text)
{
    CMutexLock lock(g_hServiceDataMutex);
    if (const MCServiceData* d = FindRunning(id))
    {
        text = d->GetLogMessage();
        return;
    }
    for (const MCServiceData& d : S().finished)
        if (d.GetServiceID() == id)
        {
            text = d.GetLogMessage();
            return;
        }
}

void MCServicePool::RemoveServiceData(MCServiceData record)
{
    {
        CMutexLock lock(g_hServiceDataMutex);
        auto& running = S().running;
        for (auto it = running.begin(); it != running.end(); ++it)
            if (it->GetServiceID() == record.GetServiceID())
            {
                S().finished.push_back(record);
                running.erase(it);
                auto& finished = S().finished;
                if (finished.size() > kFinishedRecordsKept)
                    finished.erase(finished.begin(),
                                   finished.begin() + (std::ptrdiff_t)(finished.size() - kFinishedRecordsKept));
                break;
            }
    }
    WriteServiceRow(record);
}

void MCServicePool::GetFinishedServiceDataSize(unsigned long& n)
{
    CMutexLock lock(g_hServiceDataMutex);
    n = S().finished.size();
}

bool MCServicePool::GetFinishedServiceData(unsigned long index, MCServiceData& out)
{
    CMutexLock lock(g_hServiceDataMutex);
    if (index >= S().finished.size()) return false;
    out = S().finished[index];
    return true;
}

namespace
{
std::atomic<unsigned long long> g_nServiceLogLimit{8ull << 20};
}

void MCServicePool::SetServiceLogLimit(unsigned long long bytes)
{
    g_nServiceLogLimit = bytes;
}

CStringA MCServicePool::GetServiceLogPath()
{
    const CStringA folder = DNL_GetLogFolder();
    if (folder.IsEmpty() || folder == "/") return CStringA();
    const CStringA path = folder + "Service.log";
    struct stat st
    {
    };
    if (stat(path, &st) != 0)
    {
        // Transcripts are kept in it: made owner-only before SQLite fills it.
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            close(fd);
        else if (errno != EEXIST)
            return CStringA();
    }
    if (!DatabaseSchema::CreateServiceLog(path)) return CStringA();
    return path;
}

void MCServicePool::WriteServiceRow(const MCServiceData& record)
{
    const CStringA path = GetServiceLogPath();
    if (path.IsEmpty()) return;
    sqlite3* db = nullptr;
    int rc;
    int tries = 0;
    while ((rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr)) == SQLITE_BUSY)
    {
        sqlite3_close(db);
        db = nullptr;
        if (!SQLStatement::WaitBusy(tries)) break;
    }
    if (rc != SQLITE_OK)
    {
        sqlite3_close(db);
        return;
    }
    // A log: a row lost to a power cut costs nothing, a wait for the disk on every retired
    // service costs the application's timer.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    const char* sql = "INSERT INTO SERVICE (SERVICE_ID, SERVICE, SERVICE_ROLE, AE_TITLE, PEER_AE_TITLE, "
                      "SERVICE_RESULT, SERVICE_DATE, SERVICE_TIME, SERVICE_DURATION, SERVICE_TEXT_SIZE, "
                      "SERVICE_MESSAGE) VALUES (?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt* stmt = nullptr;
    tries = 0;
    while (((rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr)) == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
           SQLStatement::WaitBusy(tries))
        ;
    if (rc == SQLITE_OK && stmt)
    {
        CStringA id, date, clock;
        id.Format("%04XH", record.GetServiceID());
        const time_t now = time(nullptr);
        tm t{};
        localtime_r(&now, &t);
        date.Format("%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        clock.Format("%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
        const CStringA texts[8] = {id,
                                   record.GetService(),
                                   record.GetRole(),
                                   DNL_GetAETitle(),
                                   record.GetAETitle(),
                                   record.GetServiceResult(),
                                   date,
                                   clock};
        for (int i = 0; i < 8; ++i)
            sqlite3_bind_text(stmt, i + 1, texts[i], texts[i].GetLength(), SQLITE_TRANSIENT);
        const CStringA message = record.GetLogMessage();
        sqlite3_bind_int64(stmt, 9, record.GetDuration());
        sqlite3_bind_int64(stmt, 10, message.GetLength());
        sqlite3_bind_text(stmt, 11, message, message.GetLength(), SQLITE_TRANSIENT);
        StepBusy(stmt);
    }
    sqlite3_finalize(stmt);
    // Bounded: past its limit the log keeps its newer half of rows and gives the space back.
    struct stat st
    {
    };
    if (stat(path, &st) == 0 && (unsigned long long)st.st_size > g_nServiceLogLimit)
    {
        sqlite3_exec(db,
                     "DELETE FROM SERVICE WHERE SERVICE_PRKEY IN (SELECT SERVICE_PRKEY FROM SERVICE "
                     "ORDER BY SERVICE_PRKEY LIMIT (SELECT (COUNT(*) + 1) / 2 FROM SERVICE))",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

void MCServicePool::AddTransferredSeries(const MCTransferredBatch& batch)
{
    CMutexLock lock(g_hDicomdirMutex);
    S().blockTransfers = true;
    S().transferred.push_back(batch);
    S().blockTransfers = false;
}

bool MCServicePool::GetNextTransferredFiles(MCTransferredBatch& batch)
{
    // The application's timer never waits behind a filing thread.
    if (S().blockTransfers) return false;
    CMutexLock lock(g_hDicomdirMutex);
    auto& queue = S().transferred;
    if (queue.empty()) return false;
    batch = std::move(queue.front());
    queue.erase(queue.begin());
    return true;
}

void MCServicePool::DeleteTransferredFiles()
{
    CMutexLock lock(g_hDicomdirMutex);
    S().transferred.clear();
}

void MCServicePool::SetServerList(std::vector<_SERVERLIST> list)
{
    CMutexLock lock(g_hServerMutex);
    S().servers = std::move(list);
}

void MCServicePool::GetServerList(std::vector<_SERVERLIST>& list)
{
    CMutexLock lock(g_hServerMutex);
    list.insert(list.end(), S().servers.begin(), S().servers.end());
}

void MCServicePool::GetNodeHostAndPort(CStringA aeTitle, CStringA& host, unsigned int& port, bool& tls)
{
    CMutexLock lock(g_hServerMutex);
    // The first node of exactly this title; failing that, the first whose title differs only in case.
    const _SERVERLIST* found = nullptr;
    for (const _SERVERLIST& node : S().servers)
    {
        const CStringA title(node.m_szAETitle, sizeof node.m_szAETitle);
        if (title.Compare(aeTitle) == 0)
        {
            found = &node;
            break;
        }
        if (!found && title.CompareNoCase(aeTitle) == 0) found = &node;
    }
    if (!found) return;
    host = CStringA(found->m_szHost, sizeof found->m_szHost);
    port = found->m_nPort;
    tls = found->m_bTLS != 0;
}
