// The retrieve side of the provider: the objects a C-GET (or C-MOVE) names are looked up in the
// study database and sent as C-STORE sub-operations, with pending responses and a final response
// whose counts and status say what really came of each object.
#include "CDicomHeader.h"
#include "DicomNetLib.h"
#include "MCNetCGetSCP.h"
#include "MCNetCMoveSCP.h"
#include "MCNetCStoreSCU.h"
#include "MCNetAAssociate.h"
#include "MCRetrieveProgress.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "MCStoreObject.h"
#include "MCStoreSCU.h"
#include "NSSQLServer.h"
#include "QueryKeys.h"
#include "TransferSyntaxUIDs.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace
{
const char* const kRule42 = "==========================================\r\n";

// A text value of a command field, without its padding; "?" when absent.
CStringA TextOf(const MCNetFieldArray& command, unsigned short element)
{
    // Group 0000 is the DICOM command group, so only the command set is searched, never the data
    // set.
    const MCNetField* f = command.GetField((unsigned short)0x0000, element);
    // An absent field and one without data give the same "?", so the transcript line always has
    // something to print.
    if (!f || !f->GetData()) return "?";
    CStringA text((const char*)f->GetData(), (int)f->GetDataSize());
    // DICOM pads a UID of odd length with a NUL. The explicit length above keeps that byte in the
    // string, so it is cut here: the 8 bytes "1.2.840\0" become the 7 characters "1.2.840". Trim
    // then takes the spaces that pad other text values.
    while (!text.IsEmpty() && text.GetAt(text.GetLength() - 1) == '\0')
        text = text.Left(text.GetLength() - 1);
    text.Trim();
    return text;
}

// The accepted contexts of the SOP class, best first: one already in the object's own syntax
// needs no conversion.
std::vector<const MCPresentationContext*> ContextsFor(const std::vector<MCPresentationContext>& contexts,
                                                      const CStringA& sopClass)
{
    // The pointers refer to elements of the caller's vector, so they hold only while it is neither
    // changed nor destroyed. They keep the vector's order; the ranking by cost is done in
    // ChooseContext.
    std::vector<const MCPresentationContext*> found;
    // The test for a transfer syntax matters as much as the acceptance: ChooseContext and
    // RequestCStore read the first one without checking again.
    for (const MCPresentationContext& c : contexts)
        if (c.m_nResult == MCNetAAssociate::kAcceptance && !c.m_vTransferSyntaxes.empty() &&
            c.m_strAbstractSyntax == sopClass)
            found.push_back(&c);
    return found;
}

// The accepted context that keeps the object best: its own syntax, then a lossless one we can
// write, and a lossy one only when the requester took nothing else.
const MCPresentationContext* ChooseContext(const std::vector<const MCPresentationContext*>& candidates,
                                           const CStringA& ownSyntax)
{
    // Stays null for an empty candidate list, so the caller must rule that out before it uses the
    // result.
    const MCPresentationContext* best = nullptr;
    int bestCost = 0;
    for (const MCPresentationContext* c : candidates)
    {
        const int cost = MCStoreObject::SyntaxCost(c->m_vTransferSyntaxes.front(), ownSyntax);
        // The strict comparison lets the earlier candidate win a tie: costs of 2, 1 and 1 choose
        // the second.
        if (!best || cost < bestCost) best = c, bestCost = cost;
    }
    return best;
}

// The contexts a move proposes to its destination: those of any send of the objects (a context per
// stored coding, the uncompressed fallback, JPEG Baseline last for ultrasound), as many as one
// association carries.
std::vector<MCPresentationContext> MoveContexts(const std::vector<CCStoreData>& objects)
{
    // One pair of SOP class and stored syntax per object, duplicates included. The syntax must
    // already be the real one of the file, which is why SendCMoveRSP reads the headers first.
    std::vector<std::pair<CStringA, CStringA>> kinds;
    for (const CCStoreData& object : objects)
        kinds.emplace_back(object.m_strSOPClassUID, object.m_strTransferSyntax);
    std::vector<MCPresentationContext> contexts;
    MCStoreSCU::AddContexts(contexts, kinds, false);
    const auto associations = MCStoreSCU::AssociationsOf(contexts);
    // Only the first group is used, because a move opens a single association. What its contexts
    // do not cover is not proposed elsewhere.
    return associations.empty() ? contexts : associations.front();
}
} // namespace

