// Shared pieces of the service user tests: DCMTK peers on free ports, waiting for the job queue to
// go idle, and the service records the users leave.
#pragma once

#include "DicomNetLib.h"
#include "MCServicePool.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace usertest
{
// A program listening on a free port, stopped at the end.
struct Peer
{
    Peer() : port(nettest::FreePort()) {}
    // Starts argv with the port appended (when addPort) and waits until the port accepts.
    bool Start(std::vector<std::string> argv, bool addPort = true, const std::string& logPath = {})
    {
        if (addPort) argv.push_back(std::to_string(port));
        pid = logPath.empty() ? nettest::Spawn(argv) : nettest::Spawn(argv, logPath);
        const int probe = nettest::Connect(port, 8000);
        nettest::Close(probe);
        return probe >= 0;
    }
    ~Peer() { nettest::Stop(pid); }
    int port;
    pid_t pid = -1;
};

inline unsigned int RunningJobs()
{
    WaitForSingleObject(g_hNetJobMutex, INFINITE);
    const unsigned int n = g_nCMoveJobCount + g_nCStoreJobCount + g_nCGetJobCount;
    ReleaseMutex(g_hNetJobMutex);
    return n;
}

// Waits until no job runs (at most seconds); true when idle.
inline bool WaitJobsIdle(int seconds)
{
    for (int i = 0; i < seconds * 100; ++i)
    {
        if (RunningJobs() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Calls tick (which starts the next job, as the PACS page's timer does) until no job waits or runs, for
// at most `seconds`; true when all ran.
inline bool RunJobsUntilIdle(const std::function<void()>& tick = DNL_NextNetJob, int seconds = 60)
{
    for (int i = 0; i < seconds * 40; ++i)
    {
        tick();
        std::vector<MCNetJob> waiting;
        DNL_GetAllNetJobs(waiting);
        if (waiting.empty() && RunningJobs() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// The record of the last service with this name and role, retiring every ended record.
inline bool LastRecord(const char* service, const char* role, MCServiceData& out)
{
    bool found = false;
    // Records retired earlier first, so that a running or newly ended one wins.
    unsigned long finished = 0;
    MCServicePool::GetFinishedServiceDataSize(finished);
    for (unsigned long i = 0; i < finished; ++i)
    {
        MCServiceData d;
        if (MCServicePool::GetFinishedServiceData(i, d) && d.GetService() == service && d.GetRole() == role)
        {
            out = d;
            found = true;
        }
    }
    unsigned long n = 0;
    MCServicePool::GetServiceDataSize(n);
    std::vector<MCServiceData> records;
    for (unsigned long i = 0; i < n; ++i)
    {
        MCServiceData d;
        if (MCServicePool::GetServiceData(i, d)) records.push_back(d);
    }
    for (MCServiceData& d : records)
    {
        if (d.GetService() == service && d.GetRole() == role)
        {
            out = d;
            found = true;
        }
        if (d.GetConnectionStatus() == "Disconnected") MCServicePool::RemoveServiceData(d);
    }
    return found;
}

// A query key: the element with its text value.
inline MCNetField Text(unsigned short group, unsigned short element, const char* value)
{
    MCNetField f;
    f.AddText(group, element, value);
    return f;
}

// A job of the kind (MCNetJob::kStore, kMove, ...) for the node at 127.0.0.1:port; RunQueuedJob takes it
// over.
inline MCNetJob* NewJob(unsigned int kind, const char* title, int port)
{
    auto* job = new MCNetJob;
    job->m_nKind = kind;
    job->m_strPeerAETitle = title;
    job->m_strHost = "127.0.0.1";
    job->m_nPort = (unsigned int)port;
    return job;
}

// A store job of the files for the node, each file read by the job thread.
inline MCNetJob* StoreJob(const char* title, int port, const std::vector<std::string>& paths, bool tls = false)
{
    MCNetJob* job = NewJob(MCNetJob::kStore, title, port);
    job->m_bTLS = tls;
    for (const std::string& p : paths)
    {
        MCNetFile f;
        f.m_strFilePath = p.c_str();
        job->m_vFiles.push_back(f);
    }
    return job;
}

// Queues the job, runs it to its end (at most `seconds`) and gives the record of its service ("C-STORE",
// "C-MOVE", ...). Call it in ASSERT_NO_FATAL_FAILURE.
inline void RunQueuedJob(MCNetJob* job, const char* service, MCServiceData& record, int seconds = 60)
{
    DNL_AddNetJob(job);
    DNL_NextNetJob();
    ASSERT_TRUE(WaitJobsIdle(seconds));
    ASSERT_TRUE(LastRecord(service, "SCU", record));
}

// The same, giving the record; an empty one when the job did not end or left none (that failure is
// reported).
inline MCServiceData RunQueuedJob(MCNetJob* job, const char* service, int seconds = 60)
{
    MCServiceData record;
    RunQueuedJob(job, service, record, seconds);
    return record;
}

// dcmqrscp serving one archive AE title ("ARCHIVE") from a fresh store, with this node
// ("QMTEST" at moveDestinationPort) as the only known move destination, filled by storescu.
struct QRArchive
{
    explicit QRArchive(int moveDestinationPort, const std::vector<std::string>& extra = {})
        : dir(nettest::MakeTempDir())
    {
        const std::string store = dir + "/store";
        std::filesystem::create_directories(store);
        nettest::WriteFileBytes(dir + "/qr.cfg",
                                "NetworkTCPPort = " + std::to_string(peer.port) +
                                    "\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                                    "HostTable BEGIN\nqmnode = (QMTEST, 127.0.0.1, " +
                                    std::to_string(moveDestinationPort) +
                                    ")\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                                    "AETable BEGIN\nARCHIVE " + store +
                                    " RW (200, 1024mb) ANY\nAETable END\n");
        std::vector<std::string> argv = {"dcmqrscp", "-XF", "-c", dir + "/qr.cfg"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ok = peer.Start(argv, false);
    }
    ~QRArchive() { nettest::RemoveTree(dir); }
    // Sends the files to the archive with storescu; true when it stored them all.
    bool Fill(const std::vector<std::string>& files)
    {
        std::vector<std::string> argv = {"storescu", "-aec", "ARCHIVE", "127.0.0.1", std::to_string(peer.port)};
        argv.insert(argv.end(), files.begin(), files.end());
        return nettest::Run(argv, nullptr, 60) == 0;
    }
    std::string dir;
    Peer peer;
    bool ok = false;
};

inline _SERVERLIST NodeEntry(const char* title, const char* host, int port, bool tls = false)
{
    _SERVERLIST n{};
    std::strncpy(n.m_szAETitle, title, sizeof n.m_szAETitle - 1);
    std::strncpy(n.m_szHost, host, sizeof n.m_szHost - 1);
    n.m_nPort = (uint32_t)port;
    n.m_bTLS = tls;
    return n;
}
} // namespace usertest
