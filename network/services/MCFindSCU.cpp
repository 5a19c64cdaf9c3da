/*
 * Runs a DICOM query on its own association and gathers the matches the peer sends back. The
 * static entry points connect a service and hand over to the member RequestCFind, which opens the
 * association, sends the request and reads until the final response. A cancellable query takes the
 * same path on a second thread. The two threads share one CFINDARG on the starter's stack, whose
 * atomic fields carry the service id, socket, result and done flag.
 */
#include "MCFindSCU.h"

#include "DicomNetLib.h"
#include "MCNetCFindSCU.h"
#include "MCServicePool.h"

#include <memory>

namespace
{
const char* const kRule42 = "==========================================\r\n";
} // namespace

MCFindSCU::MCFindSCU(CStringA peerAETitle, bool tls) : MCServiceCU(peerAETitle, tls)
{
    // Set before the pool's log is updated, so the service already has its name when it is handed
    // over.
    SetServiceName("C-FIND");
    MCServicePool::UpdateActiveNetJobsLog(this);
}

MCFindSCU::~MCFindSCU() = default;

MCPresentationContext MCFindSCU::QueryContext(const CStringA& level)
{
    MCPresentationContext c;
    c.m_nID = 1;
    c.m_strAbstractSyntax = MCNetCFindSCU::FindSOPClass(level);
    c.m_vTransferSyntaxes = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"};
    return c;
}

bool MCFindSCU::RequestCFind(MCNetFieldArray identifier, CStringA level,
                             std::vector<MCPresentationContext> contexts,
                             std::vector<MCNetFieldArray>& results)
{
    SetServiceResult("");
    if (!OpenAssociation("C-FIND", std::move(contexts))) return false;
    AddDetailLine("Sending C-FIND-RQ");
    if (!SendCFindRequest(level, std::move(identifier))) return FailStep("C-FIND-RQ was NOT sent");
    AddDetailLine("C-FIND-RQ was sent");
    AddDetailLine("Receiving C-FIND-RSP");
    const bool answered = GetCFindResponse(results);
    AddDetailLine(answered ? "C-FIND-RSP was received" : "C-FIND-RSP was NOT received");
    // EndService runs after a failed answer too; it gets the outcome and supplies the return
    // value.
    return EndService("C-FIND", answered);
}

bool MCFindSCU::SendCFindRequest(CStringA level, MCNetFieldArray identifier)
{
    const auto& accepted = GetAcceptedContexts();
    // The request goes out on the first accepted context, so a caller that proposes several cannot
    // choose among them here.
    if (GetSocket() == -1 || accepted.empty()) return false;
    CStringA line;
    line.Format("# Sending C-Find-RQ to AE Title \"%s\"...\r\n", (const char*)GetPeerAETitle());
    AppendLogMessage(line);
    MCNetCFindSCU builder(GetMaximumPDULength());
    MCNetFieldArray command, data;
    std::unique_ptr<MCNetData> rq(
        builder.CreateCFindRQ(std::move(identifier), level, accepted.front(), GetMessageID(), command, data));
    if (!rq || rq->GetDataSize() == 0) return false;
    const int size = (int)rq->GetDataSize();
    // A short send counts as a failure, since the peer cannot use part of a request.
    const bool sent = Send(rq->GetData(), size, 0) == size;
    CStringA text = sent ? "    - C-FIND-RQ was sent\r\n" : "    - C-FIND-RQ was NOT sent\r\n\r\n";
    if (command.GetFieldCount()) text += command.ToString() + "\r\n";
    if (data.GetFieldCount()) text += data.ToString() + "\r\n";
    if (sent) text += "# Waiting for C-FIND-RSP...\r\n";
    AppendLogMessage(text);
    return sent;
}