// Takes over the data set: it is deleted and the caller's pointer set to null on every path. Each
// refusal sends its own final response, and otherwise RequestCStore sends it, so a request gets
// exactly one final response as long as the connection stands.
bool MCServiceCP::SendCGetRSP(MCNetFieldArray request, std::vector<MCPresentationContext>& contexts,
                              MCNetData*& data)
{
    MCNetFieldArray identifier;
    // A missing data set counts as unreadable, like one that fails to decode. The transfer syntax
    // of the request must still be the selected one here, since DataSetCode() decides how the
    // bytes are read.
    const bool decoded =
        data && identifier.FillFromBuffer(DataSetCode(), data->GetData(), data->GetDataSize());
    delete data;
    data = nullptr;
    if (!decoded)
    {
        // A request that cannot be read is still answered.
        AppendLogMessage("    - The C-GET identifier could not be read\r\n");
        // A progress over zero objects makes all the sub-operation counts of the response zero.
        MCRetrieveProgress none(0);
        return SendRetrieveRSP(false, request, m_nContextID, MCRetrieveProgress::kUnableToProcess, none,
                               true);
    }
    ListFields(identifier);
    // Group lengths describe the encoding and are no keys to match, so they go before the
    // identifier is used. The transcript above still lists them as received.
    identifier.RemoveGroupLength();
    // The optional keeps two answers apart: no value means carry on, while a contained false means
    // the refusal was tried but could not be sent, and must be returned as well.
    if (const std::optional<bool> sent = RefuseUnusableIdentifier(false, identifier, request)) return *sent;
    std::vector<CCStoreData> objects;
    SearchDatabaseForFiles(identifier, objects, GetSocketHandle());
    // The connection can be gone once the search is over; then nobody is left to answer, and the
    // count of files stays untouched.
    if (GetSocket() == -1) return false;
    m_nFileCount += (unsigned int)objects.size();
    // An empty result needs no case of its own: the loop in RequestCStore does not run and only
    // the final response goes out. The false leaves the move originator's Message ID at 0 in every
    // sub-operation.
    return RequestCStore(request, objects, contexts, false);
}

std::optional<bool> MCServiceCP::RefuseUnusableIdentifier(bool move, const MCNetFieldArray& identifier,
                                                          MCNetFieldArray& request)
{
    // An empty reason means that the identifier can be used.
    const CStringA why = QueryKeys(identifier).Unusable(true);
    if (why.IsEmpty()) return std::nullopt;
    CStringA line;
    line.Format("    - The %s identifier cannot be used: %s\r\n", move ? "C-MOVE" : "C-GET", why.GetString());
    AppendLogMessage(line);
    // The association counts as failed even when the refusal itself is sent without trouble,
    // because the retrieve was not carried out.
    m_bResult = false;
    MCRetrieveProgress none(0);
    return SendRetrieveRSP(move, request, m_nContextID, MCRetrieveProgress::kIdentifierDoesNotMatch, none,
                           true);
}

