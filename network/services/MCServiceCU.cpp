/*
 * Drives the requesting side of a DICOM association over one TCP or TLS socket. Connect comes
 * first, then OpenAssociation proposes the contexts and stores those accepted; requests go out
 * through SendRequestPDU, and EndService or EndRetrieve releases the association. Replies arrive
 * through ReceiveMore, which appends to a buffer owned by one of two loops: ReceiveLoop parses the
 * whole buffer again for a single reply, while ReceiveMessages consumes it PDU by PDU. Each step
 * reports to the transcript, the detail lines and the service result, and the first cause given to
 * SetFailure is the one kept.
 */
#include "MCServiceCU.h"

#include "ByteReader.h"
#include "DicomNetSettings.h"
#include "MCNetAAssociate.h"
#include "MCNetUtilities.h"
#include "PlatformShims.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const char* const kRule65 = "=================================================================\r\n";
const char* const kRule42 = "==========================================\r\n";
// Bounds the TCP connect only. The timeout passed to Connect governs the TLS handshake and the
// later sends and receives.
constexpr int kConnectWaitMs = 5000;
// The read size for short replies. ReceiveMessages uses four times as much, 65536 bytes, since it
// may carry whole data sets.
constexpr int kReceiveBlock = 16384;

// Refusal (Axxx) and Cxxx statuses end a retrieve.
bool IsFailureStatus(unsigned short status)
{
    // Only the top hex digit counts: 0xA702 gives 0xA000 and fails, while 0xB000 and 0xFE00 do
    // not.
    const unsigned short high = status & 0xF000;
    return high == 0xA000 || high == 0xC000;
}

// An A-ASSOCIATE-RJ's result, source and reason in words.
CStringA RejectionText(uint8_t result, uint8_t source, uint8_t reason)
{
    const char* why = nullptr;
    if (source == 1)
        why = reason == 2   ? "application context name not supported"
              : reason == 3 ? "calling AE title not recognized"
              : reason == 7 ? "called AE title not recognized"
                            : "no reason given";
    else if (source == 2)
        why = reason == 2 ? "protocol version not supported" : "no reason given";
    else if (source == 3)
        why = reason == 1 ? "temporary congestion" : reason == 2 ? "local limit exceeded" : "no reason given";
    else
        why = "no reason given";
    CStringA text;
    text.Format("%s, %s", why, result == 2 ? "try again later" : "permanent");
    return text;
}

// The PDU type and the whole PDU's size (head included) when its head has arrived.
bool PeekPDU(const std::vector<unsigned char>& buffer, uint8_t& type, size_t& total)
{
    ByteReader r(buffer.data(), buffer.size(), ByteOrder::Big);
    uint32_t length = 0;
    // The head is a type byte, a reserved byte and a four-byte big-endian length that leaves out
    // the head itself. A length of 4 therefore makes a PDU of 10 bytes. With fewer than six bytes
    // the answer is false and total is not set.
    if (!r.ReadU8(type) || !r.Skip(1) || !r.ReadU32(length)) return false;
    total = 6 + (size_t)length;
    return true;
}
} // namespace

// The first text goes to the transcript, where ReportAbort frames it between two rules, so it must
// end with its own line break. The second is the detail line and has none.
const MCServiceCU::AbortText MCServiceCU::kAssociationAbort = {
    "### Association request was aborted by the server\r\n", "Association request was aborted by the server"};
const MCServiceCU::AbortText MCServiceCU::kEchoAbort = {"### C-ECHO request was aborted by the server\r\n",
                                                        "C-ECHO request was aborted by the server"};