bool MCFindSCU::GetCFindResponse(std::vector<MCNetFieldArray>& results)
{
    static const AbortText kFindAbort = {"### C-FIND request was aborted by the server\r\n",
                                         "C-FIND request was aborted by the server"};
    MCNetCFindSCU parser(GetMaximumPDULength());
    unsigned char code = 1;
    const auto& accepted = GetAcceptedContexts();
    if (!accepted.empty() && !accepted.front().m_vTransferSyntaxes.empty())
        code = MCNetFieldArray::TransferSyntaxCode(accepted.front().m_vTransferSyntaxes.front());
    std::vector<MCNetFieldArray> responses;
    unsigned short status = 0xFFFF;
    // Reset before receiving, so that GetFinalStatus does not report an earlier query's status
    // when the loop below fails.
    m_nFinalStatus = 0xFFFF;
    const bool complete =
        ReceiveLoop("CFindResponse", kFindAbort,
                    [&](const std::vector<unsigned char>& buffer)
                    {
                        bool stop = IsInterrupted();
                        // Each pass starts with an empty list, so the log shows only what the last
                        // pass found.
                        responses.clear();
                        if (parser.GetCFindRQResponse(const_cast<unsigned char*>(buffer.data()),
                                                      (unsigned long)buffer.size(), stop, code, responses,
                                                      results, status))
                            return Parsed::Complete;
                        // An unfinished message and a pending status both mean that more is to
                        // come; an interruption turns either into a failure.
                        if ((parser.IsPartialData() || parser.IsPending()) && !IsInterrupted())
                            return Parsed::Partial;
                        return Parsed::Failed;
                    });
    if (!complete) return false;
    m_nFinalStatus = status;
    CStringA text, line;
    line.Format("    - C-FIND-RSP was received from AE Title \"%s\"\r\n", (const char*)GetPeerAETitle());
    text += line;
    size_t next = 0;
    for (MCNetFieldArray& response : responses)
    {
        text += response.ToString();
        // 0x0101 in (0000,0800) means that no data set follows, and a response without the field
        // is treated the same. With two matches and a bare final response, the first two take
        // results[0] and results[1] and the last prints its command alone.
        unsigned short type = 0x0101;
        response.GetUS(0x0000, 0x0800, type);
        if (type != 0x0101 && next < results.size()) text += results[next++].ToString();
        text += "\r\n";
    }
    text += "\r\n";
    AppendLogMessage(text);
    // A query the peer could not carry out has no trustworthy matches, however many came.
    if (status != 0x0000)
    {
        line.Format("    - Final status: %04XH\r\n", status);
        AppendLogMessage(CStringA("\r\n") + kRule42 + "### C-FIND request failed\r\n" + line + kRule42 +
                         "\r\n");
        AddDetailLine("C-FIND request failed");
        return false;
    }
    return true;
}

bool MCFindSCU::RequestCFind(CStringA peerAETitle, CStringA host, unsigned int port, bool tls, CStringA level,
                             MCNetFieldArray identifier, std::vector<MCNetFieldArray>& results)
{
    MCFindSCU find(peerAETitle, tls);
    if (!find.Connect(host, port, (unsigned int)g_nTimeOut)) return false;
    const bool ok = find.RequestCFind(std::move(identifier), level, {QueryContext(level)}, results);
    find.Close();
    return ok;
}

void* MCFindSCU::CFindThread(void* record)
{
    auto* arg = static_cast<CFINDARG*>(record);
    bool result = false;
    {
        // The inner block destroys the service before the result and done are stored, so no
        // destructor is still running when the starter is released.
        MCFindSCU find(arg->m_strPeerAETitle, arg->m_bTLS);
        if (find.Connect(arg->m_strHost, arg->m_nPort, 3))
        {
            // The id must be stored before the socket: the canceller waits for a socket other than
            // -1 and then reads the id. In the other order it could ask the pool to stop service
            // 0.
            arg->m_nServiceID = find.GetServiceID();
            arg->m_nSocket = find.GetSocket();
            std::vector<MCNetFieldArray> scratch;
            result = find.RequestCFind(arg->m_Identifier, arg->m_strLevel, {QueryContext(arg->m_strLevel)},
                                       arg->m_pResults ? *arg->m_pResults : scratch);
        }
        find.Close();
    }
    arg->m_bResult = result;
    // The record may go away as soon as done is set: nothing touches it after this.
    arg->m_bDone = true;
    return nullptr;
}

bool MCFindSCU::RequestCFindCancel(bool* cancel, CStringA peerAETitle, CStringA host, unsigned int port,
                                   bool tls, CStringA level, MCNetFieldArray identifier,
                                   std::vector<MCNetFieldArray>& results)
{
    // The thread works on this local record through a pointer, so the function must not return
    // before the thread has finished with it.
    CFINDARG arg;
    arg.m_strPeerAETitle = peerAETitle;
    arg.m_strHost = host;
    arg.m_nPort = port;
    arg.m_bTLS = tls;
    arg.m_strLevel = level;
    arg.m_Identifier = std::move(identifier);
    arg.m_pResults = &results;
    arg.m_hThread = CreateThread(nullptr, 0, &MCFindSCU::CFindThread, &arg, 0, nullptr);
    if (!arg.m_hThread) return false;
    bool stopped = false;
    while (!arg.m_bDone)
    {
        Sleep(10);
        // A cancel set while the query is still connecting takes effect on the first poll after
        // the socket appears. The stopped flag keeps later polls from killing again.
        if (!stopped && cancel && __atomic_load_n(cancel, __ATOMIC_RELAXED) && arg.m_nSocket.load() != -1)
        {
            // Stops the query's own service if it still runs; a service that has ended is no
            // longer in the pool and nothing is touched.
            MCServicePool::KillService(arg.m_nServiceID.load());
            stopped = true;
        }
    }
    // Done is set shortly before the thread returns; this waits for the thread itself.
    WaitForThread(arg.m_hThread);
    return arg.m_bResult;
}