// Two associations are in play: the refusals and early answers go back on this one, while the
// objects travel on a second one that MCStoreSCU opens to the destination. As with C-GET, the data
// set is deleted here and the caller's pointer cleared.
bool MCServiceCP::SendCMoveRSP(MCNetFieldArray request, MCNetData*& data)
{
    MCNetFieldArray identifier;
    const bool decoded =
        data && identifier.FillFromBuffer(DataSetCode(), data->GetData(), data->GetDataSize());
    delete data;
    data = nullptr;
    MCRetrieveProgress none(0);
    if (!decoded)
    {
        AppendLogMessage("    - The C-MOVE identifier could not be read\r\n");
        return SendRetrieveRSP(true, request, m_nContextID, MCRetrieveProgress::kUnableToProcess, none, true);
    }
    ListFields(identifier);
    identifier.RemoveGroupLength();
    if (const std::optional<bool> sent = RefuseUnusableIdentifier(true, identifier, request)) return *sent;

    // The objects go to the node the request names, as the node list knows it.
    CStringA destination;
    // Element (0000,0600) is the Move Destination. AE titles are padded with spaces, so the text
    // is trimmed before it is looked up as a node name.
    if (const MCNetField* f = request.GetField((unsigned short)0x0000, (unsigned short)0x0600);
        f && f->GetData())
        destination = CStringA((const char*)f->GetData(), (int)f->GetDataSize());
    destination.Trim();
    CStringA host;
    unsigned int port = 0;
    bool tls = false;
    // An empty destination skips the lookup and leaves host and port at their initial values, so
    // it ends in the same refusal as a name the node list does not give an address for.
    if (!destination.IsEmpty()) MCServicePool::GetNodeHostAndPort(destination, host, port, tls);
    if (host.IsEmpty() || port == 0)
    {
        CStringA line;
        line.Format("    - Connection error with %s, unknown destination\r\n", destination.GetString());
        AppendLogMessage(line);
        m_bResult = false;
        return SendRetrieveRSP(true, request, m_nContextID, MCRetrieveProgress::kUnknownDestination, none,
                               true);
    }

    std::vector<CCStoreData> objects;
    SearchDatabaseForFiles(identifier, objects, GetSocketHandle());
    if (GetSocket() == -1) return false;
    // Nothing matched: that is a success with zero counts, and no connection to the destination is
    // opened for it.
    if (objects.empty())
        return SendRetrieveRSP(true, request, m_nContextID, MCRetrieveProgress::kSuccess, none, true);
    m_nFileCount += (unsigned int)objects.size();

    // The proposed contexts depend on each object's stored coding, so it is taken from the file
    // itself. An object whose header cannot be read keeps the syntax the search gave it.
    for (CCStoreData& object : objects)
    {
        CDicomHeader header;
        if (header.ReadHeader(object.m_strFilePath, true))
            object.m_strTransferSyntax = header.GetTransferSyntax();
    }
    std::vector<MCPresentationContext> contexts = MoveContexts(objects);

    MCStoreSCU store(destination, tls);
    if (!store.Connect(host, port))
    {
        // An unreachable destination: every sub-operation failed, and the requester is told so.
        CStringA line;
        line.Format("    - Connection error with %s (%s:%u)\r\n", destination.GetString(), host.GetString(),
                    port);
        AppendLogMessage(line);
        // Every object is counted as failed, so with 3 matches the final response reports 3 failed
        // and 0 remaining, and the status is derived from those counts.
        MCRetrieveProgress progress((unsigned int)objects.size());
        for (const CCStoreData& object : objects)
            progress.AddFailed(object.m_strSOPInstanceUID);
        m_bResult = false;
        MCServicePool::UpdateServiceData(&store);
        return SendRetrieveRSP(true, request, m_nContextID, progress.GetFinalStatus(), progress, true);
    }
    store.RequestCStore(request, objects, contexts, this);
    MCServicePool::UpdateServiceData(&store);
    // Tells only whether the requester's connection still stands. Sub-operations that failed at
    // the destination do not by themselves make this false.
    return GetSocket() != -1;
}

// Builds, sends and lists one response for either kind of retrieve. The caller chooses status and
// context; the counts come from progress, which is not changed here.
bool MCServiceCP::SendRetrieveRSP(bool move, MCNetFieldArray& request, unsigned char contextID,
                                  unsigned short status, const MCRetrieveProgress& progress, bool final)
{
    const char* name = move ? "C-MOVE-RSP" : "C-GET-RSP";
    InsertLog(CStringA("Sending ") + name);
    MCNetFieldArray response;
    MCNetFieldArray identifier;
    // The closing identifier goes only with a final response that is not a plain success. In the
    // other cases the builders get an empty list.
    if (final && status != MCRetrieveProgress::kSuccess) identifier = progress.GetFinalIdentifier();
    // A final response leaves nothing remaining unless the retrieve was cancelled.
    const unsigned short remaining =
        final && status != MCRetrieveProgress::kCancelled ? 0 : progress.GetRemaining();
    std::unique_ptr<MCNetData> message;
    if (move)
    {
        MCNetCMoveSCP builder(GetMaximumPDULength());
        message.reset(builder.CreateCMoveRSP(request, contextID, status, remaining, progress.GetCompleted(),
                                             progress.GetFailed(), progress.GetWarning(), response,
                                             &identifier, DataSetCode()));
    }
    else
    {
        MCNetCGetSCP builder(GetMaximumPDULength());
        message.reset(builder.CreateCGetRSP(request, contextID, status, remaining, progress.GetCompleted(),
                                            progress.GetFailed(), progress.GetWarning(), response,
                                            &identifier, DataSetCode()));
    }
    CStringA line;
    if (!message)
    {
        InsertLog(CStringA(name) + " was NOT sent");
        line.Format("    - %s was NOT sent\r\n\r\n", name);
        AppendLogMessage(line);
        return false;
    }
    // A send that moved fewer bytes than the message holds counts as not sent.
    const bool sent = Send(message->GetData(), (int)message->GetDataSize(), 0) == (int)message->GetDataSize();
    InsertLog(CStringA(name) + (sent ? " was sent" : " was NOT sent"));
    line.Format("    - %s was %s\r\n%s\r\n", name, sent ? "sent" : "NOT sent",
                response.ToString().GetString());
    if (identifier.GetFieldCount() > 0) line += identifier.ToString() + "\r\n";
    AppendLogMessage(line + "\r\n");
    return sent;
}

