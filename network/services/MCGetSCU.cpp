/*
 * Retrieves DICOM objects with C-GET, where the request and the objects it brings share one
 * association, so this side acts as storage receiver while it waits for its own answer. The static
 * RequestCGet connects one service per association and calls the member RequestCGet, which
 * proposes the contexts, sends the request and lets GetCGetResponse handle the mixed stream of
 * responses and incoming objects. Counters and final status, reset for each request, carry the
 * outcome back and decide whether a further association with other storage classes is opened.
 * Received files stay with their service until it is destroyed.
 */
#include "MCGetSCU.h"

#include "CDicomFile.h"
#include "DICOMDefinitions.h"
#include "DicomNetLib.h"
#include "DicomNetUtilities.h"
#include "MCNetCGetSCU.h"
#include "MCNetAAssociate.h"
#include "MCNetCStoreSCP.h"
#include "MCNetJob.h"
#include "MCServicePool.h"
#include "NSSQLServer.h"
#include "PlatformShims.h"
#include "DeleteOwned.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace
{
// These are the statuses given in C-STORE responses; kSuccess is also compared with the final
// C-GET status.
constexpr unsigned short kSuccess = 0x0000;
constexpr unsigned short kSOPClassNotSupported = 0x0122;
constexpr unsigned short kOutOfResources = 0xA700;
constexpr unsigned short kCannotUnderstand = 0xC000;
constexpr const char* kStudyRootGet = "1.2.840.10008.5.1.4.1.2.2.3";
constexpr const char* kPatientRootGet = "1.2.840.10008.5.1.4.1.2.1.3";
// An association carries at most 128 presentation contexts (odd ids 1 to 255).
constexpr size_t kMaxContexts = 128;
} // namespace

MCGetSCU::MCGetSCU(CStringA peerAETitle, bool tls) : MCServiceCU(peerAETitle, tls)
{
    SetServiceName("C-GET");
    MCServicePool::UpdateActiveNetJobsLog(this);
}

MCGetSCU::~MCGetSCU()
{
    // Pointers handed out by GetFileData are therefore valid no longer than the service.
    DeleteFiles();
}

void MCGetSCU::DeleteFiles()
{
    DeleteOwned(m_vcFileData);
}

bool MCGetSCU::IsGetSyntax(const CStringA& uid)
{
    return uid == kStudyRootGet || uid == kPatientRootGet;
}

