/*
 * Retrieves objects with C-MOVE: it opens an association, sends one request and reads responses
 * until a final status comes. The objects themselves arrive elsewhere, at a provider object, which
 * the pool ties to this user through LinkMove. At the end the peer's status and counts are weighed
 * together with the provider's count of objects it could not file. The pointer to the provider is
 * the state shared with it, so it is set and read only under m_linkMutex. The static RequestCMove
 * wraps connecting, retrieving and leaving the pool for a queued job.
 */
#include "MCMoveSCU.h"

#include "DicomNetLib.h"
#include "MCNetCMoveSCU.h"
#include "MCNetJob.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"

#include <memory>

namespace
{
// The pool's link between a provider whose C-STOREs carry a Move Originator Message ID and the
// C-MOVE user with that message ID; runs under the pool's service lock.
bool LinkMove(MCService* candidate, MCService* provider, bool link)
{
    // The pool passes plain MCService pointers, so a pair of any other types is refused with false
    // and nothing is changed.
    auto* move = dynamic_cast<MCMoveSCU*>(candidate);
    auto* cp = dynamic_cast<MCServiceCP*>(provider);
    if (!move || !cp) return false;
    move->SetServiceCP(link ? cp : nullptr);
    // What the provider receives for this node's own retrieve is opened by the application.
    if (link) cp->SetIsFromCMove(true);
    return true;
}
} // namespace

MCMoveSCU::MCMoveSCU(CStringA peerAETitle, bool tls) : MCServiceCU(peerAETitle, tls)
{
    SetServiceName("C-MOVE");
    // Every instance hands over the same stateless function, so it does not matter which one is
    // constructed first.
    MCServicePool::SetMoveLinker(&LinkMove);
    MCServicePool::UpdateActiveNetJobsLog(this);
}

MCMoveSCU::~MCMoveSCU()
{
    // Out of the pool before its members go, so that no provider links itself to a user that is
    // being destroyed; the link goes too.
    MCServicePool::RemoveService(this);
    SetServiceCP(nullptr);
}

void MCMoveSCU::SetServiceCP(MCServiceCP* provider)
{
    // The same mutex covers the read of the failure counter, so a provider that unlinks itself
    // waits here until a running read has ended.
    std::lock_guard lock(m_linkMutex);
    m_pServiceCP = provider;
}

unsigned int MCMoveSCU::ProviderWriteFailures(bool& linked)
{
    // Read under the link's lock: the provider unlinks itself before it is destroyed.
    std::lock_guard lock(m_linkMutex);
    // Both "no provider" and "a provider without failures" return 0; this flag is what tells them
    // apart.
    linked = m_pServiceCP != nullptr;
    return m_pServiceCP ? m_pServiceCP->GetFailedFilesWritten() : 0;
}

MCPresentationContext MCMoveSCU::MoveContext()
{
    MCPresentationContext c;
    // DICOM requires odd presentation context IDs, and 1 is the lowest.
    c.m_nID = 1;
    c.m_strAbstractSyntax = "1.2.840.10008.5.1.4.1.2.2.2";
    c.m_vTransferSyntaxes = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"};
    return c;
}

bool MCMoveSCU::RequestCMove(std::vector<MCPresentationContext> contexts, MCNetFieldArray identifier)
{
    // An object may retrieve more than once, so nothing of an earlier run may stay. 0xFFFF means
    // that no final status has come yet and can never pass the test for 0x0000 below.
    m_nRemaining = m_nCompleted = m_nResponseCount = m_nFailed = m_nWarning = 0;
    m_nFinalStatus = 0xFFFF;
    SetServiceResult("");
    if (!OpenAssociation("C-MOVE", std::move(contexts))) return false;
    AddDetailLine("Sending C-MOVE-RQ");
    const auto& accepted = GetAcceptedContexts();
    // The empty check comes first because front() on an empty list is undefined.
    if (accepted.empty() || !SendCMoveRequest(std::move(identifier), accepted.front()))
        return FailStep("C-MOVE-RQ was NOT sent");
    AddDetailLine("C-MOVE-RQ was sent");
    // A true return is not yet success: the status, the failed count and the provider's failures
    // are still weighed below.
    if (!GetCMoveResponse()) return FailStep("C-MOVE-RSP was NOT received");

    bool linked = false;
    const unsigned int writeFailures = ProviderWriteFailures(linked);
    // Success needs the peer's word that every sub-operation succeeded, and every object that
    // reached this node filed.
    bool ok = m_nFinalStatus == 0x0000 && m_nFailed == 0 && m_nResponseCount > 0 && writeFailures == 0;
    // For example, a final 0x0000 with no failed sub-operation but 2 objects the provider could
    // not file gives ok = false. Both counts are passed on separately.
    return EndRetrieve("C-MOVE", ok, m_nFailed, writeFailures, m_nFinalStatus);
}