// Works through the objects one at a time: choose a context, read and convert the file, send it,
// wait for its answer, count it, report progress. The contexts are taken by value, so the pointers
// ContextsFor returns stay valid for the whole run.
bool MCServiceCP::RequestCStore(MCNetFieldArray request, std::vector<CCStoreData>& objects,
                                std::vector<MCPresentationContext> contexts, bool withMoveOriginator)
{
    SetServiceResult("");
    // Answers to the sub-operations arrive on this association; the retrieve's own context and
    // syntax must outlive them.
    const unsigned char retrieveContext = m_nContextID;
    const CStringA retrieveSyntax = m_strTransferSyntax;
    const unsigned char retrieveCode = m_nTransferSyntax;
    const unsigned long total = (unsigned long)objects.size();
    MCRetrieveProgress progress((unsigned int)total);
    // Set once the requester stopped answering: the objects left count as failed.
    bool lost = false;
    CStringA line;
    // A cancel leaves the loop at once, so the untouched objects stay uncounted and appear as
    // remaining. A lost requester does not: the loop runs on so that each object left is counted
    // as failed.
    for (unsigned long i = 0; i < total && !progress.IsCancelled(); ++i)
    {
        const CCStoreData& object = objects[i];
        // Logs the reason and counts the object as failed. Each path through the loop body must
        // count its object exactly once, or the totals of the responses no longer add up.
        auto fail = [&](const char* why)
        {
            line.Format("    - The file %s was NOT sent: %s\r\n", object.m_strFilePath.GetString(), why);
            AppendLogMessage(line);
            progress.AddFailed(object.m_strSOPInstanceUID);
        };
        // With 10 objects, 3 stored and no answer to the fourth, the fourth is counted by fail and
        // the fifth to tenth here: 3 completed and 7 failed.
        if (lost || IsInterrupted())
        {
            progress.AddFailed(object.m_strSOPInstanceUID);
            continue;
        }
        const auto candidates = ContextsFor(contexts, object.m_strSOPClassUID);
        if (candidates.empty())
            fail("no presentation context was accepted for its SOP class");
        else
        {
            line.Format("Sending file %lu from %lu file(s)", i + 1, total);
            InsertLog("Sending C-STORE-RQ");
            InsertLog(line);
            MCStoreObject prepared;
            MCStoreObject::Result result = prepared.Read(object.m_strFilePath);
            // The candidates are not empty here, so a context always comes back. For a file that
            // could not be read the choice is made without a known syntax and is never used,
            // because the result below is still not Ready.
            const MCPresentationContext* context = ChooseContext(
                candidates, result == MCStoreObject::Result::Ready ? prepared.GetOwnSyntax() : "");
            if (result == MCStoreObject::Result::Ready)
                result = prepared.Prepare(context->m_vTransferSyntaxes.front(),
                                          DNL_GetCompressedUSFileQuality(), true);
            // Catches a failed read and a failed conversion alike, since Prepare overwrites the
            // result of Read.
            if (result != MCStoreObject::Result::Ready)
                fail(prepared.Describe(result));
            else
            {
                // Taken after Prepare, because a lossy conversion changes the UID, and the
                // C-STORE-RQ must name the object as it is actually sent.
                const CStringA uid = prepared.GetSOPInstanceUID();
                const auto& bytes = prepared.GetDataSet();
                // Must come before the request is sent: SendCStoreRequest writes this ID into the
                // C-STORE-RQ, and GetCStoreResponse accepts only an answer that names it.
                MCServicePool::GetNextMessageID(m_nSubOperationID);
                if (!SendCStoreRequest(i + 1, total, context->m_nID, withMoveOriginator ? GetMessageID() : 0,
                                       context->m_strAbstractSyntax, uid, bytes.data(),
                                       (unsigned long)bytes.size()))
                {
                    InsertLog("C-STORE-RQ was NOT sent");
                    fail("the C-STORE-RQ could not be sent");
                    // A request that could not be built costs just this object as long as the
                    // socket is open; only a closed connection gives up the rest.
                    lost = GetSocket() == -1;
                }
                else
                {
                    InsertLog("C-STORE-RQ was sent");
                    InsertLog("Receiving C-STORE-RSP");
                    unsigned short status = 0;
                    bool cancelled = false;
                    if (!GetCStoreResponse(status, cancelled))
                    {
                        InsertLog("C-STORE-RSP was NOT received");
                        fail("no C-STORE-RSP came");
                        // Unlike a failed send, this ends the sub-operations even if the socket is
                        // still open: after a missing or unexpected answer, nothing more is sent
                        // as a C-STORE on this association.
                        lost = true;
                    }
                    else
                    {
                        InsertLog("C-STORE-RSP was received");
                        // A lossy copy went under a new UID; the requester knows the object by its own.
                        progress.AddStatus(
                            status, object.m_strSOPInstanceUID.IsEmpty() ? uid : object.m_strSOPInstanceUID);
                        // Marked after the status is added, so the object whose answer was awaited
                        // is still counted and only the later ones remain.
                        if (cancelled) progress.SetCancelled();
                    }
                }
            }
        }
        // Progress after each object while others wait; the final response follows the last.
        if (!lost && i + 1 < total && !progress.IsCancelled())
        {
            // Receiving the C-STORE-RSP may have moved the current context to the one the object
            // was sent on.
            m_nContextID = retrieveContext;
            if (!SendRetrieveRSP(false, request, retrieveContext, MCRetrieveProgress::kPending, progress,
                                 false))
                lost = GetSocket() == -1;
        }
    }
    // Repeated outside the loop because the last object, a cancel or a loss skips the pending
    // response. All three values must be back before the final response, which is encoded through
    // DataSetCode().
    m_nContextID = retrieveContext;
    m_strTransferSyntax = retrieveSyntax;
    m_nTransferSyntax = retrieveCode;

    const unsigned short status = progress.GetFinalStatus();
    // Attempted even when the requester was given up as lost, as the connection may still carry
    // it.
    const bool sent = SendRetrieveRSP(false, request, retrieveContext, status, progress, true);
    SetAction("");
    // The association's result tells whether every object arrived.
    m_bResult = m_bResult && sent && progress.GetFailed() == 0 && !progress.IsCancelled();
    SetServiceResult(progress.GetFailed() == 0 && sent ? "Succeeded" : "Failed");
    return sent;
}

