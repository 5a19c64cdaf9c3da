// What the provider's tests share: a running node on a free port with its own study database and
// log folder, node list entries, DCMTK tools, and a peer that speaks raw PDUs.
#pragma once

#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCNetAAssociate.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* kAETitle = "QUILL";

// A running node: a fresh study database, log folder and listener on a free port.
class Node
{
  public:
    Node() : m_port(nettest::FreePort())
    {
        // Records other tests left behind are retired without a log folder, so without rows.
        DNL_SetLogFolder("");
        Retire();
        DNL_SetLogFolder(m_logs.Path().c_str());
        DNL_SetApplication("QMTest", "1.0");
        DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
        // The provider's waits for a peer's next PDU grow with the machine's load, so that a sender
        // slowed by a busy machine is not taken for a silent one.
        g_nTimeOut = 10 * nettest::TimeScale();
        EXPECT_TRUE(DNL_InitListener(m_port, kAETitle));
        for (int i = 0; i < 200 && !DNL_IsListening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Node()
    {
        DNL_CloseListener();
        Retire();
        DNL_SetConnectionServer(nullptr);
        DNL_SetServerList({});
        DNL_SetOpenQueryRetrieve(false);
        DNL_SetAssociationRequestTimeOut(10);
        DNL_SetMaxAssociationsPerPeer(0);
        DNL_SetLogFolderByteLimit(0);
        MCServicePool::DeleteTransferredFiles();
        g_bEnableDebugMode = false;
        g_nTimeOut = 60;
        DNL_SetLogFolder("");
    }
    std::string Port() const { return std::to_string(m_port); }
    int PortNumber() const { return m_port; }
    dbtest::Archive& Archive() { return m_archive; }
    std::string Logs() const { return m_logs.Path(); }

    // Waits until every provider has ended, then retires their records as the application's
    // timer does (which writes the service log rows). The provider records retired. A provider's record
    // says "Disconnected" as soon as its socket is closed; the provider has ended only once it has left
    // the pool, after its transcript is written and the log folder pruned.
    std::vector<MCServiceData> Retire()
    {
        std::vector<MCServiceData> retired;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10) * nettest::TimeScale();
        while (std::chrono::steady_clock::now() < until)
        {
            unsigned long n = 0;
            MCServicePool::GetServiceDataSize(n);
            bool running = false;
            std::vector<MCServiceData> done;
            for (unsigned long k = 0; k < n; ++k)
            {
                MCServiceData d;
                if (!MCServicePool::GetServiceData(k, d)) continue;
                // A user's service belongs to the test, which may still hold it.
                if (d.GetConnectionStatus() == "Disconnected" &&
                    (d.GetRole() != "SCP" || MCServicePool::HasEnded(d.GetServiceID())))
                    done.push_back(d);
                else
                    running = true;
            }
            for (MCServiceData& d : done)
            {
                MCServicePool::RemoveServiceData(d);
                if (d.GetRole() == "SCP") retired.push_back(d);
            }
            if (!running) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A provider marks itself disconnected just before its last lines; let it finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return retired;
    }

  private:
    dbtest::Archive m_archive;
    testsupport::TempDir m_logs;
    int m_port;
};

[[maybe_unused]] _SERVERLIST NodeEntry(const char* title, const char* host, bool tls = false)
{
    _SERVERLIST n{};
    std::strncpy(n.m_szAETitle, title, sizeof n.m_szAETitle - 1);
    std::strncpy(n.m_szHost, host, sizeof n.m_szHost - 1);
    n.m_nPort = 104;
    n.m_bTLS = tls;
    return n;
}

[[maybe_unused]] testsupport::CommandResult Tool(std::vector<std::string> argv)
{
    return testsupport::Run(argv);
}

// A peer speaking raw PDUs.
class RawPeer
{
  public:
    explicit RawPeer(int port) : m_fd(nettest::Connect(port, 2000)) {}
    // From a loopback address of its own (127.0.0.2 and the like), to the node on 127.0.0.1.
    RawPeer(int port, const char* sourceAddress) : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in from{}, to{};
        from.sin_family = to.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress, &from.sin_addr);
        to.sin_port = htons((uint16_t)port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval tv{10, 0};
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        {
            nettest::Close(m_fd);
            m_fd = -1;
            return;
        }
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    ~RawPeer() { nettest::Close(m_fd); }
    bool Ok() const { return m_fd >= 0; }

    // Sends an association request for the contexts; the type of the answer PDU.
    uint8_t Associate(const std::vector<MCPresentationContext>& contexts, CStringA calling = "RAWPEER")
    {
        MCNetAAssociate associate;
        CStringA called = kAETitle;
        std::unique_ptr<MCNetData> rq(associate.CreateAAssociateRQ(calling, called, contexts));
        if (!rq || !Send(rq->GetData(), rq->GetDataSize())) return 0;
        return Receive() ? m_pdu[0] : 0;
    }
    bool Send(const void* data, size_t size)
    {
        return nettest::SendAll(m_fd, static_cast<const uint8_t*>(data), size);
    }
    bool Send(const std::vector<uint8_t>& bytes) { return Send(bytes.data(), bytes.size()); }
    bool Receive() { return nettest::ReceivePDU(m_fd, m_pdu); }
    const std::vector<uint8_t>& PDU() const { return m_pdu; }
    // The status of a C-STORE-RSP in the last PDU (a single command PDV).
    int Status() const
    {
        MCNetFieldArray command;
        if (m_pdu.size() < 12 || m_pdu[0] != 0x04) return -1;
        if (!command.FillFromBuffer(0, m_pdu.data() + 12, (unsigned long)m_pdu.size() - 12)) return -1;
        unsigned short status = 0;
        return command.GetUS(0x0000, 0x0900, status) ? status : -1;
    }

  private:
    int m_fd;
    std::vector<uint8_t> m_pdu;
};

[[maybe_unused]] MCPresentationContext Context(unsigned char id, const char* abstract,
                              const char* syntax = "1.2.840.10008.1.2.1")
{
    MCPresentationContext c;
    c.m_nID = id;
    c.m_strAbstractSyntax = abstract;
    c.m_vTransferSyntaxes = {syntax};
    return c;
}

} // namespace
