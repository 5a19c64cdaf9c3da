// The network job queue and its job threads, the requests that run on the caller's thread, and
// the facade over the service pool's records.
#include "DicomNetLib.h"

#include "MCEchoSCU.h"
#include "MCFindSCU.h"
#include "MCGetSCU.h"
#include "MCMoveSCU.h"
#include "MCService.h"
#include "MCServicePool.h"
#include "MCStoreSCU.h"

#include <cstring>
#include <memory>
#include <pthread.h>

unsigned int g_nCMoveJobCount = 0;
unsigned int g_nCStoreJobCount = 0;
unsigned int g_nCGetJobCount = 0;

namespace
{
// The queue lives for the whole process: job threads that are still ending may reach it.
std::vector<MCNetJob*>& Jobs()
{
    static auto* jobs = new std::vector<MCNetJob*>;
    return *jobs;
}

// The job queue's lock; the core's mutex does nothing when it is null.
class JobLock
{
  public:
    JobLock() { Lock(); }
    ~JobLock() { Unlock(); }
    void Lock()
    {
        WaitForSingleObject(g_hNetJobMutex, INFINITE);
        m_bHeld = true;
    }
    void Unlock()
    {
        if (m_bHeld) ReleaseMutex(g_hNetJobMutex);
        m_bHeld = false;
    }

  private:
    bool m_bHeld = false;
};

struct JobThreadArgument
{
    unsigned long threadID = 0;
    MCNetJob* job = nullptr;
};

unsigned int* CounterOf(unsigned int kind)
{
    switch (kind)
    {
    case MCNetJob::kMove:
        return &g_nCMoveJobCount;
    case MCNetJob::kStore:
        return &g_nCStoreJobCount;
    case MCNetJob::kGet:
        return &g_nCGetJobCount;
    default:
        return nullptr;
    }
}

// A job the library deletes takes the file objects it carries with it.
void DestroyJob(MCNetJob* job)
{
    if (!job) return;
    MCStoreSCU::ReleaseFiles(job->m_vFiles);
    delete job;
}

void RunStoreJob(MCNetJob& job)
{
    MCStoreSCU::RequestCStore(job, false);
}

void* NetJobThread(void* argument)
{
    std::unique_ptr<JobThreadArgument> a(static_cast<JobThreadArgument*>(argument));
    MCNetJob* job = a->job;
    if (!job || !CounterOf(job->m_nKind)) return nullptr;
    switch (job->m_nKind)
    {
    case MCNetJob::kMove:
        MCMoveSCU::RequestCMove(*job);
        break;
    case MCNetJob::kStore:
        RunStoreJob(*job);
        break;
    case MCNetJob::kGet:
        MCGetSCU::RequestCGet(*job, true);
        break;
    default:
        break;
    }
    job->m_bDone = true;
    DNL_DeleteNetJob(job);
    return nullptr;
}

enum Operation
{
    kAdd = 0,
    kDeleteStarted = 1,
    kStartNext = 2,
    kDeleteQueued = 3,
    kCopyQueued = 4
};

// Every queue operation runs whole under the queue's lock; starting a job lets it go before the
// job's thread starts.
void NetJobSelector(Operation operation, MCNetJob* job, std::vector<MCNetJob>* list)
{
    JobLock lock;
    auto& queue = Jobs();
    switch (operation)
    {
    case kAdd:
        if (job) queue.push_back(job);
        break;
    case kDeleteStarted:
        if (!job) break;
        if (unsigned int* counter = CounterOf(job->m_nKind); counter && *counter > 0) --*counter;
        DestroyJob(job);
        break;
    case kStartNext:
    {
        if (queue.empty()) break;
        MCNetJob* head = queue.front();
        unsigned int* counter = CounterOf(head->m_nKind);
        if (!counter)
        {
            // Nothing can run it: left at the head it would block every job behind it.
            queue.erase(queue.begin());
            DestroyJob(head);
            break;
        }
        if ((int)*counter >= g_nMaxJobs) break;
        queue.erase(queue.begin());
        ++*counter;
        head->m_Query.Remove(0x0010, 0x0010);
        head->m_Query.Remove(0x0010, 0x0020);
        auto* argument = new JobThreadArgument{0, head};
        lock.Unlock();
        pthread_t thread;
        if (pthread_create(&thread, nullptr, NetJobThread, argument) != 0)
        {
            delete argument;
            DNL_DeleteNetJob(head);
            break;
        }
        pthread_detach(thread);
        break;
    }
    case kDeleteQueued:
        for (MCNetJob* queued : queue)
        {
            if (queued->m_pService) MCServicePool::KillService(queued->m_pService);
            DestroyJob(queued);
        }
        queue.clear();
        break;
    case kCopyQueued:
        if (!list) break;
        for (const MCNetJob* queued : queue)
        {
            list->push_back(*queued);
            for (MCNetFile& f : list->back().m_vFiles)
                f.m_pFile = nullptr;
        }
        break;
    }
}

CStringA NodeText(const char* field, size_t size)
{
    CStringA text(field, strnlen(field, size));
    text.Trim();
    return text;
}

MCNetJob* MakeStoreJob(_SERVERLIST& node, std::vector<MCNetFile>& files, bool j2kLossless)
{
    auto* job = new MCNetJob;
    job->m_strPeerAETitle = NodeText(node.m_szAETitle, sizeof node.m_szAETitle);
    job->m_strHost = NodeText(node.m_szHost, sizeof node.m_szHost);
    job->m_nPort = node.m_nPort;
    // A node reached over TLS gets its objects over TLS, never in the clear.
    job->m_bTLS = node.m_bTLS != 0;
    job->m_nKind = MCNetJob::kStore;
    MCStoreSCU::AddContexts(job->m_vContexts, files, j2kLossless);
    job->m_vFiles = files;
    // The job owns the file objects now.
    for (MCNetFile& f : files)
        f.m_pFile = nullptr;
    return job;
}
} // namespace