// Cuts the data set into pieces that fit the peer's PDU limit and sends each as a message of its
// own, with the first and the last one marked. True means that every piece was handed over in
// full, not that the peer stored the object.
bool MCServiceCP::SendCStoreRequest(unsigned long number, unsigned long total, unsigned char contextID,
                                    unsigned short moveOriginatorID, CStringA sopClassUID,
                                    CStringA sopInstanceUID, const unsigned char* data, unsigned long length)
{
    // Without the length test an empty data set would skip the loop and be reported as sent.
    if (GetSocket() == -1 || !data || length == 0) return false;
    CStringA line;
    line.Format("# Sending C-STORE-RQ to AE Title \"%s\"...\r\n", GetPeerAETitle().GetString());
    AppendLogMessage(line);
    MCNetCStoreSCU builder(GetMaximumPDULength());
    // A piece size of 0 would never advance the offset, so at least one byte goes at a time.
    const unsigned long piece = std::max<unsigned long>(builder.GetPieceSize(), 1);
    for (unsigned long offset = 0; offset < length; offset += piece)
    {
        // With pieces of 16000 bytes and a length of 40000, the offsets are 0, 16000 and 32000,
        // the last piece has 8000 bytes, and the progress shows 40%, 80% and 100%.
        const unsigned long size = std::min(piece, length - offset);
        const bool first = offset == 0;
        const bool last = offset + size == length;
        MCNetFieldArray command;
        std::unique_ptr<MCNetData> message(builder.CreateCStoreRQ(
            contextID, sopClassUID, sopInstanceUID, const_cast<unsigned char*>(data) + offset, size, first,
            last, m_nSubOperationID, moveOriginatorID, command));
        if (!message) return false;
        line.Format("Sending file %lu from %lu (%.2f%%)", number, total,
                    100.0 * (double)(offset + size) / (double)length);
        SetAction(line);
        if (Send(message->GetData(), (int)message->GetDataSize(), 0) != (int)message->GetDataSize())
            return false;
        // Listed only for a piece whose building filled in command fields, and only once that
        // piece has gone out.
        if (command.GetFieldCount() > 0) AppendLogMessage(command.ToString() + "\r\n");
    }
    return true;
}