bool MCMoveSCU::SendCMoveRequest(MCNetFieldArray identifier, MCPresentationContext context)
{
    if (GetSocket() == -1) return false;
    CStringA line;
    line.Format("# Sending C-MOVE-RQ to AE Title \"%s\"...\r\n", (const char*)GetPeerAETitle());
    AppendLogMessage(line);
    // The identifier has to be encoded in the syntax the peer accepted; Explicit VR Little Endian
    // is the fallback when the context lists none.
    const CStringA syntax = context.m_vTransferSyntaxes.empty() ? CStringA("1.2.840.10008.1.2.1")
                                                                : context.m_vTransferSyntaxes.front();
    const unsigned char code = MCNetFieldArray::TransferSyntaxCode(syntax);
    MCNetCMoveSCU builder(GetMaximumPDULength());
    MCNetFieldArray command;
    // This node's own AE title goes into the request, as the objects are to come here. The
    // unique_ptr owns the built message, so each return frees it.
    std::unique_ptr<MCNetData> rq(
        builder.CreateCMoveRQ(code, DNL_GetAETitle(), identifier, GetMessageID(), command));
    if (!rq || rq->GetDataSize() == 0) return false;
    CStringA text;
    if (!SendRequestPDU(*rq, command, "   - C-MOVE-RQ was NOT sent\r\n\r\n", "    - C-MOVE-RQ was sent\r\n", text))
        return false;
    MCNetFieldArray sent;
    // Built for the log alone; the request has already gone out at this point.
    MCNetCMoveSCU::BuildRetrieveIdentifier(identifier, sent);
    if (sent.GetFieldCount()) text += sent.ToString() + "\r\n";
    text += "# Waiting for C-MOVE-RSP...\r\n";
    AppendLogMessage(text);
    MCServicePool::UpdateServiceData(this);
    return true;
}

bool MCMoveSCU::GetCMoveResponse()
{
    static const AbortText kMoveAbort = {"### C-MOVE request was aborted by the server\r\n",
                                         "C-MOVE request was aborted by the server"};
    AddDetailLine("Receiving C-MOVE-RSP");
    const CStringA peer = GetPeerAETitle();
    return ReceiveMessages(
        "CMoveResponse", kMoveAbort,
        [&](MCNetMessageAssembler& message)
        {
            MCNetFieldArray& command = message.GetCommand();
            AddDetailLine("C-MOVE-RSP was received");
            CStringA text;
            text.Format("    - C-MOVE-RSP was received from AE Title \"%s\"\r\n", (const char*)peer);
            text += command.ToString() + "\r\n";
            AppendLogMessage(text);
            unsigned short field = 0, status = 0xFFFF, value = 0;
            // 0x8021 is the C-MOVE command 0x0021 with the response bit 0x8000. A response without
            // a status is refused as well, since it could not be told whether more will follow.
            if (!command.GetUS(0x0000, 0x0100, field) || field != 0x8021 ||
                !command.GetUS(0x0000, 0x0900, status))
            {
                AppendLogMessage("    - C-MOVE-RSP was expected, unknown response was received\r\n\r\n");
                SetServiceResult("Failed");
                return Handled::Failed;
            }
            // An absent count keeps its earlier value. If a response reported 1 failed and the
            // final one leaves the element out, m_nFailed stays 1 and the retrieve is not a
            // success.
            if (command.GetUS(0x0000, 0x1020, value)) m_nRemaining = value;
            if (command.GetUS(0x0000, 0x1021, value)) m_nCompleted = value;
            if (command.GetUS(0x0000, 0x1022, value)) m_nFailed = value;
            if (command.GetUS(0x0000, 0x1023, value)) m_nWarning = value;
            ++m_nResponseCount;
            const Handled handled =
                RetrieveStatus("C-MOVE", status, m_nCompleted, m_nRemaining, m_nFinalStatus);
            if (handled != Handled::Done) return handled;
            bool linked = false;
            // The call fills linked, so linked has to stay behind it in this condition.
            if (status == 0x0000 && m_nFailed == 0 && ProviderWriteFailures(linked) == 0 &&
                m_nResponseCount == 1 && linked)
            {
                AddDetailLine("All files were received");
                AppendLogMessage("#  All files were received\r\n\r\n");
            }
            MCServicePool::UpdateServiceData(this);
            return Handled::Done;
        });
}

bool MCMoveSCU::RequestCMove(MCNetJob& job)
{
    MCMoveSCU move(job.m_strPeerAETitle, job.m_bTLS);
    bool ok = false;
    if (move.Connect(job.m_strHost, job.m_nPort))
    {
        move.SetConnectionStatus("Connected");
        MCServicePool::UpdateServiceData(&move);
        // A job without contexts of its own proposes the Study Root move context.
        ok = move.RequestCMove(job.m_vContexts.empty() ? std::vector<MCPresentationContext>{MoveContext()}
                                                       : job.m_vContexts,
                               job.m_Query);
    }
    // Reached after a failed connect too, so that such a job is also published and taken out of
    // the pool.
    MCServicePool::UpdateServiceData(&move);
    MCServicePool::RemoveService(&move);
    return ok;
}