// Starts the transcript with its banner, so whatever Connect reports, even an early failure,
// stands below it.
MCServiceCU::MCServiceCU(CStringA peerAETitle, bool tls) : MCService(peerAETitle), m_bTLS(tls)
{
    SetRole("SCU");
    CStringA header = kRule65;
    header +=
        DNL_GetApplication() + " (" + DNL_GetVersion() + (tls ? ") TLS" : ")") + " - Message Contents\r\n";
    header += kRule65;
    header += "\r\n";
    CStringA folder;
    folder.Format("# Image Folder: %s\r\n\r\n", (const char*)DNL_GetImageFolder());
    header += folder;
    AppendLogMessage(header);
}

MCServiceCU::~MCServiceCU()
{
    Close();
}

bool MCServiceCU::Connect(const char* host, unsigned int port)
{
    return Connect(host, port, (unsigned int)g_nTimeOut);
}

// The first cause wins. Callers further out may report the same failure in vaguer words without
// hiding what went wrong first.
void MCServiceCU::SetFailure(const CStringA& why)
{
    if (m_strFailure.IsEmpty()) m_strFailure = why;
}

bool MCServiceCU::Connect(const char* host, unsigned int port, unsigned int timeout)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        SetFailure(CStringA("no socket could be opened: ") + strerror(errno));
        return false;
    }
    // Adopted before anything else can fail, so each later exit can give the socket back through
    // Close().
    AdoptSocket(fd);
    const CStringA where = CStringA(host ? host : "") + ":" + std::to_string(port).c_str();
    // The transcript and the failure say why no association could even be asked for.
    auto fail = [this, &where](const CStringA& why)
    {
        SetFailure(why);
        AppendLogMessage("# The connection to " + where + " failed: " + why + "\r\n\r\n");
        SetServiceResult("Failed");
        Close();
        UpdateSnapshot();
        return false;
    };
    // Serves both ways a connect can fail: at once, through errno, or later, through SO_ERROR.
    // Causes a user can act on get their own words, and the rest get the system's text.
    auto failWithError = [&](int error)
    {
        switch (error)
        {
        case ECONNREFUSED:
            return fail("the connection was refused (nothing listens on " + where + ")");
        case ENETUNREACH:
        case EHOSTUNREACH:
            return fail(CStringA("there is no route to ") + host);
        case ETIMEDOUT:
            return fail("no answer from " + where);
        default:
            return fail(CStringA(strerror(error)));
        }
    };
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    // Addresses only: a name is not looked up.
    if (!host || inet_pton(AF_INET, host, &a.sin_addr) != 1)
        return fail(CStringA("\"") + (host ? host : "") + "\" is not an IPv4 address");
    // A blocking connect would wait as long as the system chooses. In non-blocking mode connect
    // returns at once and poll sets the limit. The old flags are kept so that they can be put
    // back.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        // EINPROGRESS means the connection is under way, not that it failed. Other errors are
        // final.
        if (errno != EINPROGRESS) return failWithError(errno);
        pollfd p{fd, POLLOUT, 0};
        int ready;
        // A signal ends poll with EINTR, which says nothing about the connection, so the wait goes
        // on.
        do
            ready = poll(&p, 1, kConnectWaitMs);
        while (ready < 0 && errno == EINTR);
        if (ready == 0)
        {
            CStringA why;
            why.Format("no answer from %s within %d s", where.GetString(), kConnectWaitMs / 1000);
            return fail(why);
        }
        // poll also wakes for a connection that failed, so being ready proves nothing. The outcome
        // is in SO_ERROR: 0 for connected, otherwise an errno value such as ECONNREFUSED.
        int error = 0;
        socklen_t length = sizeof error;
        if (ready != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return failWithError(errno);
        if (error != 0) return failWithError(error);
        if (!(p.revents & POLLOUT)) return fail("the connection could not be made");
    }
    // The socket goes back to blocking mode, because the send and receive time-outs set next only
    // matter to calls that block. In non-blocking mode Receive would return at once and look like
    // a closed connection.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval tv{};
    // Whole seconds. Zero switches both socket limits off, so reads and writes may then wait
    // without end.
    tv.tv_sec = (time_t)timeout;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // Requests go out as whole PDUs: holding a short one back for the peer's delayed
    // acknowledgement only stalls every exchange by tens of milliseconds.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A TLS node is reached over TLS or not at all, and only when its certificate names its address.
    // The handshake as a whole is bounded like any other wait for the peer.
    if (m_bTLS && !StartTLS(false, host, timeout > 0 ? GetTickCount() + (uint64_t)timeout * 1000 : 0))
        return fail("the TLS handshake failed (see the transcript)");
    SetConnectionStatus("Connected");
    return true;
}