void DNL_AddNetJob(MCNetJob* job)
{
    if (job) NetJobSelector(kAdd, job, nullptr);
}

bool DNL_AddFilesToNetJob(_SERVERLIST& node, std::vector<MCNetFile>& files)
{
    if (files.empty()) return false;
    DNL_AddNetJob(MakeStoreJob(node, files, false));
    return true;
}

void DNL_NextNetJob()
{
    NetJobSelector(kStartNext, nullptr, nullptr);
}

void DNL_DeleteNetJob(MCNetJob* job)
{
    NetJobSelector(kDeleteStarted, job, nullptr);
}

void DNL_GetAllNetJobs(std::vector<MCNetJob>& list)
{
    NetJobSelector(kCopyQueued, nullptr, &list);
}

void DNL_DeleteAllNetJobs()
{
    NetJobSelector(kDeleteQueued, nullptr, nullptr);
    unsigned long count = 0;
    MCServicePool::GetServiceDataSize(count);
    std::vector<unsigned int> ids;
    for (unsigned long i = 0; i < count; ++i)
    {
        MCServiceData record;
        if (MCServicePool::GetServiceData(i, record)) ids.push_back(record.GetServiceID());
    }
    for (unsigned int id : ids)
        if (MCServicePool::IsActiveService(id)) MCServicePool::KillService(id);
}

void DNL_GetAllNetJobsNoBlock(std::vector<MCNetJob*>*& queue)
{
    queue = &Jobs();
}

bool DNL_RequestCEcho(CStringA peerAETitle, CStringA host, unsigned int port, bool tls, CStringA* failure)
{
    return MCEchoSCU::RequestCEcho(peerAETitle, host, port, tls, failure);
}

bool DNL_RequestCFind(CStringA peerAETitle, CStringA host, unsigned int port, bool tls, CStringA level,
                      MCNetFieldArray identifier, std::vector<MCNetFieldArray>& results)
{
    return MCFindSCU::RequestCFind(peerAETitle, host, port, tls, level, std::move(identifier), results);
}

bool DNL_RequestCFindCancel(bool* cancel, CStringA peerAETitle, CStringA host, unsigned int port, bool tls,
                            CStringA level, MCNetFieldArray identifier, std::vector<MCNetFieldArray>& results)
{
    return MCFindSCU::RequestCFindCancel(cancel, peerAETitle, host, port, tls, level, std::move(identifier),
                                         results);
}

void DNL_RequestCMove(MCNetJob& job)
{
    MCMoveSCU::RequestCMove(job);
}

void DNL_RequestCGet(MCNetJob& job)
{
    MCGetSCU::RequestCGet(job, false);
}

bool DNL_RequestCStore(MCNetJob& job, bool connected)
{
    return MCStoreSCU::RequestCStore(job, connected);
}

bool DNL_RequestCStore(_SERVERLIST& node, std::vector<MCNetFile>& files, bool j2kLossless)
{
    if (files.empty()) return false;
    std::unique_ptr<MCNetJob> job(MakeStoreJob(node, files, j2kLossless));
    MCStoreSCU::RequestCStore(*job, false);
    MCStoreSCU::ReleaseFiles(job->m_vFiles);
    return true;
}

bool DNL_IsActiveService(unsigned int id)
{
    return MCServicePool::IsActiveService(id);
}
bool DNL_IsActiveService(MCService* service)
{
    return MCServicePool::IsActiveService(service);
}
bool DNL_TerminateServiceConnection(unsigned int id)
{
    return MCServicePool::KillService(id);
}
bool DNL_TerminateServiceConnection(MCService* service)
{
    return MCServicePool::KillService(service);
}
void DNL_TransferCount(unsigned long& count)
{
    MCServicePool::TransferCount(count);
}
void DNL_GetServiceDataSize(unsigned long& count)
{
    MCServicePool::GetServiceDataSize(count);
}
bool DNL_GetServiceData(unsigned long index, MCServiceData& record)
{
    return MCServicePool::GetServiceData(index, record);
}
void DNL_GetLogMessage(unsigned int id, CStringA& text)
{
    MCServicePool::GetLogMessage(id, text);
}
void DNL_RemoveServiceData(MCServiceData record)
{
    MCServicePool::RemoveServiceData(std::move(record));
}
void DNL_GetFinishedServiceDataSize(unsigned long& count)
{
    MCServicePool::GetFinishedServiceDataSize(count);
}
bool DNL_GetFinishedServiceData(unsigned long index, MCServiceData& record)
{
    return MCServicePool::GetFinishedServiceData(index, record);
}
bool DNL_GetNextTransferredSeries(std::vector<std::vector<MCTransferredSeries>>& groups)
{
    return MCServicePool::GetNextTransferredFiles(groups);
}
void DNL_RemoveTransferredFiles()
{
    MCServicePool::DeleteTransferredFiles();
}