// Reads messages until the answer to the sub-operation in hand comes. A C-CANCEL-RQ is noted and
// the wait goes on; anything else ends it with false, which RequestCStore takes as the loss of the
// requester. The flag cancelled is only ever set here, so the caller must start it at false.
bool MCServiceCP::GetCStoreResponse(unsigned short& status, bool& cancelled)
{
    // Set once, ahead of the loop, so going round again after a cancel does not restart the
    // time-out here.
    m_nWaitStart = GetTickCount();
    for (;;)
    {
        uint8_t type = 0;
        uint64_t largest = 0;
        m_bKeepSocketOnSilence = true;
        const Wait wait = NextMessage(type, largest, "CStoreResponse");
        // Cleared before the outcome is tested, so that no return below leaves the flag set for
        // later waits.
        m_bKeepSocketOnSilence = false;
        if (wait != Wait::Ok) return false;
        if (type == 0x07)
        {
            AppendLogMessage(CStringA("\r\n") + kRule42 +
                             "### C-STORE request was aborted by the server\r\n" + kRule42 + "\r\n");
            InsertLog("C-STORE request was aborted by the server");
            SetServiceResult("Failed");
            return false;
        }
        // NextMessage delivers a message, a release or an abort, so what is left here is the
        // release.
        if (type != 0x04)
        {
            AppendLogMessage("    - The association was released while a C-STORE-RSP was awaited\r\n\r\n");
            SetServiceResult("Failed");
            return false;
        }
        // Command and command field are fetched before FinishMessage, which lets the assembler
        // move on to a further message already received.
        MCNetFieldArray command = m_assembler.GetCommand();
        const unsigned short field = m_assembler.GetCommandField();
        FinishMessage();
        unsigned short answered = 0;
        // Element (0000,0120) is the Message ID Being Responded To; a C-CANCEL-RQ uses the same
        // element to name the request it cancels.
        command.GetUS(0x0000, 0x0120, answered);
        if (field == 0x0FFF)
        {
            // A cancel of this retrieve: the sub-operation in hand still gets its answer.
            CStringA line;
            line.Format("# C-CANCEL-RQ was received from AE Title \"%s\"\r\n", GetPeerAETitle().GetString());
            AppendLogMessage(line);
            ListFields(command);
            // If the retrieve has Message ID 7, a cancel naming 7 takes effect, while one naming 9
            // is only listed in the transcript.
            if (answered == GetMessageID()) cancelled = true;
            continue;
        }
        // 8001H is the C-STORE-RSP. Both tests are needed: with sub-operation 12 in hand, a
        // response to 11 must not be counted for the wrong object.
        if (field != 0x8001 || answered != m_nSubOperationID)
        {
            CStringA line;
            line.Format("    - A C-STORE-RSP was expected, a message with Command Field %04XH came\r\n\r\n",
                        field);
            AppendLogMessage(line);
            SetServiceResult("Failed");
            return false;
        }
        CStringA line;
        line.Format("    - C-STORE-RSP was received from AE Title \"%s\"\r\n", GetPeerAETitle().GetString());
        AppendLogMessage(line);
        ListFields(command);
        // A response without a status cannot count as a success.
        if (!command.GetUS(0x0000, 0x0900, status)) status = MCRetrieveProgress::kUnableToProcess;
        // Any status other than 0 is worded as not successful, warnings such as B000H included.
        // This affects the transcript only; the caller passes the status itself to the progress
        // counts.
        line.Format("# SOP-Class-UID:%s  SOP-Instance-UID:%s %s\r\n\r\n", TextOf(command, 0x0002).GetString(),
                    TextOf(command, 0x1000).GetString(),
                    status == 0 ? "was sent successfully" : "was NOT sent successfully");
        AppendLogMessage(line);
        // True means that an answer came, whatever its status says.
        return true;
    }
}