bool MCServiceCU::RequestAAssociate(CStringA service, std::vector<MCPresentationContext> contexts)
{
    return SendAAssociateRQ(std::move(contexts));
}

bool MCServiceCU::SendAAssociateRQ(std::vector<MCPresentationContext> contexts)
{
    if (GetSocket() == -1) return false;
    CStringA line;
    line.Format("# Sending A-ASSOCIATE-RQ to AE Title \"%s\"...\r\n", (const char*)GetPeerAETitle());
    AppendLogMessage(line);
    MCNetAAssociate builder;
    CStringA calling = DNL_GetAETitle();
    CStringA called = GetPeerAETitle();
    std::unique_ptr<MCNetData> rq(builder.CreateAAssociateRQ(calling, called, contexts));
    // Size 0 stands for a request that could not be built. Below, it separates a bad title from a
    // lost connection.
    const int size = rq ? (int)rq->GetDataSize() : 0;
    if (size > 0 && Send(rq->GetData(), size, 0) == size)
    {
        CStringA text;
        // The contexts are listed only after the request has gone, so the transcript never shows a
        // proposal that was not sent.
        for (const MCPresentationContext& c : contexts)
        {
            line.Format("    - Presentation Context %d: %s\r\n", c.m_nID, (const char*)c.m_strAbstractSyntax);
            text += line;
            for (size_t i = 0; i < c.m_vTransferSyntaxes.size(); ++i)
            {
                line.Format("        - Proposed transfer syntax %d: %s\r\n", (int)i + 1,
                            (const char*)c.m_vTransferSyntaxes[i]);
                text += line;
            }
        }
        text += "\r\n    - A-ASSOCIATE-RQ was sent\r\n\r\n# Waiting for A-ASSOCIATE-AC...\r\n";
        AppendLogMessage(text);
        return true;
    }
    if (size == 0)
    {
        // A title the request cannot carry (none, more than 16 characters, a backslash or a
        // control character): the request is never built.
        const CStringA& bad = MCNetUtilities::IsValidAETitle(calling) ? called : calling;
        SetFailure((&bad == &calling ? "this node's AE title \"" : "the AE title \"") + bad +
                   "\" cannot be sent (1 to 16 characters, no backslash)");
        AppendLogMessage("    - " + GetFailure() + "\r\n");
    }
    else
        SetFailure("the connection was lost before the association request went");
    AppendLogMessage("    - A-ASSOCIATE-RQ was NOT sent\r\n\r\n");
    return false;
}

// The two outcomes report differently: a failure is written to the transcript at once, while on
// success the text is handed back for the caller to write. text is left untouched on failure.
bool MCServiceCU::SendRequestPDU(const MCNetData& request, MCNetFieldArray& command, const char* notSent,
                                 const char* sent, CStringA& text)
{
    const int size = (int)request.GetDataSize();
    if (Send(request.GetData(), size, 0) != size)
    {
        AppendLogMessage(notSent);
        return false;
    }
    text = sent;
    if (command.GetFieldCount()) text += command.ToString() + "\r\n";
    return true;
}