namespace
{
MCPresentationContext GetContext(bool patientRoot)
{
    MCPresentationContext get;
    get.m_nID = 1;
    get.m_strAbstractSyntax = patientRoot ? kPatientRootGet : kStudyRootGet;
    // Explicit little endian is listed first here; SendCGetRequest later encodes with whichever
    // syntax the peer accepted.
    get.m_vTransferSyntaxes = {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2"};
    return get;
}

// A storage context with the SCP role, numbered after the contexts before it.
void AddStorageContext(std::vector<MCPresentationContext>& contexts, const CStringA& uid)
{
    MCPresentationContext c;
    // Ids are odd and must fit one byte. After the C-GET context alone the result is 3, and with
    // 127 contexts present it is 255. With 128 present, 257 would wrap to 1 and collide with the
    // C-GET context, so callers must check kMaxContexts first.
    c.m_nID = (unsigned char)(2 * contexts.size() + 1);
    c.m_strAbstractSyntax = uid;
    c.m_vTransferSyntaxes = MCNetAAssociate::ReadableTransferSyntaxes();
    // The side that opens an association is by default only a storage user. Without this role
    // selection the peer would have no agreed way to send its objects back.
    c.m_bHasRole = true;
    c.m_nSCURole = 0;
    c.m_nSCPRole = 1;
    contexts.push_back(c);
}
} // namespace

std::vector<MCPresentationContext> MCGetSCU::GetFurtherContexts(bool patientRoot, std::vector<CStringA>& offered)
{
    std::vector<MCPresentationContext> contexts = {GetContext(patientRoot)};
    for (const CStringA& uid : MCNetAAssociate::StorageClasses())
    {
        // Stopping before the class is recorded leaves it for the next call. With 300 classes and
        // none offered yet, successive calls would take 127, 127 and 46, and the one after would
        // return the C-GET context alone.
        if (contexts.size() >= kMaxContexts) break;
        if (std::find(offered.begin(), offered.end(), uid) != offered.end()) continue;
        AddStorageContext(contexts, uid);
        offered.push_back(uid);
    }
    return contexts;
}

std::vector<MCPresentationContext> MCGetSCU::GetContexts(bool patientRoot,
                                                         const std::vector<CStringA>& sopClasses)
{
    std::vector<MCPresentationContext> contexts = {GetContext(patientRoot)};
    // The objects come back on this association: the node offers to take the SCP role for each
    // storage class, the classes a query said the study holds first, then every other class it
    // files while the 128 contexts of an association last.
    std::vector<CStringA> classes;
    for (CStringA uid : sopClasses)
    {
        // Works on a copy, so the caller's list keeps its spelling, while a padded and a plain
        // form of one UID count as the same class below.
        uid.Trim();
        if (!uid.IsEmpty() && !IsGetSyntax(uid) && MCNetAAssociate::IsServedAbstractSyntax(uid, false) &&
            std::find(classes.begin(), classes.end(), uid) == classes.end())
            classes.push_back(uid);
    }
    for (const CStringA& uid : MCNetAAssociate::StorageClasses())
        if (std::find(classes.begin(), classes.end(), uid) == classes.end()) classes.push_back(uid);
    for (const CStringA& uid : classes)
    {
        // The cut falls on the end of the list, so the queried classes in front are the last to
        // lose their place.
        if (contexts.size() >= kMaxContexts) break;
        AddStorageContext(contexts, uid);
    }
    return contexts;
}

bool MCGetSCU::RequestCGet(std::vector<MCPresentationContext> contexts, MCNetFieldArray identifier)
{
    // The static RequestCGet reads these after the call to judge the pass, and 0xFFFF there means
    // that no final response came.
    m_nRemaining = m_nCompleted = m_nResponseCount = m_nFailed = m_nWarning = m_nWriteFailures = 0;
    m_nFinalStatus = 0xFFFF;
    SetServiceResult("");
    // Storage contexts are offered for the SCP role, whoever built the list.
    for (MCPresentationContext& c : contexts)
        if (!IsGetSyntax(c.m_strAbstractSyntax))
        {
            c.m_bHasRole = true;
            c.m_nSCURole = 0;
            c.m_nSCPRole = 1;
        }
    // The accept names contexts by id only: what each carries is known from the proposal.
    m_vProposedContexts = contexts;
    // The list is moved away here, which is why the copy has to be taken before.
    if (!OpenAssociation("C-GET", std::move(contexts))) return false;
    AddDetailLine("Sending C-GET-RQ");
    // The request travels on the accepted GET context, whatever id the proposal gave it.
    std::optional<MCPresentationContext> getContext;
    for (const MCPresentationContext& c : GetAcceptedContexts())
        if (IsGetSyntax(ProposedSyntax(c.m_nID)) && !getContext)
        {
            getContext = c;
            // SendCGetRequest takes the SOP class from this field. Left empty, it would fall back
            // to Study Root, which is wrong for a Patient Root proposal.
            getContext->m_strAbstractSyntax = ProposedSyntax(c.m_nID);
        }
    if (!getContext)
    {
        AppendLogMessage("# The peer accepted no C-GET context\r\n");
        return FailStep("C-GET-RQ was NOT sent");
    }
    if (!SendCGetRequest(std::move(identifier), *getContext)) return FailStep("C-GET-RQ was NOT sent");
    AddDetailLine("C-GET-RQ was sent");
    // A true return means only that the exchange reached its final response; whether the retrieve
    // succeeded is judged from the counters below.
    if (!GetCGetResponse()) return FailStep("C-GET-RSP was NOT received");

    // The peer's view and this side's must agree: a status of 0x0000 with no failed sub-operations
    // is still no success when one object could not be filed here.
    const bool ok =
        m_nFinalStatus == kSuccess && m_nFailed == 0 && m_nResponseCount > 0 && m_nWriteFailures == 0;
    return EndRetrieve("C-GET", ok, m_nFailed, m_nWriteFailures, m_nFinalStatus);
}

CStringA MCGetSCU::ProposedSyntax(unsigned char contextID) const
{
    for (const MCPresentationContext& c : m_vProposedContexts)
        if (c.m_nID == contextID) return c.m_strAbstractSyntax;
    // Callers rely on the empty string: it matches no C-GET syntax when the request context is
    // sought, and it makes GetCGetResponse refuse an object.
    return {};
}

bool MCGetSCU::SendCGetRequest(MCNetFieldArray identifier, MCPresentationContext context)
{
    if (GetSocket() == -1) return false;
    CStringA line;
    line.Format("# Sending C-GET-RQ to AE Title \"%s\"...\r\n", (const char*)GetPeerAETitle());
    AppendLogMessage(line);
    // The accepted context's first transfer syntax decides how the identifier is encoded; explicit
    // little endian stands in when the context names none.
    m_strTransferSyntax = context.m_vTransferSyntaxes.empty() ? CStringA("1.2.840.10008.1.2.1")
                                                              : context.m_vTransferSyntaxes.front();
    m_nTransferSyntax = MCNetFieldArray::TransferSyntaxCode(m_strTransferSyntax);
    MCNetCGetSCU builder(GetMaximumPDULength());
    MCNetFieldArray command;
    const CStringA sopClass =
        context.m_strAbstractSyntax.IsEmpty() ? CStringA(kStudyRootGet) : context.m_strAbstractSyntax;
    std::unique_ptr<MCNetData> rq(builder.CreateCGetRQ(m_nTransferSyntax, DNL_GetAETitle(), identifier,
                                                       GetMessageID(), command, context.m_nID, sopClass));
    if (!rq || rq->GetDataSize() == 0) return false;
    CStringA text;
    if (!SendRequestPDU(*rq, command, "   - C-GET-RQ was NOT sent\r\n\r\n", "    - C-GET-RQ was sent\r\n", text))
        return false;
    text += "# Waiting for C-GET-RSP...\r\n";
    AppendLogMessage(text);
    return true;
}

bool MCGetSCU::GetCGetResponse()
{
    static const AbortText kGetAbort = {"### C-GET request was aborted by the server\r\n",
                                        "C-GET request was aborted by the server"};
    AddDetailLine("Receiving C-GET-RSP");
    const CStringA peer = GetPeerAETitle();
    // Measures one object at a time: it is restarted after each answer, so the logged times
    // include the wait for the object.
    uint64_t waitStart = GetTickCount();
    // The objects of one retrieve are filed through one connection, which keeps its statements and
    // the rows of the series it filed into last; its log is copied into the database at the end.
    NSSQLServer filing;
    const bool done = ReceiveMessages(
        "CGetResponse", kGetAbort,
        [&](MCNetMessageAssembler& message)
        {
            MCNetFieldArray& command = message.GetCommand();
            CStringA line;
            const unsigned short field = message.GetCommandField();
            // 0x8010 is a C-GET-RSP and 0x0001 a C-STORE-RQ. Both kinds arrive mixed on this
            // association, and any other command ends the retrieve as failed.
            if (field == 0x8010)
            {
                line.Format("    - C-GET-RSP was received from AE Title \"%s\"\r\n", (const char*)peer);
                AppendLogMessage(line + command.ToString() + "\r\n");
                unsigned short status = 0xFFFF, value = 0;
                command.GetUS(0x0000, 0x0900, status);
                // A response without a remaining count sets it to 0, while the other counts keep
                // their last value. After a pending response with 3 remaining and 7 completed, a
                // final one without counts leaves 0 and 7.
                m_nRemaining = command.GetUS(0x0000, 0x1020, value) ? value : 0;
                if (command.GetUS(0x0000, 0x1021, value)) m_nCompleted = value;
                if (command.GetUS(0x0000, 0x1022, value)) m_nFailed = value;
                if (command.GetUS(0x0000, 0x1023, value)) m_nWarning = value;
                ++m_nResponseCount;
                line.Format(m_nResponseCount == 1 ? "1 file received" : "%d files received",
                            (int)m_nResponseCount);
                SetAction(line);
                const Handled handled =
                    RetrieveStatus("C-GET", status, m_nCompleted, m_nRemaining, m_nFinalStatus);
                // Only the final response gets the summary below; any other outcome goes straight
                // back to the receive loop.
                if (handled != Handled::Done) return handled;
                // The summary says what the counts say: a warning status or a failed object is no
                // complete retrieve.
                if (status == kSuccess && m_nFailed == 0 && m_nWriteFailures == 0)
                {
                    AddDetailLine("All files were received");
                    AppendLogMessage("#  All files were received\r\n\r\n");
                }
                else
                {
                    line.Format("#  Not all files were received: %u completed, %u failed, %u with warnings, "
                                "%u not filed (final status %04XH)\r\n\r\n",
                                m_nCompleted, m_nFailed, m_nWarning, m_nWriteFailures, status);
                    AppendLogMessage(line);
                    AddDetailLine("Not all files were received");
                }
                return Handled::Done;
            }
            if (field != 0x0001)
            {
                AddDetailLine("C-Get-RSP was NOT received correctly");
                AppendLogMessage("    - C-GET-RSP was expected, unknown message was received\r\n\r\n");
                SetServiceResult("Failed");
                return Handled::Failed;
            }
            // A C-STORE sub-operation: filed, then answered on the context it came on.
            const unsigned char contextID = message.GetContextID();
            const std::vector<uint8_t>& bytes = message.GetDataSet();
            line.Format("    - C-STORE-RQ was received from AE Title \"%s\" (message size: %d Bytes)\r\n",
                        (const char*)peer, (int)bytes.size());
            AppendLogMessage(line + command.ToString() + "\r\n");
            // Any accepted storage context takes an object, whichever class the proposal put there.
            CStringA syntax;
            for (const MCPresentationContext& c : GetAcceptedContexts())
                if (c.m_nID == contextID && !c.m_vTransferSyntaxes.empty())
                    syntax = c.m_vTransferSyntaxes.front();
            const CStringA contextSyntax = ProposedSyntax(contextID);
            unsigned short status = kSuccess;
            // Refused here are objects whose command lacks a SOP class UID (0000,0002), and those
            // on a context that was not accepted, was never proposed or is the C-GET context
            // itself.
            if (command.GetText(0x0000, 0x0002).IsEmpty() || syntax.IsEmpty() || contextSyntax.IsEmpty() ||
                IsGetSyntax(contextSyntax))
            {
                AppendLogMessage("# The object came on no storage context of this association\r\n");
                status = kSOPClassNotSupported;
            }
            else if (bytes.empty())
                status = kCannotUnderstand;
            else
            {
                line.Format("    - The file was received in %d ms\r\n\r\n",
                            (int)(GetTickCount() - waitStart));
                AppendLogMessage(line);
                auto data = std::make_unique<MCNetData>(bytes);
                CDicomFile* file = nullptr;
                CStringA report;
                bool unparsable = false;
                const bool written =
                    WriteFileToDatabase(this, data.get(), syntax, file, report, &unparsable, &filing);
                AppendLogMessage(report);
                // The list takes only files that were written. Any other file is deleted here
                // because nothing else would free it; deleting null does nothing, so no test is
                // needed.
                if (written && file)
                    m_vcFileData.push_back(file);
                else
                    delete file;
                // The two codes tell the sender where the trouble lies: in the object itself, or
                // in storing it on this side.
                if (!written) status = unparsable ? kCannotUnderstand : kOutOfResources;
                // The number counts files kept so far, not objects received. The size is in units
                // of 1024 x 1024 bytes, so 2621440 bytes show as 2.50 MBytes.
                line.Format("File %d was received (file size: %.2f MBytes)", (int)m_vcFileData.size(),
                            (double)bytes.size() / 1048576.0);
                SetServiceResult(line);
            }
            // The sender learns whether its object was kept.
            if (status != kSuccess) ++m_nWriteFailures;
            // Filing comes first because the answer carries its outcome. An object that was
            // refused or not filed is answered as well and the retrieve goes on, but its count in
            // m_nWriteFailures rules out overall success.
            AppendLogMessage("    - Sending C-STORE-RSP...\r\n");
            // The peer expects an answer to each object it sends, so a lost one ends the retrieve.
            if (!SendCStoreRSP(command, contextID, status))
            {
                AppendLogMessage("# The C-STORE-RSP was NOT sent\r\n");
                AddDetailLine("The C-STORE-RSP was NOT sent");
                SetServiceResult("Failed");
                return Handled::Failed;
            }
            line.Format("    - Total file time %d ms\r\n\r\n", (int)(GetTickCount() - waitStart));
            AppendLogMessage(line);
            waitStart = GetTickCount();
            return Handled::More;
        });
    // Runs after a broken retrieve too, since objects filed before the break have to be covered as
    // well.
    filing.CheckpointLog();
    return done;
}

bool MCGetSCU::SendCStoreRSP(MCNetFieldArray request, unsigned char contextID, unsigned short status)
{
    MCNetCStoreSCP builder(GetMaximumPDULength());
    MCNetFieldArray response;
    std::unique_ptr<MCNetData> message(builder.CreateCStoreRSP(request, contextID, response, status));
    if (!message || message->GetDataSize() == 0) return false;
    const int size = (int)message->GetDataSize();
    // A partly sent response counts as not sent, and GetCGetResponse then gives up.
    if (Send(message->GetData(), size, 0) != size)
    {
        AppendLogMessage("    - C-STORE-RSP was NOT sent\r\n\r\n");
        return false;
    }
    AppendLogMessage("    - C-STORE-RSP was sent\r\n" + response.ToString() + "\r\n");
    return true;
}

bool MCGetSCU::WriteFile(MCNetData* data, CStringA transferSyntax, CDicomFile*& file)
{
    CStringA report;
    // Nothing is added to m_vcFileData here, so the file stays with the caller. The filing
    // connection of a running retrieve is not used either.
    const bool written = WriteFileToDatabase(this, data, transferSyntax, file, report);
    AppendLogMessage(report);
    return written;
}

bool MCGetSCU::UpdateDatabase()
{
    // The application opens what its own retrieves brought.
    return !m_vcFileData.empty() && FileReceivedObjects(m_vcFileData, true);
}

bool MCGetSCU::RequestCGet(MCNetJob& job, bool report)
{
    std::vector<MCPresentationContext> contexts = job.m_vContexts.empty() ? GetContexts() : job.m_vContexts;
    bool patientRoot = false;
    // The root and the classes are read from the contexts actually proposed, also when the job
    // supplied them, so a further association keeps the same root and repeats no class.
    std::vector<CStringA> offered;
    for (const MCPresentationContext& c : contexts)
        if (IsGetSyntax(c.m_strAbstractSyntax))
            patientRoot = c.m_strAbstractSyntax == kPatientRootGet;
        else
            offered.push_back(c.m_strAbstractSyntax);
    // One association after another, each with its own transcript and record; the results are
    // settled once the last has ended.
    std::vector<std::unique_ptr<MCGetSCU>> passes;
    bool ok = false, whole = true;
    unsigned int expected = 0, filed = 0;
    for (;;)
    {
        // Each service is kept until the end, because the joint result is written into every
        // transcript after the last association.
        passes.push_back(std::make_unique<MCGetSCU>(job.m_strPeerAETitle, job.m_bTLS));
        MCGetSCU& get = *passes.back();
        bool passOk = false;
        if (get.Connect(job.m_strHost, job.m_nPort))
        {
            get.SetConnectionStatus("Connected");
            MCServicePool::UpdateServiceData(&get);
            // Contexts and query are passed by value, so both are intact for another round.
            passOk = get.RequestCGet(contexts, job.m_Query);
            // What arrived is on file even when the retrieve failed: the application sees it too.
            if (report) get.UpdateDatabase();
        }
        MCServicePool::UpdateServiceData(&get);
        // A failed connection leaves no responses and status 0xFFFF, and so counts as unanswered.
        const bool answered = get.GetResponseCount() > 0 && get.GetFinalStatus() != 0xFFFF;
        if (passes.size() == 1)
        {
            ok = passOk;
            // Only the first answer sets the target, because later associations repeat the same
            // request and would count the same objects again. With 150 completed, 45 failed and 5
            // with warnings, 200 objects are expected.
            expected = get.GetCompleted() + get.GetFailed() + get.GetWarning();
        }
        filed += (unsigned int)get.GetFileDataCount();
        whole = whole && answered && get.GetWriteFailures() == 0;
        // A further association helps only objects that failed for want of a context: the peer
        // answered, counted failures, and this side filed all it was sent.
        const unsigned short status = get.GetFinalStatus();
        // These final statuses can go with failed sub-operations: 0xB000 is a completion with
        // failures, 0xA702 an inability to perform them, and 0x0000 is accepted alongside a
        // failure count. After any other status no further association is tried.
        const bool subOperationsFailed = status == 0xB000 || status == 0xA702 || status == 0x0000;
        if (passOk || !answered || get.GetFailed() == 0 || get.GetWriteFailures() != 0 || !subOperationsFailed ||
            filed >= expected)
            break;
        contexts = GetFurtherContexts(patientRoot, offered);
        // A lone C-GET context means that no storage class is left to offer. Each round adds its
        // classes to offered, so the loop must come to an end.
        if (contexts.size() <= 1) break;
        get.AppendLogMessage("#  Objects of classes this association could not offer are asked for on a further "
                             "association\r\n\r\n");
    }
    if (passes.size() > 1)
    {
        // Replaces the first pass's verdict, which was a failure or there would be no second pass.
        // If 155 of 200 objects were filed first and 45 afterwards, the retrieve succeeds,
        // provided every pass was answered and filed all it received.
        ok = whole && filed >= expected;
        CStringA line;
        line.Format("#  The retrieve took %u associations: %u of %u objects received and filed\r\n",
                    (unsigned)passes.size(), filed, expected);
        for (const std::unique_ptr<MCGetSCU>& get : passes)
        {
            get->AppendLogMessage(line);
            // Each pass shows the joint result, so one that ended with failures of its own still
            // reads Succeeded when the others supplied the rest.
            get->SetServiceResult(ok ? "Succeeded" : "Failed");
            MCServicePool::UpdateServiceData(get.get());
        }
    }
    // The services leave the pool while they still exist; the vector destroys them and their files
    // on return.
    for (const std::unique_ptr<MCGetSCU>& get : passes)
        MCServicePool::RemoveService(get.get());
    return ok;
}
