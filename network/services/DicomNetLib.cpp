#include "DicomNetLib.h"
#include "MCServiceCP.h"

#include "MCService.h"
#include "MCServicePool.h"
#include "NSSQLServer.h"
#include "PlatformShims.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
struct ThreadHandle
{
    pthread_t thread{};
};

// The one listener: its thread, socket, port and stop flag. Written by the start and stop
// functions and, for its socket and end, by the listener thread itself.
struct Listener
{
    std::mutex mutex;
    HANDLE thread = nullptr;
    int socket = -1;
    unsigned int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> listening{false};
};

Listener& L()
{
    static Listener* listener = new Listener;
    return *listener;
}

struct ConnectionRecord
{
    int socket = -1;
    unsigned long threadID = 0;
    sockaddr_in peer{};
};

std::atomic<DNL_ConnectionServer> g_connectionServer{nullptr};

int OpenBoundSocket(unsigned int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Without it, connections of a stopped listener in TIME_WAIT make the port look busy.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons((uint16_t)(port & 0xFFFF));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

void* ConnectionThread(void* argument)
{
    std::unique_ptr<ConnectionRecord> record(static_cast<ConnectionRecord*>(argument));
    if (DNL_ConnectionServer server = g_connectionServer.load())
        server(record->socket, record->peer);
    else
        close(record->socket);
    return nullptr;
}

void* ServerThread(void* argument)
{
    Listener& l = *static_cast<Listener*>(argument);
    unsigned int port;
    {
        std::lock_guard lock(l.mutex);
        port = l.port;
    }
    const int fd = OpenBoundSocket(port);
    // Peers that connect at once wait in the system's queue rather than being refused or retried.
    if (fd < 0 || listen(fd, SOMAXCONN) != 0)
    {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    {
        std::lock_guard lock(l.mutex);
        if (l.stop)
        {
            close(fd);
            return nullptr;
        }
        l.socket = fd;
    }
    l.listening = true;
    while (!l.stop)
    {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int client = accept4(fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (client < 0)
        {
            if (errno != EINTR && !l.stop) Sleep(10); // out of descriptors and the like: no busy loop
            continue;
        }
        if (l.stop)
        {
            close(client);
            break;
        }
        auto* record = new ConnectionRecord;
        record->socket = client;
        record->peer = peer;
        pthread_t thread;
        if (pthread_create(&thread, nullptr, ConnectionThread, record) != 0)
        {
            // Nobody could serve it: it must not stay open.
            close(client);
            delete record;
            continue;
        }
        pthread_detach(thread);
    }
    l.listening = false;
    {
        std::lock_guard lock(l.mutex);
        l.socket = -1;
    }
    // The stop functions only shut the socket down, so the descriptor is closed here, once.
    close(fd);
    return nullptr;
}

// Tells the listener to stop and wakes it from accept; waits for its thread when asked.
void StopListener(bool wait)
{
    Listener& l = L();
    HANDLE thread = nullptr;
    {
        std::lock_guard lock(l.mutex);
        l.stop = true;
        if (l.socket >= 0) shutdown(l.socket, SHUT_RDWR);
        l.socket = -1;
        if (wait)
        {
            thread = l.thread;
            l.thread = nullptr;
        }
    }
    if (thread) WaitForThread(thread);
}

CStringA Trimmed(const char* text, size_t size)
{
    CStringA t(text, size);
    t.Trim();
    return t;
}
} // namespace

HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE function, void* argument,
                    unsigned int flags, unsigned long* threadID)
{
    if (threadID) *threadID = 0;
    if (!function) return nullptr;
    auto handle = std::make_unique<ThreadHandle>();
    if (pthread_create(&handle->thread, nullptr, function, argument) != 0) return nullptr;
    return handle.release();
}

bool TerminateThread(HANDLE thread, unsigned int exitCode)
{
    if (!thread) return false;
    std::unique_ptr<ThreadHandle> handle(static_cast<ThreadHandle*>(thread));
    const bool ok = pthread_cancel(handle->thread) == 0;
    pthread_detach(handle->thread);
    return ok;
}

void WaitForThread(HANDLE thread)
{
    if (!thread) return;
    std::unique_ptr<ThreadHandle> handle(static_cast<ThreadHandle*>(thread));
    pthread_join(handle->thread, nullptr);
}

bool DNL_InitNetLib(CStringA application, CStringA version, unsigned int port, CStringA aeTitle)
{
    // The eight mutexes are made when the program starts and kept for its whole life.
    DNL_SetApplication(application, version);
    DNL_SetAETitle(aeTitle);
    // The node's own provider serves accepted connections unless another server was installed.
    DNL_ConnectionServer none = nullptr;
    g_connectionServer.compare_exchange_strong(none, &MCServiceCP::ServeConnection);
    // Writes a kill cut short in the stored files' folders go at start, beside the listener: a
    // large tree takes a while, and only files of writers that are gone are touched.
    const CStringA images = DNL_GetImageFolder();
    if (!images.IsEmpty()) std::thread([images] { NSSQLServer::RemoveInterruptedWrites(images); }).detach();
    if (port != 0) DNL_InitListener(port, aeTitle);
    return true;
}

bool DNL_InitListener(unsigned int port, CStringA aeTitle)
{
    DNL_SetAETitle(aeTitle);
    StopListener(true);
    Listener& l = L();
    std::lock_guard lock(l.mutex);
    l.stop = false;
    l.port = port;
    l.thread = CreateThread(nullptr, 0, ServerThread, &l, 0, nullptr);
    return l.thread != nullptr;
}

void DNL_CloseListener()
{
    StopListener(false);
}

bool DNL_IsListening()
{
    return L().listening.load();
}

void DNL_EndServer()
{
    StopListener(false);
    Sleep(500);
    MCServicePool::CloseAllConnections();
    DNL_DeleteAllNetJobs();
    StopListener(true);
}

void DNL_EndNetLib()
{
    // The mutexes stay: connection and job threads may still be finishing.
    DNL_EndServer();
}

bool DNL_CheckListenerPort(unsigned int port)
{
    const int fd = OpenBoundSocket(port);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void DNL_PeekMessage()
{
    Sleep(1);
}

void DNL_SetConnectionServer(DNL_ConnectionServer server)
{
    g_connectionServer = server;
}

void DNL_ForwardByRoutingRules(CStringA peerAETitle, const DNL_Forwarder& forward)
{
    CStringA peer = peerAETitle;
    peer.Trim();
    std::vector<_SERVERLIST> nodes;
    MCServicePool::GetServerList(nodes);
    for (const _ROUTINGRULE& rule : DNL_GetRutingRules())
    {
        if (rule.m_nEnabled == 0) continue;
        const CStringA source = Trimmed(rule.m_szSourceAETitle, sizeof rule.m_szSourceAETitle);
        if (source != "*ANY*" && source != peer) continue;
        const CStringA destination = Trimmed(rule.m_szDestinationAETitle, sizeof rule.m_szDestinationAETitle);
        for (const _SERVERLIST& node : nodes)
        {
            if (Trimmed(node.m_szAETitle, sizeof node.m_szAETitle) != destination) continue;
            forward(peer, destination, CStringA(node.m_szHost, sizeof node.m_szHost), node.m_nPort);
            break;
        }
    }
}

void DNL_GetServerList(std::vector<_SERVERLIST>& list)
{
    MCServicePool::GetServerList(list);
}

void DNL_SetServerList(std::vector<_SERVERLIST> list)
{
    MCServicePool::SetServerList(std::move(list));
}