// Meant for exchanges with one reply. Nothing is removed from the buffer, so parse sees the reply
// from its first byte each time and answers Partial until enough has come.
bool MCServiceCU::ReceiveLoop(const char* dumpLabel, AbortText abort,
                              const std::function<Parsed(const std::vector<unsigned char>&)>& parse)
{
    std::vector<unsigned char> buffer;
    std::vector<unsigned char> block(kReceiveBlock);
    while (true)
    {
        if (!ReceiveMore(buffer, block, dumpLabel)) return false;
        // ReceiveMore returns true only after adding at least one byte, so buffer[0] exists. An
        // abort (type 0x07) can come in place of any reply and is caught before parse sees it.
        if (buffer[0] == 0x07) return ReportAbort(abort);
        const Parsed result = parse(buffer);
        if (result == Parsed::Complete) return true;
        // Interruption is looked at after the parse, so a reply that is already complete still
        // counts.
        if (result == Parsed::Failed || IsInterrupted()) return false;
    }
}

void MCServiceCU::QuickAcknowledge()
{
    // A peer that writes a response in two pieces would otherwise wait for our delayed
    // acknowledgement of the first before sending the second. Linux clears it again after
    // a while, so it is set before every wait.
    const int fd = GetSocket();
    const int on = 1;
    if (fd > 0) setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// Hands each complete message to handle: More keeps reading, Done ends with true, Failed ends with
// false. The handler reports its own failure; those found here are reported here.
bool MCServiceCU::ReceiveMessages(const char* dumpLabel, AbortText abort,
                                  const std::function<Handled(MCNetMessageAssembler&)>& handle)
{
    // Far above any PDU length this node announces; a larger one is not worth holding.
    constexpr uint32_t kLargestPDU = 16u * 1024 * 1024;
    MCNetMessageAssembler assembler;
    std::vector<unsigned char> buffer;
    std::vector<unsigned char> block(4 * kReceiveBlock);
    auto failWith = [this](const char* line)
    {
        AppendLogMessage(line);
        SetServiceResult("Failed");
        return false;
    };
    while (true)
    {
        size_t pos = 0;
        // Works through the whole PDUs already buffered before reading again, since one read may
        // bring several. On the first pass the buffer is empty and control goes straight to
        // ReceiveMore.
        while (buffer.size() - pos >= 6)
        {
            ByteReader r(buffer.data() + pos, buffer.size() - pos, ByteOrder::Big);
            uint8_t type = 0;
            uint32_t length = 0;
            r.ReadU8(type);
            r.Skip(1);
            r.ReadU32(length);
            if (type == 0x07) return ReportAbort(abort);
            if (type != 0x04)
                return failWith("    - P-DATA-TF was expected, unknown response was received\r\n\r\n");
            // Checked before waiting for the body; otherwise a bogus length near 4 GB would make
            // the buffer grow until memory ran out.
            if (length > kLargestPDU) return failWith("    - The PDU length is out of range\r\n\r\n");
            // The body is not all here yet. With 50 bytes left and a length of 100, 44 is less
            // than 100, so pos stays on the head and the PDU is read again after the next receive.
            if (buffer.size() - pos - 6 < length) break;
            // The span looks into buffer itself. That holds because buffer is not changed until
            // the erase after this loop, once the handlers have returned.
            MCNetMessageAssembler::Status status =
                assembler.AddPData(std::span<const uint8_t>(buffer.data() + pos + 6, length));
            pos += 6 + (size_t)length;
            // One PDU can complete more than one message. Next is asked until it no longer reports
            // Complete, so a message already received is not left waiting for further data.
            while (status == MCNetMessageAssembler::Status::Complete)
            {
                const Handled handled = handle(assembler);
                if (handled == Handled::Done) return true;
                if (handled == Handled::Failed) return false;
                status = assembler.Next();
            }
            if (status == MCNetMessageAssembler::Status::Invalid)
                return failWith("    - The received data could not be decoded\r\n\r\n");
        }
        // Drops the consumed PDUs in one go and moves an unfinished one to the front, where the
        // next read continues it.
        buffer.erase(buffer.begin(), buffer.begin() + (std::ptrdiff_t)pos);
        if (IsInterrupted())
        {
            SetServiceResult("Failed");
            return false;
        }
        if (!ReceiveMore(buffer, block, dumpLabel)) return false;
    }
}

// Appends one read to buffer and leaves the earlier bytes in place. On true the buffer is not
// empty, which ReceiveLoop relies on; on false the cause has gone to the detail lines.
bool MCServiceCU::ReceiveMore(std::vector<unsigned char>& buffer, std::vector<unsigned char>& block,
                              const char* dumpLabel)
{
    const uint64_t start = GetTickCount();
    if (GetAction().IsEmpty()) SetAction("Waiting for data...");
    QuickAcknowledge();
    const int n = Receive(block.data(), (int)block.size(), 0);
    if (n <= 0)
    {
        // A peer that closed or failed answers at once; only a full wait is a time-out.
        if (GetTickCount() - start < (uint64_t)g_nTimeOut * 1000u)
        {
            SetFailure("the peer closed the connection");
            AppendLogMessage("No data received");
            AddDetailLine("No data received");
            SetServiceResult("Failed");
        }
        else
        {
            CStringA why;
            why.Format("no answer within the service time-out (%d s)", (int)g_nTimeOut);
            SetFailure(why);
            AppendLogMessage("# Service time-out\r\n\r\n");
            AddDetailLine("# Service time-out\r\n\r\n");
            SetServiceResult("Failed (time out)");
        }
        SetAction("");
        if (IsDebugMode()) WriteCompleteDumpFile(dumpLabel, buffer.data(), (int)buffer.size());
        return false;
    }
    // The buffer grows with what the peer sends, so running out of memory is treated as a failed
    // receive instead of an exception leaving the service.
    try
    {
        buffer.insert(buffer.end(), block.begin(), block.begin() + n);
    }
    catch (const std::bad_alloc&)
    {
        AddDetailLine("Memory allocation error");
        return false;
    }
    // The dump holds everything gathered in the buffer so far, not just the newest block.
    if (IsDebugMode()) WriteCompleteDumpFile(dumpLabel, buffer.data(), (int)buffer.size());
    return true;
}

// Returns false in every case, so that both receive loops can report an abort and leave in one
// statement.
bool MCServiceCU::ReportAbort(const AbortText& abort)
{
    SetFailure("the peer aborted the association");
    AppendLogMessage(CStringA("\r\n") + kRule42 + abort.line + kRule42 + "\r\n");
    AddDetailLine(abort.detail);
    SetServiceResult("Failed");
    return false;
}

bool MCServiceCU::GetAAssociateAC()
{
    MCNetAAssociate parser;
    CStringA peer = GetPeerAETitle();
    const bool ok = ReceiveLoop(
        "AAssociateAC", kAssociationAbort,
        [&](const std::vector<unsigned char>& buffer)
        {
            bool stop = IsInterrupted();
            std::vector<MCPresentationContext> accepted;
            // The parser takes a non-const pointer, hence the cast. It starts again from the first
            // byte whenever more data arrives.
            if (parser.GetAAssociateACMessage(const_cast<unsigned char*>(buffer.data()), buffer.size(), stop,
                                              accepted))
            {
                CStringA text, line;
                line.Format("    - A-ASSOCIATE-AC was received from AE Title \"%s\"\r\n", (const char*)peer);
                text += line;
                for (const MCPresentationContext& c : accepted)
                {
                    line.Format("    - Presentation Context %d\r\n", c.m_nID);
                    text += line;
                    for (size_t i = 0; i < c.m_vTransferSyntaxes.size(); ++i)
                    {
                        line.Format("        - Accepted transfer syntax %d: %s\r\n", (int)i + 1,
                                    (const char*)c.m_vTransferSyntaxes[i]);
                        text += line;
                    }
                }
                // The accepted contexts and the peer's PDU limit are stored before success is
                // returned, so they are in place for the first request.
                AcceptedContexts() = accepted;
                SetMaximumPDULength(parser.GetMaximumLength());
                text += "\r\n";
                AppendLogMessage(text);
                return Parsed::Complete;
            }
            if (parser.IsRejected())
            {
                // Result, source and reason are bytes 7 to 9 of a ten-byte PDU. The parser can
                // recognise a rejection before they have all arrived, so a shorter buffer waits
                // for more.
                if (buffer.size() < 10) return Parsed::Partial;
                const CStringA why = RejectionText(buffer[7], buffer[8], buffer[9]);
                SetFailure("the peer rejected the association: " + why);
                AppendLogMessage("    - Association is rejected by the server\r\n\r\n    - The reason given: " + why +
                                 "\r\n\r\n");
                return Parsed::Failed;
            }
            if (parser.IsPartialData())
            {
                if (IsInterrupted()) return Parsed::Failed;
                return Parsed::Partial;
            }
            // What remains is neither accepted, rejected nor incomplete. The parser's answer only
            // chooses the wording; both cases fail.
            if (parser.IsAssociateMsg())
                AppendLogMessage("    - I cannot associate (unknown error)\r\n\r\n");
            else
                AppendLogMessage("    - A-ASSOCIATE-AC was expected, unknown response was received\r\n\r\n");
            return Parsed::Failed;
        });
    return ok;
}

bool MCServiceCU::SendAReleaseRQ()
{
    if (GetSocket() == -1) return false;
    CStringA line;
    line.Format("# Sending A-RELEASE-RQ to AE Title \"%s\"...\r\n", (const char*)GetPeerAETitle());
    AppendLogMessage(line);
    // The request has no variable part, so it is written out: a six-byte head whose length of 4
    // covers the four zero bytes after it.
    const unsigned char rq[10] = {0x05, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
    const bool sent = Send(rq, sizeof rq, 0) == (int)sizeof rq;
    AppendLogMessage(sent ? "    - A-RELEASE-RQ was sent\r\n\r\n# Waiting for A-RELEASE-AC...\r\n"
                          : "    - A-RELEASE-RQ was NOT sent\r\n\r\n");
    return sent;
}

bool MCServiceCU::GetAReleaseAC()
{
    if (IsInterrupted()) return false;
    const CStringA peer = GetPeerAETitle();
    return ReceiveLoop("AReleaseAC", kEchoAbort,
                       [&](const std::vector<unsigned char>& buffer)
                       {
                           uint8_t type = 0;
                           size_t total = 0;
                           const bool head = PeekPDU(buffer, type, total);
                           // Only type 0x06 may wait for the rest of its ten bytes. Any other type
                           // fails on its first byte, except an abort, which ReceiveLoop has
                           // already taken.
                           if (buffer[0] == 0x06)
                           {
                               if (!head || buffer.size() < 10) return Parsed::Partial;
                               CStringA line;
                               line.Format("    - A-RELEASE-AC was received from AE Title \"%s\"\r\n\r\n",
                                           (const char*)peer);
                               AppendLogMessage(line);
                               return Parsed::Complete;
                           }
                           AppendLogMessage(
                               "    - A-RELEASE-AC was expected, unknown response was received\r\n\r\n");
                           return Parsed::Failed;
                       });
}

// Adds the step that failed to the detail lines. The cause itself was given to SetFailure further
// down and is not changed here.
bool MCServiceCU::FailStep(const char* detail)
{
    AddDetailLine(detail);
    SetServiceResult("Failed");
    return false;
}

// The order is fixed: the reply can only be awaited once the request has gone. A failure leaves
// the socket open here; the destructor closes it at the latest.
bool MCServiceCU::OpenAssociation(CStringA service, std::vector<MCPresentationContext> contexts)
{
    AddDetailLine("Sending A-ASSOCIATE-RQ");
    if (!RequestAAssociate(service, std::move(contexts))) return FailStep("A-ASSOCIATE-RQ was NOT sent");
    AddDetailLine("A-ASSOCIATE-RQ was sent");
    AddDetailLine("Receiving A-ASSOCIATE-AC");
    if (!GetAAssociateAC()) return FailStep("A-ASSOCIATE-AC was NOT received");
    AddDetailLine("A-ASSOCIATE-AC was received");
    return true;
}

// Turns a retrieve response into the next move for ReceiveMessages. 0xFF00 and 0xFF01 are pending
// and give More, 0xA702 gives Failed, and the rest, such as 0x0000 or 0xB000, give Done. Done
// therefore does not mean full success: the caller has to look at finalStatus, which pending
// responses leave unchanged.
MCServiceCU::Handled MCServiceCU::RetrieveStatus(const char* service, unsigned short status,
                                                 unsigned int completed, unsigned int remaining,
                                                 unsigned short& finalStatus)
{
    CStringA line;
    if (IsFailureStatus(status))
    {
        finalStatus = status;
        line.Format("    - %s request failed (status %04XH)\r\n\r\n", service, status);
        AppendLogMessage(line);
        AddDetailLine("The files were not received correctly");
        SetServiceResult("Failed");
        return Handled::Failed;
    }
    if (status == 0xFF00 || status == 0xFF01)
    {
        line.Format("%d completed file(s)", (int)completed);
        AddDetailLine(line);
        line.Format("%d remaining File(s)", (int)remaining);
        AddDetailLine(line);
        line.Format("#  %d completed file(s)\r\n\r\n", (int)completed);
        AppendLogMessage(line);
        return Handled::More;
    }
    finalStatus = status;
    return Handled::Done;
}

// The result is set last, after the release. If the release fails, the service counts as failed
// even when its own work went well, and RequestARelease has already dropped the socket.
bool MCServiceCU::EndService(CStringA service, bool ok)
{
    if (!RequestARelease(service))
    {
        SetServiceResult("Failed");
        return false;
    }
    Close();
    SetServiceResult(ok ? "Succeeded" : "Failed");
    return ok;
}

// Adds a framed account of a failed retrieve, then releases the association as after a good one.
// Zero values are left out: 2 failed operations, 0 write failures and status 0xB000 give two
// lines.
bool MCServiceCU::EndRetrieve(CStringA service, bool ok, unsigned int failed, unsigned int writeFailures,
                              unsigned short finalStatus)
{
    if (!ok)
    {
        CStringA text = CStringA("\r\n") + kRule42 + "### Files were NOT received\r\n", line;
        if (failed != 0)
        {
            line.Format("    - Failed operations: %u\r\n", failed);
            text += line;
        }
        if (writeFailures != 0)
        {
            line.Format("    - Files not written: %u\r\n", writeFailures);
            text += line;
        }
        if (finalStatus != 0x0000)
        {
            line.Format("    - Final status: %04XH\r\n", finalStatus);
            text += line;
        }
        AppendLogMessage(text + kRule42 + "\r\n");
    }
    return EndService(service, ok);
}

bool MCServiceCU::RequestARelease(CStringA service)
{
    AddDetailLine("Sending A-RELEASE-RQ");
    if (!SendAReleaseRQ())
    {
        AddDetailLine("A-RELEASE-RQ was NOT sent");
        // Without a confirmed release the connection is dropped. ReleaseSocket below is reached
        // only after the peer's A-RELEASE-AC has arrived.
        DropSocket();
        return false;
    }
    AddDetailLine("A-RELEASE-RQ was sent");
    AddDetailLine("Receiving A-RELEASE-RSP");
    if (!GetAReleaseAC())
    {
        AddDetailLine("A-RELEASE-RSP was NOT received");
        DropSocket();
        return false;
    }
    AddDetailLine("A-RELEASE-RSP was received");
    ReleaseSocket();
    return true;
}
