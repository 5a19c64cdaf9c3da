#include "MCServiceCP.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "CDicomFile.h"
#include "DicomNetLib.h"
#include "MCNetCEchoSCP.h"
#include "MCNetCFindSCP.h"
#include "MCRetrieveProgress.h"
#include "MCServicePool.h"
#include "NSSQLServer.h"
#include "QueryKeys.h"
#include "PlatformShims.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace
{
const char* const kLine65 = "=================================================================";

// What the provider announces and so accepts: a P-DATA-TF longer than this is refused.
constexpr uint32_t kAnnouncedLength = 0xFFFE;
// An association request is small; user identity items (tickets, assertions) are the largest part.
constexpr uint32_t kRequestLimit = 1u << 20;
constexpr size_t kReceiveChunk = 256 * 1024;
// How long the bytes that follow others are given to come before those are acknowledged at once,
// and after how many such waits every wait of the association begins with an acknowledgement.
constexpr int kAckGraceMs = 1;
constexpr unsigned kAckWaitsBeforeEager = 3;

// The final status of a query a C-CANCEL-RQ ended.
constexpr unsigned short kCancel = 0xFE00;
// Reasons of an A-ABORT from the provider.
constexpr unsigned char kUnrecognizedPDU = 1;
constexpr unsigned char kUnexpectedPDU = 2;
constexpr unsigned char kInvalidParameter = 6;

unsigned char SyntaxCode(const CStringA& uid)
{
    if (uid.IsEmpty() || uid == "1.2.840.10008.1.2") return 0;
    if (uid == "1.2.840.10008.1.2.2") return 2;
    if (uid == "1.2.840.10008.1.2.4.50") return 3;
    if (uid == "1.2.840.10008.1.2.4.70") return 4;
    if (uid == "1.2.840.10008.1.2.4.90") return 5;
    if (uid == "1.2.840.10008.1.2.4.91") return 6;
    return 1;
}

// The field lists encode the compressed codes as explicit little endian.
unsigned char FieldCode(unsigned char code)
{
    return code > 2 ? 1 : code;
}

bool IsQueryRetrieve(const CStringA& uid)
{
    static const CStringA kRoot = "1.2.840.10008.5.1.4.1.2.";
    return uid.Left(kRoot.GetLength()) == kRoot;
}

bool IsLossySyntax(const CStringA& uid)
{
    return uid == "1.2.840.10008.1.2.4.50" || uid == "1.2.840.10008.1.2.4.51" ||
           uid == "1.2.840.10008.1.2.4.81" || uid == "1.2.840.10008.1.2.4.91";
}

const char* DumpLabel(unsigned int kind)
{
    static const char* const kLabels[] = {"ServiceRQ", "AAbortRQ",  "AReleaseRQ", "CEchoRQ",   "CFindRQ",
                                          "CMoveRQ",   "CStoreRQ",  "CGetRQ",     "CCancelRQ", "NActionRQ",
                                          "NCreateRQ", "NDeleteRQ", "NSetRQ",     "NGetRQ",    "ServiceRQ"};
    return kind < std::size(kLabels) ? kLabels[kind] : "ServiceRQ";
}

CStringA Now(const char* format)
{
    const time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    CStringA text;
    text.Format(format, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}
} // namespace

namespace
{
// Associations being served now, from their A-ASSOCIATE-RQ on, in all and per peer address.
std::atomic<int> g_nServedAssociations{0};
std::mutex g_servedMutex;
std::map<std::string, int> g_servedByAddress;

// Counts one association, from the arrival of its request for as long as it is served; a connection
// that never asks counts toward no limit.
class ServedAssociation
{
  public:
    explicit ServedAssociation(const CStringA& address) : m_address(address.GetString())
    {
        std::lock_guard lock(g_servedMutex);
        ++g_servedByAddress[m_address];
        ++g_nServedAssociations;
    }
    ~ServedAssociation()
    {
        std::lock_guard lock(g_servedMutex);
        if (--g_servedByAddress[m_address] <= 0) g_servedByAddress.erase(m_address);
        --g_nServedAssociations;
    }
    ServedAssociation(const ServedAssociation&) = delete;
    ServedAssociation& operator=(const ServedAssociation&) = delete;

    static int FromAddress(const CStringA& address)
    {
        std::lock_guard lock(g_servedMutex);
        const auto it = g_servedByAddress.find(address.GetString());
        return it == g_servedByAddress.end() ? 0 : it->second;
    }

  private:
    std::string m_address;
};
} // namespace

MCServiceCP::MCServiceCP(int socket, sockaddr_in& peer, char* tls) : MCService(CStringA())
{
    SetRole("SCP");
    SetServiceResult("");
    AdoptSocket(socket);
    if (socket > 0)
    {
        // Every wait of the provider is bounded by the service time-out.
        timeval limit{};
        limit.tv_sec = g_nTimeOut > 0 ? g_nTimeOut : 60;
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // Each response is one small PDU the peer waits for before it sends more: it goes at once.
        const int on = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    m_strPeerAddress = address;
    RunAssociation(tls);
}

MCServiceCP::~MCServiceCP()
{
    if (m_nMoveOriginatorID != 0) MCServicePool::DisconnectServices(this, m_nMoveOriginatorID);
    const CStringA finished = Now("Finished at: %04d/%02d/%02d %02d:%02d:%02d");
    InsertLog(finished);
    AppendLogMessage(finished + "\r\n");
    CStringA total;
    total.Format("Total files: %u, failed: %u", m_nFileCount, m_nFailedFilesWritten);
    InsertLog(total);
    AppendLogMessage(total + "\r\n");
    Close();
    EndFiling();
    DeleteFiles();
}

void MCServiceCP::ServeConnection(int socket, const sockaddr_in& peer)
{
    sockaddr_in address = peer;
    MCServiceCP service(socket, address, nullptr);
    service.UpdateDatabase();
    const CStringA peerAETitle = service.GetPeerAETitle();
    service.ForwardFiles(peerAETitle);
    CStringA trimmed = peerAETitle;
    trimmed.Trim();
    DNL_ForwardByRoutingRules(trimmed,
                              [&](CStringA peerTitle, CStringA node, CStringA host, unsigned int port)
                              {
                                  // The node's own TLS flag: a TLS node never gets objects in the clear.
                                  CStringA nodeHost;
                                  unsigned int nodePort = 0;
                                  bool tls = false;
                                  MCServicePool::GetNodeHostAndPort(node, nodeHost, nodePort, tls);
                                  service.ForwardFiles(peerTitle, node, host, port, tls);
                              });
    service.Close();
}

bool MCServiceCP::OpensWithTLS()
{
    // A TLS connection starts with a handshake record (content type 22); an association request
    // starts with PDU type 1. The first byte tells them apart without consuming it.
    const int fd = GetSocket();
    if (fd <= 0) return false;
    // A peer that sends nothing is held to the request's time-out, which then reports it.
    m_nWaitStart = m_nConnectedAt;
    m_nWaitSeconds = DNL_GetAssociationRequestTimeOut();
    const bool readable = WaitReadable();
    m_nWaitSeconds = 0;
    if (!readable) return false;
    unsigned char first = 0;
    ssize_t n;
    do
        n = recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == 1 && first == 0x16;
}

void MCServiceCP::RunAssociation(char* tls)
{
    m_nConnectedAt = GetTickCount();
    if (OpensWithTLS())
    {
        m_bOverTLS = true;
        tls = const_cast<char*>("TLS");
    }
    else if (GetSocket() > 0)
    {
        // A plain connection is read by receives that wait themselves (Fill): each waits a short
        // slice, as the poll over TLS does, so that an interruption is seen soon.
        timeval slice{};
        slice.tv_usec = 200 * 1000;
        setsockopt(GetSocket(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
    }
    CStringA line;
    line.Format("Connected with peer %s", m_strPeerAddress.GetString());
    InsertLog(line);
    CStringA header;
    header.Format("%s\r\n%s (%s%s - Message Contents\r\n%s\r\n\r\n# Connected with peer %s\r\n", kLine65,
                  DNL_GetApplication().GetString(), DNL_GetVersion().GetString(), tls ? ") TLS" : ")",
                  kLine65, m_strPeerAddress.GetString());
    AppendLogMessage(header);
    SetConnectionStatus("Connected");
    InsertLog("The socket was connected\n");
    // A node that speaks TLS only answers a request in the clear with a reject, after reading it so
    // the peer sees the answer instead of a reset.
    if (!m_bOverTLS && DNL_GetListenerTLS())
    {
        MCNetAAssociate associate;
        _A_ASSOCIATE_RQ request{};
        if (GetAAssociateRQ(associate, request))
            SendAAssociateRJ(1, 1, 1, "this node accepts TLS associations only");
        else
            InsertLog("A connection in the clear was refused: this node accepts TLS associations only");
        // A peer that never finished its request timed out, whatever it would have been told.
        if (GetServiceResult() != "Failed (time out)") SetServiceResult("Rejected");
        return;
    }
    // Over TLS the peer's certificate must verify against our CA file before anything is read; a
    // handshake that trickles or stalls is bounded like the request it comes before.
    const uint64_t deadline = m_nConnectedAt + (uint64_t)DNL_GetAssociationRequestTimeOut() * 1000;
    if (m_bOverTLS && !StartTLS(true, nullptr, deadline))
    {
        InsertLog("The TLS handshake failed");
        if (GetTickCount() >= deadline)
        {
            AppendLogMessage("# Service time-out\r\n\r\n");
            SetServiceResult("Failed (time out)");
        }
        else
            SetServiceResult("Failed");
        return;
    }

    InsertLog("Receiving A-ASSOCIATE-RQ");
    AppendLogMessage("# Receiving A-ASSOCIATE-RQ...\r\n");
    MCNetAAssociate associate;
    _A_ASSOCIATE_RQ request{};
    if (!GetAAssociateRQ(associate, request))
    {
        InsertLog("A-ASSOCIATE-RQ was NOT received");
        // A wait that timed out says so.
        if (GetServiceResult() != "Failed (time out)") SetServiceResult("Failed");
        return;
    }
    const ServedAssociation served(m_strPeerAddress);
    InsertLog("Sending A-ASSOCIATE-AC");
    if (!SendAAssociateAC(associate, request))
    {
        InsertLog("A-ASSOCIATE-AC was NOT sent");
        SetServiceResult("Failed");
        return;
    }
    InsertLog("A-ASSOCIATE-AC was sent");
    InsertLog("Waiting for service request");
    AppendLogMessage("# Waiting for service request...\r\n");
    RequestLoop();
}

// ---- reading ----

MCServiceCP::Wait MCServiceCP::Fill(size_t need, const char* dumpLabel)
{
    while (m_vInput.size() - m_nInputStart < need)
    {
        if (IsInterrupted()) return Wait::Failed;
        // Consumed bytes go before the buffer grows.
        if (m_nInputStart > 0)
        {
            m_vInput.erase(m_vInput.begin(), m_vInput.begin() + (std::ptrdiff_t)m_nInputStart);
            m_nInputStart = 0;
        }
        // The whole PDU is bounded by the service time-out from the start of its wait, however
        // slowly its bytes trickle in; the socket's own time-out only bounds each receive. A peer
        // that owes an answer may stay silent: the wait ends without closing the socket, so that
        // the retrieve can still give its final response.
        const bool pastDeadline = GetTickCount() >= m_nWaitStart + WaitLimitMilliseconds();
        if (pastDeadline)
        {
            FailedWait(dumpLabel);
            return Wait::Failed;
        }
        const size_t have = m_vInput.size();
        const size_t chunk = std::max(kReceiveChunk, need - have);
        m_vInput.resize(have + chunk);
        const int room = (int)std::min<size_t>(chunk, 0x7FFFFFFF);
        // A sender that waits for our acknowledgement before its next small write (Nagle's algorithm
        // on its side, the default of many) would otherwise wait for the delayed one, up to 40 ms a
        // PDU: what came is acknowledged at once before we wait for more. Each such acknowledgement
        // costs both ends a packet, which a sender that does not wait for it is spared: as long as
        // the next bytes come within a moment of their own, none is sent, and a peer that has been
        // found waiting a few times gets one before every wait. The kernel resets the setting after
        // a while, so it is set again each time.
        if (m_bAckOwed && GetSocket() > 0)
        {
            bool now = IsTLS() || m_nAckWaits >= kAckWaitsBeforeEager;
            if (!now)
            {
                pollfd p{GetSocket(), POLLIN, 0};
                now = poll(&p, 1, kAckGraceMs) == 0;
                if (now) ++m_nAckWaits;
            }
            if (now)
            {
                const int on = 1;
                setsockopt(GetSocket(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            }
        }
        m_bAckOwed = false;
        int n = 0;
        if (!IsTLS())
        {
            // A plain connection waits in the receive itself, which returns as soon as bytes are
            // there; its time-out is a short slice (RunAssociation), after which the deadline and an
            // interruption are looked at again.
            if (!ReceiveWithin(m_vInput.data() + have, room, n))
            {
                m_vInput.resize(have);
                if (GetSocket() > 0) continue;
                FailedWait(dumpLabel);
                return Wait::Failed;
            }
        }
        else
        {
            // One poll, which returns at once when bytes are there; only bytes the TLS layer holds
            // already are out of its sight.
            if (!IsDataAvailable() && !WaitReadable())
            {
                m_vInput.resize(have);
                FailedWait(dumpLabel);
                return Wait::Failed;
            }
            // The bytes are there: the receive needs no wait, nor a look whether they are coming.
            // The first bytes of a record may be all there is: the rest must come by the same
            // deadline.
            SetTLSDeadline(m_nWaitStart + WaitLimitMilliseconds());
            n = Receive(m_vInput.data() + have, room, MSG_DONTWAIT);
            SetTLSDeadline(0);
        }
        m_vInput.resize(have + (size_t)std::max(n, 0));
        m_bAckOwed = n > 0;
        if (n <= 0)
        {
            FailedWait(dumpLabel);
            return Wait::Failed;
        }
        if (IsDebugMode()) AppendDump(m_vInput.data() + have, (size_t)n);
    }
    return Wait::Ok;
}

bool MCServiceCP::WaitReadable()
{
    return WaitForBytes(m_nWaitStart + WaitLimitMilliseconds());
}

void MCServiceCP::FailedWait(const char* dumpLabel)
{
    const uint64_t waited = GetTickCount() - m_nWaitStart;
    if (IsInterrupted())
        ; // the interrupting thread has set the texts
    else if (waited < WaitLimitMilliseconds())
    {
        AppendLogMessage("No data received");
        InsertLog("No data received");
        SetServiceResult("Failed");
    }
    else
    {
        AppendLogMessage("# Service time-out\r\n\r\n");
        InsertLog("# Service time-out\r\n\r\n");
        SetServiceResult("Failed (time out)");
    }
    SetAction("");
    if (IsDebugMode() && m_vInput.size() > m_nInputStart)
        WriteCompleteDumpFile(dumpLabel, m_vInput.data() + m_nInputStart,
                              (int)(m_vInput.size() - m_nInputStart));
}

MCServiceCP::Wait MCServiceCP::ReadPDU(uint8_t& type, std::span<const uint8_t>& body, const char* dumpLabel,
                                       uint32_t limit)
{
    if (Fill(6, dumpLabel) != Wait::Ok) return Wait::Failed;
    ByteReader head(m_vInput.data() + m_nInputStart, 6, ByteOrder::Big);
    uint8_t reserved = 0;
    uint32_t length = 0;
    head.ReadU8(type);
    head.ReadU8(reserved);
    head.ReadU32(length);
    if (length > limit)
    {
        CStringA why;
        why.Format("A PDU of %u bytes is longer than the %u announced", length, limit);
        SendAAbort(type == 0x04 ? kInvalidParameter : kUnrecognizedPDU, why);
        return Wait::Failed;
    }
    if (Fill(6 + (size_t)length, dumpLabel) != Wait::Ok) return Wait::Failed;
    body = std::span<const uint8_t>(m_vInput.data() + m_nInputStart + 6, length);
    m_nInputStart += 6 + (size_t)length;
    return Wait::Ok;
}

void MCServiceCP::AppendDump(const unsigned char* data, size_t size)
{
    // One file holds every byte the association received, so that it can be replayed; the user
    // identity of the request is blanked first.
    const CStringA folder = GetLogFolder();
    if (folder.IsEmpty() || size == 0) return;
    std::vector<unsigned char> copy(data, data + size);
    if (!m_bDumpStarted) MaskUserIdentity(copy.data(), copy.size());
    m_bDumpStarted = true;
    const CStringA path = folder + GetLogFileName() + "-1.dump";
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    size_t done = 0;
    while (done < copy.size())
    {
        const ssize_t n = write(fd, copy.data() + done, copy.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (size_t)n;
    }
    close(fd);
}

void MCServiceCP::SendAAbort(unsigned char reason, const char* why)
{
    InsertLog(why);
    CStringA line;
    line.Format("\r\n==========================================\r\n### %s: the association was aborted\r\n"
                "==========================================\r\n\r\n",
                why);
    AppendLogMessage(line);
    std::unique_ptr<MCNetData> abort(MCNetAAssociate::CreateAAbort(2, reason));
    if (abort) Send(abort->GetData(), (int)abort->GetDataSize(), 0);
    SetServiceResult("Failed");
    m_bResult = false;
}

bool MCServiceCP::SendAAssociateRJ(unsigned char result, unsigned char source, unsigned char reason,
                                   const char* why)
{
    CStringA line;
    line.Format("# Sending A-ASSOCIATE-RJ (%s)...\r\n", why);
    AppendLogMessage(line);
    InsertLog(why);
    std::unique_ptr<MCNetData> reject(MCNetAAssociate::CreateAAssociateRJ(result, source, reason));
    const bool sent =
        reject && Send(reject->GetData(), (int)reject->GetDataSize(), 0) == (int)reject->GetDataSize();
    AppendLogMessage(sent ? "    - A-ASSOCIATE-RJ was sent\r\n\r\n"
                          : "    - A-ASSOCIATE-RJ was NOT sent\r\n\r\n");
    return sent;
}

uint64_t MCServiceCP::WaitLimitMilliseconds() const
{
    return (uint64_t)(m_nWaitSeconds > 0 ? m_nWaitSeconds : std::max(g_nTimeOut, 1)) * 1000;
}

bool MCServiceCP::GetAAssociateRQ(MCNetAAssociate& associate, _A_ASSOCIATE_RQ& request)
{
    m_nWaitStart = m_nConnectedAt ? m_nConnectedAt : GetTickCount();
    uint8_t type = 0;
    std::span<const uint8_t> body;
    // The request has a short limit of its own: a connection that says nothing is soon let go.
    m_nWaitSeconds = DNL_GetAssociationRequestTimeOut();
    const Wait read = ReadPDU(type, body, "AAssociateRQ", kRequestLimit);
    m_nWaitSeconds = 0;
    if (read != Wait::Ok) return false;
    CStringA line;
    line.Format("Data was received (size:%d)", (int)body.size() + 6);
    InsertLog(line);
    if (type != 0x01)
    {
        AppendLogMessage("    - A-ASSOCIATE-RQ was expected, unknown response was received\r\n\r\n");
        SendAAbort(type <= 0x07 ? kUnexpectedPDU : kUnrecognizedPDU, "A-ASSOCIATE-RQ was expected");
        SetServiceResult("Failed");
        return false;
    }
    // The parser takes the whole PDU, header included, and wants it to end exactly there.
    std::vector<unsigned char> pdu(body.data() - 6, body.data() + body.size());
    bool stop = false;
    if (!associate.GetAAssociateRQMessage(this, pdu.data(), (unsigned long)pdu.size(), stop, request,
                                          m_associationData))
    {
        line.Format("    - I cannot associate (error : %02XH)\r\n\r\n", pdu[0]);
        AppendLogMessage(line);
        SendAAbort(kInvalidParameter, "The A-ASSOCIATE-RQ could not be parsed");
        SetServiceResult("Failed");
        return false;
    }
    if (m_associationData.m_nMaximumLength != 0) SetMaximumPDULength(m_associationData.m_nMaximumLength);
    InsertLog("A-ASSOCIATE-RQ was parsed");
    SetPeerAETitle(m_associationData.m_strCallingAETitle);
    line.Format("# A-ASSOCIATE-RQ was received from AE Title \"%s\" for AE Title \"%s\"\r\n",
                m_associationData.m_strCallingAETitle.GetString(),
                m_associationData.m_strCalledAETitle.GetString());
    AppendLogMessage(line);
    const CStringA started = Now("Started at: %04d/%02d/%02d %02d:%02d:%02d");
    AppendLogMessage(started + "\r\n");
    InsertLog(started);
    for (const MCPresentationContext& c : m_associationData.m_vContexts)
    {
        line.Format("    - Presentation Context %d: %s\r\n", c.m_nID, c.m_strAbstractSyntax.GetString());
        AppendLogMessage(line);
        int n = 1;
        for (const CStringA& ts : c.m_vTransferSyntaxes)
        {
            line.Format("        - Proposed transfer syntax %d: %s\r\n", n++, ts.GetString());
            AppendLogMessage(line);
        }
    }
    AppendLogMessage("\r\n");
    return true;
}

bool MCServiceCP::IsKnownPeer(const CStringA& callingAETitle, const CStringA& address, bool overTLS)
{
    std::vector<_SERVERLIST> nodes;
    MCServicePool::GetServerList(nodes);
    CStringA calling = callingAETitle;
    calling.Trim();
    for (const _SERVERLIST& node : nodes)
    {
        CStringA title(node.m_szAETitle, (int)strnlen(node.m_szAETitle, sizeof node.m_szAETitle));
        CStringA host(node.m_szHost, (int)strnlen(node.m_szHost, sizeof node.m_szHost));
        title.Trim();
        host.Trim();
        if (title != calling || host != address) continue;
        if (node.m_bTLS && !overTLS) continue;
        return true;
    }
    return false;
}

bool MCServiceCP::SendAAssociateAC(MCNetAAssociate& associate, _A_ASSOCIATE_RQ& request)
{
    // Beyond the limit a peer is told to come back later rather than served slowly or not at all.
    if (g_nServedAssociations > DNL_GetMaxAssociations())
    {
        SendAAssociateRJ(2, 3, 2, "too many associations at once");
        SetServiceResult("Rejected");
        return false;
    }
    // Nor can one host hold the node: its address has a share of the associations only.
    if (ServedAssociation::FromAddress(m_strPeerAddress) > DNL_GetMaxAssociationsPerPeer())
    {
        SendAAssociateRJ(2, 3, 2, "too many associations from this address at once");
        SetServiceResult("Rejected");
        return false;
    }
    // Storage and verification are open to every peer; query and retrieve only to the nodes of the
    // node list, each calling with its own AE title from its own address.
    const bool queriesOpen = DNL_GetOpenQueryRetrieve() ||
                             IsKnownPeer(m_associationData.m_strCallingAETitle, m_strPeerAddress, m_bOverTLS);
    // Objects a C-GET sends back go out in the syntax chosen here: lossy coding only when the
    // requester offered nothing else for the class.
    bool retrieves = false;
    for (const MCPresentationContext& c : m_associationData.m_vContexts)
        retrieves =
            retrieves || (IsQueryRetrieve(c.m_strAbstractSyntax) && c.m_strAbstractSyntax.Right(2) == ".3");
    if (retrieves)
        for (MCPresentationContext& c : m_associationData.m_vContexts)
        {
            if (IsQueryRetrieve(c.m_strAbstractSyntax)) continue;
            std::vector<CStringA> lossless;
            for (const CStringA& ts : c.m_vTransferSyntaxes)
                if (!IsLossySyntax(ts)) lossless.push_back(ts);
            if (!lossless.empty()) c.m_vTransferSyntaxes = lossless;
        }
    std::vector<unsigned char> results;
    bool anyAccepted = false, refusedForPeer = false;
    for (const MCPresentationContext& c : m_associationData.m_vContexts)
    {
        CStringA chosen;
        unsigned char result =
            MCNetAAssociate::NegotiateContext(c, DNL_GetAcceptCompressed(), DNL_GetEnablePrintSCP(), chosen);
        if (result == MCNetAAssociate::kAcceptance && IsQueryRetrieve(c.m_strAbstractSyntax) && !queriesOpen)
        {
            result = 1; // user rejection
            refusedForPeer = true;
        }
        anyAccepted = anyAccepted || result == MCNetAAssociate::kAcceptance;
        results.push_back(result);
    }
    if (refusedForPeer)
    {
        // Said in the transcript, whether the rest of the association goes on or not, with what
        // lets the peer in.
        CStringA line;
        line.Format("    - Query and retrieve were refused: AE Title \"%s\" at %s%s is not a node of the "
                    "node list. Echo and storage are open to every peer; query and retrieve only to the "
                    "nodes of Network Setup's Remote DICOM Nodes, each by its AE title and IP address (over "
                    "TLS when its TLS box is ticked).\r\n\r\n",
                    m_associationData.m_strCallingAETitle.GetString(), m_strPeerAddress.GetString(),
                    m_bOverTLS ? " over TLS" : "");
        AppendLogMessage(line);
    }
    if (!anyAccepted)
    {
        // Nothing this node would serve: a reject, saying why when the peer was the reason.
        if (refusedForPeer)
            SendAAssociateRJ(1, 1, 3, "calling AE title not recognized: not a node of the node list");
        else
            SendAAssociateRJ(1, 1, 1, "no acceptable presentation context");
        SetServiceResult("Rejected");
        return false;
    }
    std::unique_ptr<MCNetData> accept(associate.CreateAAssociateAC(request, m_associationData, results));
    if (!accept) return false;
    AppendLogMessage("# Sending A-ASSOCIATE-AC...\r\n");
    CStringA line;
    for (const MCPresentationContext& c : m_associationData.m_vContexts)
    {
        line.Format("    - Presentation Context %d: %s\r\n", c.m_nID, c.m_strAbstractSyntax.GetString());
        AppendLogMessage(line);
        int n = 1;
        for (const CStringA& ts : c.m_vTransferSyntaxes)
        {
            line.Format("        - Accepted transfer syntax %d: %s\r\n", n++, ts.GetString());
            AppendLogMessage(line);
        }
    }
    AppendLogMessage("\r\n");
    if (Send(accept->GetData(), (int)accept->GetDataSize(), 0) != (int)accept->GetDataSize())
    {
        AppendLogMessage("    - A-ASSOCIATE-AC was NOT sent\r\n\r\n");
        return false;
    }
    AppendLogMessage("    - A-ASSOCIATE-AC was sent\r\n\r\n");
    line.Format("Associated with AE Title \"%s\"", m_associationData.m_strCallingAETitle.GetString());
    InsertLog(line);
    return true;
}

bool MCServiceCP::IsAcceptedContext(unsigned char id) const
{
    for (const MCPresentationContext& c : m_associationData.m_vContexts)
        if (c.m_nID == id)
            return c.m_nResult == MCNetAAssociate::kAcceptance && !c.m_vTransferSyntaxes.empty();
    return false;
}

CStringA MCServiceCP::SyntaxOfContext(unsigned char id) const
{
    for (const MCPresentationContext& c : m_associationData.m_vContexts)
        if (c.m_nID == id && !c.m_vTransferSyntaxes.empty()) return c.m_vTransferSyntaxes.front();
    return CStringA();
}

void MCServiceCP::SelectTransferSyntax()
{
    m_strTransferSyntax = SyntaxOfContext(m_nContextID);
    m_nTransferSyntax = SyntaxCode(m_strTransferSyntax);
}

MCServiceCP::Wait MCServiceCP::NextMessage(uint8_t& type, uint64_t& largest, const char* dumpLabel)
{
    if (m_nControlWaiting)
    {
        type = m_nControlWaiting;
        m_nControlWaiting = 0;
        return Wait::Ok;
    }
    if (m_bMessageWaiting)
    {
        m_bMessageWaiting = false;
        type = 0x04;
        return Wait::Ok;
    }
    for (;;)
    {
        std::span<const uint8_t> body;
        const size_t before = m_vInput.size() - m_nInputStart;
        // Each further PDU of a message has the time-out to arrive whole, so that a long data set
        // is not cut short; the first waits from the start of the wait for the request.
        if (m_assembler.IsStarted()) m_nWaitStart = GetTickCount();
        if (ReadPDU(type, body, dumpLabel, kAnnouncedLength) != Wait::Ok) return Wait::Failed;
        largest = std::max<uint64_t>(largest, body.size() + 6 > before ? body.size() + 6 - before : 0);
        if (type == 0x05 || type == 0x07)
        {
            if (m_assembler.IsStarted() || body.size() != 4)
            {
                SendAAbort(kInvalidParameter, "A release or abort PDU in the middle of a message");
                return Wait::Failed;
            }
            if (IsDebugMode())
                WriteCompleteDumpFile(DumpLabel(type == 0x05 ? kServiceARelease : kServiceAAbort),
                                      body.data() - 6, 10);
            return Wait::Ok;
        }
        if (type != 0x04)
        {
            SendAAbort(type <= 0x07 ? kUnexpectedPDU : kUnrecognizedPDU, "An unexpected PDU was received");
            return Wait::Failed;
        }
        const auto status = m_assembler.AddPData(body);
        if (status == MCNetMessageAssembler::Status::Invalid ||
            (m_assembler.IsStarted() && !IsAcceptedContext(m_assembler.GetContextID())))
        {
            SendAAbort(kInvalidParameter, "A malformed P-DATA-TF PDU was received");
            m_assembler.Reset();
            return Wait::Failed;
        }
        if (status == MCNetMessageAssembler::Status::Complete) return Wait::Ok;
        WriteAheadOfFiling();
    }
}

void MCServiceCP::WriteAheadOfFiling()
{
    constexpr unsigned short kCStoreRQ = 0x0001;
    if (!m_pFilingDB || !m_assembler.IsCommandDone() || !m_assembler.HasDataSet() ||
        m_assembler.GetCommandField() != kCStoreRQ)
        return;
    const std::vector<uint8_t>& dataSet = m_assembler.GetDataSet();
    if (!m_pFilingDB->WriteAheadDue(dataSet.size())) return;
    const MCNetFieldArray& command = m_assembler.GetCommand();
    m_pFilingDB->WriteAhead(dataSet, command.GetText(0x0000, 0x0002), command.GetText(0x0000, 0x1000),
                            SyntaxOfContext(m_assembler.GetContextID()), GetPeerAETitle());
}

void MCServiceCP::FinishMessage()
{
    switch (m_assembler.Next())
    {
    case MCNetMessageAssembler::Status::Invalid:
        SendAAbort(kInvalidParameter, "A malformed P-DATA-TF PDU was received");
        m_assembler.Reset();
        break;
    case MCNetMessageAssembler::Status::Complete:
        m_bMessageWaiting = IsAcceptedContext(m_assembler.GetContextID());
        if (!m_bMessageWaiting)
        {
            SendAAbort(kInvalidParameter, "A malformed P-DATA-TF PDU was received");
            m_assembler.Reset();
        }
        break;
    case MCNetMessageAssembler::Status::NeedMore:
        break;
    }
}

unsigned char MCServiceCP::DataSetCode() const
{
    return FieldCode(m_nTransferSyntax);
}

bool MCServiceCP::CancelArrived()
{
    if (m_bMessageWaiting || m_nControlWaiting) return false;
    if (GetSocket() == -1) return true;
    // Bytes already read behind the request count as well as bytes waiting on the socket.
    const bool buffered = m_vInput.size() > m_nInputStart;
    if (!buffered && !IsDataAvailable()) return false;
    uint8_t type = 0;
    uint64_t largest = 0;
    m_nWaitStart = GetTickCount();
    if (NextMessage(type, largest, "ServiceRQ") != Wait::Ok) return true;
    if (type != 0x04)
    {
        m_nControlWaiting = type;
        return true;
    }
    MCNetFieldArray command = m_assembler.GetCommand();
    unsigned short answered = 0;
    if (m_assembler.GetCommandField() != 0x0FFF || !command.GetUS(0x0000, 0x0120, answered) ||
        answered != GetMessageID())
    {
        // Not ours to answer here: the request loop reads it as it is.
        m_bMessageWaiting = true;
        return false;
    }
    FinishMessage();
    CStringA line;
    line.Format("C-CANCEL-RQ was received from AE Title \"%s\"", GetPeerAETitle().GetString());
    InsertLog(line);
    AppendLogMessage("# " + line + "\r\n\r\n");
    ListFields(command);
    return true;
}

bool MCServiceCP::GetServiceRQ(MCNetFieldArray& command, MCNetData*& data)
{
    delete data;
    data = nullptr;
    // Whatever the last message left written ahead is no later message's.
    if (m_pFilingDB) m_pFilingDB->DropWrittenAhead();
    command.Clear();
    m_nWaitStart = GetTickCount();
    uint64_t largest = 0;
    const uint64_t startedAt = m_nWaitStart;
    uint8_t type = 0;
    m_bPartialData = true;
    // A peer that went away without a word ends the association as an abort does: what it filed
    // stays listed, so that the counts of its series and studies are brought up to date.
    if (NextMessage(type, largest, "ServiceRQ") != Wait::Ok) return false;
    if (type == 0x05 || type == 0x07)
    {
        m_nServiceKind = type == 0x05 ? kServiceARelease : kServiceAAbort;
        m_bPartialData = false;
        return true;
    }
    // A whole message.
    m_bPartialData = false;
    m_nContextID = m_assembler.GetContextID();
    command = m_assembler.GetCommand();
    m_nCommandField = m_assembler.GetCommandField();
    CStringA name;
    // Responses are never requests: a command with the response bit is not served.
    m_nServiceKind =
        (m_nCommandField & 0x8000) ? kServiceNone : DNL_ServiceKindOfCommand(m_nCommandField, name);
    if (m_nServiceKind != kServiceNone)
    {
        SetServiceName(name);
        if (name != m_strLastService)
        {
            m_strLastService = name;
            MCServicePool::UpdateActiveNetJobsLog(this);
        }
    }
    if (m_assembler.HasDataSet())
    {
        // The data set goes over as it was joined, without a copy; the next one of an association
        // is mostly of about the same size, so its block is made a little larger at once.
        auto& bytes = m_assembler.GetDataSet();
        const size_t size = bytes.size();
        data = new MCNetData(std::move(bytes));
        bytes.clear();
        bytes.reserve(size + size / 8);
    }
    // Values of the next message in the same PDU wait in the assembler.
    FinishMessage();
    SelectTransferSyntax();
    const uint64_t received = GetTickCount();
    CStringA text;
    if (m_nServiceKind == kServiceCStore)
    {
        text.Format("    - The file was received in %d ms, max chunk %.2f KBytes\r\n\r\n",
                    (int)(received - startedAt), (double)largest / 1024.0);
        AppendLogMessage(text);
        // The detail lines are kept in debug mode only.
        if (IsDebugMode())
        {
            text.Replace("    - ", "# ");
            text.Replace("\r\n\r\n", "\n\n");
            InsertLog(text);
        }
        if (m_nFileCount == 0)
            SetAction("1 file received");
        else
        {
            text.Format("%u files received", m_nFileCount + 1);
            SetAction(text);
        }
    }
    else
    {
        text.Format("Data received (%lu Bytes)", (unsigned long)(data ? data->GetDataSize() : 0));
        SetAction(text);
    }
    return true;
}

bool MCServiceCP::GetReceivedData(unsigned char* bytes, unsigned long size, MCNetFieldArray& command,
                                  MCNetData*& data)
{
    unsigned int kind = 0, consumed = 0;
    CStringA name;
    const bool whole = DNL_GetReceivedData(bytes, size, kind, name, consumed, command, data, m_nContextID,
                                           m_nCommandField, m_bPartialData);
    if (whole)
    {
        m_nServiceKind = kind;
        if (kind > kServiceARelease) SetServiceName(name);
    }
    return whole;
}

// ---- the request loop ----

void MCServiceCP::ListFields(MCNetFieldArray& fields)
{
    if (fields.GetFieldCount() == 0) return;
    AppendLogMessage(fields.ToString() + "\r\n");
}

void MCServiceCP::RequestLoop()
{
    MCNetFieldArray command;
    MCNetData* data = nullptr;
    while (!IsInterrupted())
    {
        const uint64_t waitStart = GetTickCount();
        if (!GetServiceRQ(command, data)) break;
        unsigned short messageID = 0;
        if (command.GetUS(0x0000, 0x0110, messageID)) SetMessageID(messageID);
        const CStringA peer = GetPeerAETitle();
        CStringA line;
        bool goOn = true;
        switch (m_nServiceKind)
        {
        case kServiceAAbort:
            line.Format("A-ABORT-RQ was received from AE Title \"%s\"", peer.GetString());
            InsertLog(line);
            AppendLogMessage("# " + line + "\r\n\r\n");
            SetServiceResult("Aborted");
            goOn = false;
            break;
        case kServiceARelease:
            line.Format("A-RELEASE-RQ was received from AE Title \"%s\"", peer.GetString());
            InsertLog(line);
            AppendLogMessage("# " + line + "\r\n\r\n");
            InsertLog("Sending A-RELEASE-AC");
            if (SendAReleaseAC())
            {
                InsertLog("A-RELEASE-AC was sent");
                SetServiceResult(m_bResult ? "Succeeded" : "Failed");
            }
            else
            {
                InsertLog("A-RELEASE-AC was NOT sent");
                SetServiceResult("Failed");
            }
            goOn = false;
            break;
        case kServiceCEcho:
            goOn = AnswerCRequest("C-ECHO", command, false, data,
                                  [&]
                                  {
                                      AppendLogMessage("# Sending C-ECHO-RSP...\r\n");
                                      return SendCEchoRSP(command);
                                  });
            break;
        case kServiceCFind:
            goOn = AnswerCRequest("C-FIND", command, true, data, [&] { return SendCFindRSP(command, data); });
            break;
        case kServiceCStore:
            goOn = HandleStore(command, data, waitStart);
            break;
        case kServiceCMove:
            goOn = AnswerCRequest("C-MOVE", command, true, data, [&] { return SendCMoveRSP(command, data); });
            break;
        case kServiceCGet:
            goOn = AnswerCRequest("C-GET", command, true, data,
                                  [&] { return SendCGetRSP(command, m_associationData.m_vContexts, data); });
            break;
        case kServiceCCancel:
            // A cancel of a request already answered in full: nothing is left to stop, and the
            // association goes on.
            line.Format("C-CANCEL-RQ was received from AE Title \"%s\"", peer.GetString());
            InsertLog(line);
            AppendLogMessage("# " + line + "\r\n\r\n");
            ListFields(command);
            break;
        case kServiceNAction:
            HandlePrint(command, data);
            break;
        case kServiceNCreate:
        case kServiceNDelete:
        case kServiceNSet:
        case kServiceNGet:
            // The virtual printer answers only while print answering is on; print jobs end with
            // N-ACTION, which is always answered.
            if (DNL_GetEnablePrintSCP())
                HandlePrint(command, data);
            else
            {
                Unsupported(command, data, false);
                goOn = false;
            }
            break;
        default:
            Unsupported(command, data);
            goOn = false;
            break;
        }
        if (!goOn)
        {
            // A required data set that did not come, or an answer not sent, fails the association.
            if (m_nServiceKind == kServiceCEcho || m_nServiceKind == kServiceCFind ||
                m_nServiceKind == kServiceCGet || m_nServiceKind == kServiceCMove)
                SetServiceResult("Failed");
            break;
        }
        delete data;
        data = nullptr;
        command.Clear();
    }
    delete data;
    // The filing connection stays open for the recount of what the association filed
    // (UpdateDatabase), which then ends it.
}

void MCServiceCP::EndFiling()
{
    // The peer has its answers; the database catches up with what the association filed.
    if (m_pFilingDB) m_pFilingDB->CheckpointLog();
    m_pFilingDB.reset();
}

bool MCServiceCP::AnswerCRequest(const char* request, MCNetFieldArray& command, bool needsData,
                                 const MCNetData* data, const std::function<bool()>& answer)
{
    CStringA line;
    line.Format("%s-RQ was received from AE Title \"%s\"", request, GetPeerAETitle().GetString());
    InsertLog(line);
    AppendLogMessage("    - " + line + "\r\n");
    ListFields(command);
    if (needsData && (!data || data->GetDataSize() == 0)) return false;
    InsertLog(CStringA("Sending ") + request + "-RSP");
    const bool sent = answer();
    InsertLog(CStringA(request) + (sent ? "-RSP was sent" : "-RSP was NOT sent"));
    return sent;
}

void MCServiceCP::Unsupported(MCNetFieldArray& command, MCNetData*& data, bool listed)
{
    CStringA line;
    line.Format("Unsupported service request (%XH) was received from AE Title \"%s\"", m_nCommandField,
                GetPeerAETitle().GetString());
    InsertLog(line);
    if (listed) ListFields(command);
    if (listed && data && data->GetDataSize() > 0)
    {
        MCNetFieldArray set;
        set.FillFromBuffer(FieldCode(m_nTransferSyntax), data->GetData(), data->GetDataSize());
        ListFields(set);
    }
    AppendLogMessage("    - " + line + "\r\n\r\n");
    m_bResult = false;
    SetServiceResult("Unsupported");
    delete data;
    data = nullptr;
}

bool MCServiceCP::SendAReleaseAC()
{
    if (GetSocket() == -1) return false;
    AppendLogMessage("# Sending A-RELEASE-AC...\r\n");
    std::unique_ptr<MCNetData> reply(MCNetAAssociate::CreateAReleaseRP());
    const bool sent = reply && Send(reply->GetData(), (int)reply->GetDataSize(), 0) == 10;
    AppendLogMessage(sent ? "    - A-RELEASE-AC was sent\r\n\r\n"
                          : "    - A-RELEASE-AC was NOT sent\r\n\r\n");
    return sent;
}

bool MCServiceCP::SendCEchoRSP(MCNetFieldArray request)
{
    MCNetCEchoSCP builder(GetMaximumPDULength());
    MCNetFieldArray response;
    std::unique_ptr<MCNetData> message(builder.CreateCEchoRSP(request, m_nContextID, response));
    if (!message) return false;
    if (Send(message->GetData(), (int)message->GetDataSize(), 0) != (int)message->GetDataSize())
    {
        AppendLogMessage("    - C-ECHO-RSP was NOT sent\r\n\r\n");
        return false;
    }
    AppendLogMessage("    - C-ECHO-RSP was sent\r\n");
    ListFields(response);
    return true;
}

bool MCServiceCP::SendCFindRSP(MCNetFieldArray request, MCNetData* data)
{
    MCNetFieldArray identifier;
    if (!data ||
        !identifier.FillFromBuffer(FieldCode(m_nTransferSyntax), data->GetData(), data->GetDataSize()))
    {
        AppendLogMessage("    - The C-FIND identifier could not be read\r\n\r\n");
        return false;
    }
    ListFields(identifier);
    identifier.RemoveGroupLength();
    MCNetCFindSCP builder(GetMaximumPDULength());
    const unsigned char code = FieldCode(m_nTransferSyntax);
    ByteWriter w;
    auto flush = [&]
    {
        const bool sent = w.Size() == 0 || Send(w.Bytes().data(), (int)w.Size(), 0) == (int)w.Size();
        w.Bytes().clear();
        return sent;
    };
    // An identifier the node cannot match is a failure the peer is told, not an empty success.
    if (const CStringA why = QueryKeys(identifier).Unusable(false); !why.IsEmpty())
    {
        CStringA line;
        line.Format("    - The C-FIND identifier cannot be used: %s\r\n", why.GetString());
        AppendLogMessage(line);
        m_bResult = false;
        MCNetFieldArray failure;
        builder.AppendFinalRSP(w, request, m_nContextID, MCRetrieveProgress::kIdentifierDoesNotMatch, failure);
        if (!flush())
        {
            AppendLogMessage("    - C-FIND-RSP was NOT sent\r\n\r\n");
            return false;
        }
        ListFields(failure);
        AppendLogMessage("    - C-FIND-RSP Failure was sent\r\n\r\n");
        return true;
    }
    AppendLogMessage("    - Searching Database\r\n");
    std::vector<MCNetFieldArray> matches;
    SearchDatabase(identifier, matches, GetSocketHandle());
    if (GetSocket() == -1) return false;
    AppendLogMessage("    - Creating C-FIND-RSP message\r\n");
    // Answers go out in batches; a C-CANCEL-RQ seen between answers ends the query with Cancel.
    constexpr size_t kBatch = 64 * 1024;
    bool cancelled = false;
    size_t answered = 0;
    for (; answered < matches.size(); ++answered)
    {
        if (CancelArrived())
        {
            cancelled = true;
            break;
        }
        MCNetFieldArray pending;
        if (!builder.AppendPendingRSP(w, code, request, matches[answered], m_nContextID, pending))
            return false;
        ListFields(pending);
        ListFields(matches[answered]);
        if (w.Size() >= kBatch && !flush())
        {
            AppendLogMessage("    - C-FIND-RSP was NOT sent\r\n\r\n");
            return false;
        }
    }
    if (GetSocket() == -1) return false;
    MCNetFieldArray finalResponse;
    builder.AppendFinalRSP(w, request, m_nContextID, cancelled ? kCancel : 0x0000, finalResponse);
    if (!flush())
    {
        AppendLogMessage("    - C-FIND-RSP was NOT sent\r\n\r\n");
        return false;
    }
    AppendLogMessage("\r\n");
    ListFields(finalResponse);
    AppendLogMessage(cancelled ? "    - The query was canceled: C-FIND-RSP Cancel was sent\r\n\r\n"
                               : "    - C-FIND-RSP was sent\r\n\r\n");
    return true;
}
