/*
 * Sends DICOM objects to a peer with C-STORE, either for a network job or as the sub-operations of
 * a C-MOVE. A job's files are read, their classes and stored syntaxes become presentation
 * contexts, and a flat context list that outgrows one association is split wherever the numbering
 * restarts at 1. For each file the best accepted syntax is picked, MCStoreObject converts and
 * serializes the object, and the bytes go out in pieces before the response is awaited. The
 * counters and the last status are members reset at the start of a run, so one instance handles
 * one run at a time.
 */
#include "MCStoreSCU.h"

#include "ByteWriter.h"
#include "CDicomFile.h"
#include "DicomNetLib.h"
#include "MCNetCMoveSCP.h"
#include "MCNetCStoreSCU.h"
#include "MCNetJob.h"
#include "MCNetPDataTF.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "MCStoreObject.h"
#include "PlatformShims.h"
#include "TransferSyntaxUIDs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
using namespace TransferSyntaxUID;
const char* const kRule42 = "==========================================\r\n";

// The comparison is exact, so the caller passes a UID already stripped by Uid. The three classes
// are the current and retired Ultrasound Multi-frame storage and Enhanced US Volume; single-frame
// ultrasound is not among them and is treated like other images.
bool IsUltrasoundMultiFrame(const CStringA& sopClass)
{
    return sopClass == "1.2.840.10008.5.1.4.1.1.3.1" || sopClass == "1.2.840.10008.5.1.4.1.1.3" ||
           sopClass == "1.2.840.10008.5.1.4.1.1.6.2";
}

// A UID value without its padding.
CStringA Uid(CStringA text)
{
    // DICOM pads a UID of odd length to an even one. "1.2.840.10008.1.2" has 17 characters and may
    // arrive as 18 with a trailing NUL, which would make every comparison with a constant fail.
    // Both padding characters are taken in one loop, so a mixed tail goes too.
    while (!text.IsEmpty() && (text[text.GetLength() - 1] == '\0' || text[text.GetLength() - 1] == ' '))
        text = text.Left(text.GetLength() - 1);
    text.Trim();
    return text;
}
} // namespace

MCStoreSCU::MCStoreSCU(CStringA peerAETitle, bool tls) : MCServiceCU(peerAETitle, tls)
{
    SetServiceName("C-STORE");
    MCServicePool::UpdateActiveNetJobsLog(this);
}

MCStoreSCU::~MCStoreSCU() = default;

// Frees the objects the entries own. The pointers are nulled and deleting null does nothing, so a
// second call, or a call on entries whose object was already taken over, is harmless.
void MCStoreSCU::ReleaseFiles(std::vector<MCNetFile>& files)
{
    for (MCNetFile& f : files)
    {
        delete f.m_pFile;
        f.m_pFile = nullptr;
    }
}

// Reduces the files to pairs of class and stored syntax for the overload below. An entry without a
// stored syntax still brings in its class, which then gets the uncompressed contexts.
void MCStoreSCU::AddContexts(std::vector<MCPresentationContext>& contexts,
                             const std::vector<MCNetFile>& files, bool j2kLossless,
                             bool ultrasoundJpegLossless)
{
    std::vector<std::pair<CStringA, CStringA>> objects;
    for (const MCNetFile& file : files)
        objects.emplace_back(file.m_strSOPClassUID, file.m_strTransferSyntax);
    AddContexts(contexts, objects, j2kLossless, ultrasoundJpegLossless);
}

// Appends the contexts for the classes of the objects to a flat list that may span several
// associations. A class that already has a context in the list is passed over whole, so a repeated
// call does not duplicate it, but it does not add newly met syntaxes for that class either.
void MCStoreSCU::AddContexts(std::vector<MCPresentationContext>& contexts,
                             const std::vector<std::pair<CStringA, CStringA>>& objects, bool j2kLossless,
                             bool ultrasoundJpegLossless)
{
    // Classes are kept in the order they are first met, which also fixes the order of the contexts
    // and their IDs.
    std::vector<CStringA> classes;
    for (const auto& object : objects)
    {
        const CStringA sopClass = Uid(object.first);
        if (sopClass.IsEmpty() || std::find(classes.begin(), classes.end(), sopClass) != classes.end())
            continue;
        bool known = false;
        for (const MCPresentationContext& c : contexts)
            known = known || c.m_strAbstractSyntax == sopClass;
        if (!known) classes.push_back(sopClass);
    }
    // Contexts in the association being filled: those after the last one numbered 1.
    size_t used = 0;
    // The search runs from the back because only the last association can still take contexts.
    // With IDs 1, 3, 5, 1, 3 it stops at the fourth entry and gives used = 5 - 3 = 2, so the next
    // ID is 5. An empty list leaves used at 0.
    for (size_t i = contexts.size(); i > 0; --i)
        if (contexts[i - 1].m_nID == 1)
        {
            used = contexts.size() - (i - 1);
            break;
        }
    for (const CStringA& sopClass : classes)
    {
        // A peer settles each context on one syntax. A context per stored coding lets it take each
        // object as it is stored wherever it can; the uncompressed pair is the fallback every peer
        // takes; JPEG Baseline, lossy, has a context of its own, used only when nothing keeps the object.
        std::vector<std::vector<CStringA>> proposed;
        // Compressed and big endian codings found among the objects of this class, each once. The
        // two little endian syntaxes are left out because the shared fallback context covers them.
        std::vector<CStringA> own;
        for (const auto& object : objects)
        {
            const CStringA syntax = Uid(object.second);
            if (Uid(object.first) != sopClass || syntax.IsEmpty() || syntax == kExplicitLittle ||
                syntax == kImplicitLittle || std::find(own.begin(), own.end(), syntax) != own.end())
                continue;
            own.push_back(syntax);
            proposed.push_back({syntax});
        }
        // Tells whether a stored coding already has a context of its own, so that the optional
        // ones below do not propose it twice.
        auto holds = [&](const char* syntax)
        { return std::find(own.begin(), own.end(), CStringA(syntax)) != own.end(); };
        const bool ultrasound = IsUltrasoundMultiFrame(sopClass);
        // Proposal order matters, since FindAcceptedSyntax keeps the earlier of two equally good
        // contexts. For a CT class stored as JPEG Lossless with j2kLossless set, the list is JPEG
        // Lossless, then JPEG 2000 Lossless, then the uncompressed pair: three contexts, numbered
        // 1, 3 and 5 in an empty association.
        if (j2kLossless && !ultrasound && !holds(kJ2kLossless)) proposed.push_back({kJ2kLossless});
        proposed.push_back({kExplicitLittle, kImplicitLittle});
        if (ultrasound && !holds(kJpegBaseline)) proposed.push_back({kJpegBaseline});
        if (ultrasound && ultrasoundJpegLossless && !holds(kJpegLossless))
            proposed.push_back({kJpegLossless});
        // Context IDs are odd and fit one byte: an association carries at most 128. A class whose
        // contexts do not fit in the one being filled starts the next, numbered from 1 again.
        if (used + proposed.size() > kMaxContexts) used = 0;
        for (std::vector<CStringA>& syntaxes : proposed)
        {
            // Reached only by a class that needs more contexts than a whole association holds, as
            // the reset above makes room for a smaller one.
            if (used >= kMaxContexts) break;
            MCPresentationContext c;
            // The count of contexts gives the ID: 0 becomes 1, 1 becomes 3, and 127 becomes 255,
            // the last odd value that fits the byte.
            c.m_nID = (unsigned char)(2 * used + 1);
            c.m_strAbstractSyntax = sopClass;
            c.m_vTransferSyntaxes = std::move(syntaxes);
            contexts.push_back(std::move(c));
            ++used;
        }
    }
}

// Undoes the flattening done by AddContexts. It relies on ID 1 appearing only at the start of an
// association, so code that builds or reorders the list must keep that rule.
std::vector<std::vector<MCPresentationContext>>
MCStoreSCU::AssociationsOf(const std::vector<MCPresentationContext>& contexts)
{
    std::vector<std::vector<MCPresentationContext>> associations;
    for (const MCPresentationContext& c : contexts)
    {
        // The test for an empty result also opens a group when the list does not begin with ID 1.
        // IDs 1, 3, 5, 1, 3 come out as a group of three and a group of two.
        if (associations.empty() || (c.m_nID == 1 && !associations.back().empty()))
            associations.emplace_back();
        associations.back().push_back(c);
    }
    return associations;
}

// Loads the objects before connecting, because the contexts to propose depend on the class and
// stored syntax found in the files. All objects stay in memory until they are sent or released.
void MCStoreSCU::ReadJobFiles(MCStoreSCU& user, MCNetJob& job)
{
    const size_t count = job.m_vFiles.size();
    for (size_t i = 0; i < count; ++i)
    {
        MCNetFile& entry = job.m_vFiles[i];
        // An entry that already has its object keeps it, along with the UIDs and syntax the caller
        // set.
        if (entry.m_pFile) continue;
        CStringA action;
        action.Format("Reading file %d from %d", (int)i + 1, (int)count);
        user.SetAction(action);
        auto file = std::make_unique<CDicomFile>();
        // Read without decoding: frames rebuilt from decoded images need not be coded as stored
        // (8-bit OB pixel data came back as OW), and a conversion decodes them itself.
        if (!file->ReadFileForSerialization(entry.m_strFilePath, false)) continue;
        // The values from the file replace those of the entry, since the file is what goes out. An
        // entry that could not be read keeps a null object, which the send loop later reports and
        // counts as failed.
        entry.m_strSOPClassUID = Uid(file->GetSOPClassUID());
        entry.m_strSOPInstanceUID = Uid(file->GetSOPInstanceUID());
        entry.m_strTransferSyntax = Uid(file->GetTransferSyntax());
        entry.m_pFile = file.release();
    }
}

// Chooses among the contexts the peer accepted for the class, taking the lowest SyntaxCost.
// contextID and syntax are written only when a context is found. A true result does not promise
// that the object can be written in that syntax: a cost of 4 still counts as a match, and Prepare
// has the final say.
bool MCStoreSCU::FindAcceptedSyntax(const std::vector<MCPresentationContext>& proposed,
                                    const CStringA& sopClass, unsigned char& contextID, CStringA& syntax,
                                    const CStringA& ownSyntax) const
{
    const CStringA wanted = Uid(sopClass);
    int bestCost = -1;
    for (const MCPresentationContext& p : proposed)
    {
        if (p.m_strAbstractSyntax != wanted) continue;
        // An A-ASSOCIATE-AC names a context by its ID alone, so the class has to be looked up on
        // the proposed side and joined by ID.
        for (const MCPresentationContext& a : GetAcceptedContexts())
            if (a.m_nID == p.m_nID && !a.m_vTransferSyntaxes.empty())
            {
                const CStringA accepted = Uid(a.m_vTransferSyntaxes.front());
                const int cost = MCStoreObject::SyntaxCost(accepted, Uid(ownSyntax));
                // Only a strictly lower cost replaces the choice. For an object stored as JPEG
                // Lossless, an accepted explicit little endian costs 1 and JPEG Baseline costs 3,
                // so Baseline loses whichever comes first; the object's own syntax costs 0 and
                // beats both.
                if (bestCost >= 0 && cost >= bestCost) continue;
                bestCost = cost;
                contextID = a.m_nID;
                syntax = accepted;
            }
    }
    return bestCost >= 0;
}

// Only reports; the callers raise m_nFailed themselves. An empty reason leaves out the reason
// line.
void MCStoreSCU::NotSent(const CStringA& name, const CStringA& reason)
{
    if (!reason.IsEmpty()) AddDetailLine(reason);
    const CStringA text = "The file " + name + "\r\n   was NOT sent\r\n";
    AddDetailLine(text);
    AppendLogMessage("# " + (reason.IsEmpty() ? CStringA() : reason + "\r\n# ") + text + "\r\n");
}

// Sends objects already in memory and takes ownership of them on every path, including a refused
// association. One bad file does not end the run, and a lost association is opened again for the
// files after it. The result is true only if no file failed and the release went through.
bool MCStoreSCU::RequestCStore(MCNetFieldArray identifier, std::vector<MCNetFile>& files,
                               std::vector<MCPresentationContext> contexts, MCServiceCP* provider)
{
    (void)identifier;
    SetServiceResult("");
    m_nCompleted = m_nFailed = m_nWarning = 0;
    m_nRequestsSent = 0;
    m_vFailedUIDs.clear();
    // Kept so that a peer that drops the association over one file still gets the rest.
    m_strPeerHost.Empty();
    m_nPeerPort = 0;
    {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        char text[INET_ADDRSTRLEN] = {};
        // The address comes from the connected socket, so it is known even when the caller
        // supplied the connection. Only IPv4 is recorded; otherwise the host stays empty and
        // Reassociate declines.
        if (GetSocket() > 0 && getpeername(GetSocket(), reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text))
        {
            m_strPeerHost = text;
            m_nPeerPort = ntohs(peer.sin_port);
        }
    }
    AddDetailLine("Sending A-ASSOCIATE-RQ");
    bool associated = false;
    if (!RequestAAssociate("C-STORE", contexts))
        AddDetailLine("A-ASSOCIATE-RQ was NOT sent");
    else
    {
        AddDetailLine("A-ASSOCIATE-RQ was sent");
        AddDetailLine("Receiving A-ASSOCIATE-AC");
        associated = GetAAssociateAC();
        if (!associated) AddDetailLine("A-ASSOCIATE-AC was NOT received");
    }
    if (!associated)
    {
        ReleaseFiles(files);
        SetServiceResult("Failed");
        return false;
    }
    AddDetailLine("A-ASSOCIATE-AC was received");

    const unsigned int count = (unsigned int)files.size();
    unsigned int handled = 0;
    bool stopped = false;
    // Associations lost in a row without an object stored in between; a peer that drops every
    // one is given up after the second.
    unsigned int lostInARow = 0;
    for (; handled < count && !stopped; ++handled)
    {
        // The first file uses the association just opened. A later one checks whether its
        // predecessor lost the connection; leaving the loop here does not advance handled, so the
        // current file is counted among the unsent ones below.
        if (handled > 0 && GetSocket() == -1)
        {
            if (lostInARow >= 2 || !Reassociate(contexts)) break;
        }
        MCNetFile& entry = files[handled];
        const unsigned int number = handled + 1;
        const CStringA name =
            entry.m_strFilePath.IsEmpty() ? Uid(entry.m_strSOPInstanceUID) : entry.m_strFilePath;
        // Ownership moves to this iteration and then to the MCStoreObject, so memory is freed as
        // the run proceeds. Without clearing the entry, the closing ReleaseFiles would delete the
        // object a second time.
        std::unique_ptr<CDicomFile> file(entry.m_pFile);
        entry.m_pFile = nullptr;
        AddDetailLine("Sending the next file...");
        auto notSent = [&](const CStringA& reason)
        {
            NotSent(name, reason);
            ++m_nFailed;
        };
        MCStoreObject object;
        if (object.Adopt(std::move(file), Uid(entry.m_strSOPInstanceUID)) != MCStoreObject::Result::Ready)
        {
            notSent("The file could not be read");
            continue;
        }
        // The accepted syntax that keeps the object best: its own, then a lossless one, a lossy one last.
        unsigned char contextID = 0;
        CStringA syntax;
        if (!FindAcceptedSyntax(contexts, entry.m_strSOPClassUID, contextID, syntax, object.GetOwnSyntax()))
        {
            notSent("The Presentation Context " + Uid(entry.m_strSOPClassUID) + " is not supported");
            continue;
        }
        if (object.GetSOPInstanceUID().IsEmpty())
        {
            notSent("The file does not have a valid SOP Instance UID");
            continue;
        }
        AddDetailLine("Serializing the file...");
        // A lossy copy is another object: it goes under a new UID and says it is lossy.
        const MCStoreObject::Result prepared = object.Prepare(syntax, DNL_GetCompressedUSFileQuality(), true);
        if (prepared != MCStoreObject::Result::Ready)
        {
            notSent(object.Describe(prepared));
            continue;
        }
        const CStringA sopInstance = object.GetSOPInstanceUID();
        AddDetailLine("The file was serialized");
        const std::vector<unsigned char>& bytes = object.GetDataSet();
        const unsigned short originator = provider ? provider->GetMessageID() : 0;
        AddDetailLine("Sending C-CSTORE-RQ");
        CStringA line;
        line.Format("Sending file %d from %d file(s)", (int)number, (int)count);
        AddDetailLine(line);
        if (!SendCStoreRequest(0, number, count, contextID, originator, Uid(entry.m_strSOPClassUID),
                               sopInstance, bytes.data(), (unsigned long)bytes.size()))
        {
            AddDetailLine("The C-STORE-RQ was NOT sent\r\n");
            AppendLogMessage("# The C-STORE-RQ was NOT sent\r\n\r\n");
            ++m_nFailed;
            // A request can fail while the connection stands, for instance when a message cannot
            // be built. Only a lost socket counts towards giving up on the peer.
            if (GetSocket() == -1) ++lostInARow;
            continue;
        }
        AddDetailLine("C-STORE-RQ was sent");
        AddDetailLine("Receiving C-STORE-RSP");
        if (!GetCStoreResponse())
        {
            // Without an answer the object's fate is unknown, and so is the association's: it is
            // dropped, and the next file goes on a new one.
            AddDetailLine("C-STORE-RSP was NOT received");
            ++m_nFailed;
            ++lostInARow;
            Close();
            continue;
        }
        // Any answer ends the run of losses, even one with a failure status, because it shows that
        // the association works.
        lostInARow = 0;
        AddDetailLine("C-STORE-RSP was received");
        // Three outcomes are kept apart: a status that does not mean stored is a failure, a stored
        // one other than 0 is a warning, and 0 is a completion. Warnings do not make the run fail.
        if (!IsStoredStatus(m_nLastStatus))
            ++m_nFailed;
        else if (m_nLastStatus != 0)
            ++m_nWarning;
        else
            ++m_nCompleted;
    }
    // Files never attempted after an early stop were not sent either.
    if (handled < count)
    {
        CStringA line;
        line.Format("# %u file(s) were NOT sent\r\n\r\n", count - handled);
        AppendLogMessage(line);
        m_nFailed += count - handled;
    }
    SetAction("");
    ReleaseFiles(files);
    if (m_nFailed != 0)
    {
        CStringA line;
        line.Format("    - Failed operations: %u\r\n", m_nFailed);
        AppendLogMessage(CStringA("\r\n") + kRule42 + "### Some files were NOT sent\r\n" + line + kRule42 +
                         "\r\n");
    }
    // A release that cannot be made marks the service as failed even if every file was stored.
    if (GetSocket() == -1 || !RequestARelease("C-STORE"))
    {
        AddDetailLine("The A-RELEASE Request was NOT sent\r\n");
        AppendLogMessage("# The A-RELEASE Request was NOT sent\r\n\r\n");
        MCServicePool::UpdateServiceData(this);
        SetServiceResult("Failed");
        return false;
    }
    Close();
    const bool ok = m_nFailed == 0;
    SetServiceResult(ok ? "Succeeded" : "Failed");
    return ok;
}

// Runs the sub-operations of a C-MOVE, reading each file only when its turn comes. Unlike the
// overload for objects in memory, it does not reconnect: a lost association or a missing response
// ends the run. With a provider, progress is reported to the requester after each file and a final
// response closes the move.
bool MCStoreSCU::RequestCStore(MCNetFieldArray identifier, std::vector<CCStoreData>& files,
                               std::vector<MCPresentationContext> contexts, MCServiceCP* provider)
{
    SetServiceResult("");
    m_nCompleted = m_nFailed = m_nWarning = 0;
    m_nRequestsSent = 0;
    m_vFailedUIDs.clear();
    const unsigned int count = (unsigned int)files.size();
    AddDetailLine("Sending A-ASSOCIATE-RQ");
    bool associated = RequestAAssociate("C-STORE", contexts);
    if (associated)
    {
        AddDetailLine("A-ASSOCIATE-RQ was sent");
        AddDetailLine("Receiving A-ASSOCIATE-AC");
        associated = GetAAssociateAC();
        if (!associated) AddDetailLine("A-ASSOCIATE-AC was NOT received");
    }
    else
        AddDetailLine("A-ASSOCIATE-RQ was NOT sent");
    if (!associated)
    {
        // No sub-operation can run: the move still ends, with every object failed.
        m_nFailed = count;
        // All counters but the failed one are 0 here, so a move with at least one file is reported
        // as failed as a whole.
        if (provider) SendMoveProgress(provider, identifier, true, 0);
        SetServiceResult("Failed");
        return false;
    }
    AddDetailLine("A-ASSOCIATE-AC was received");

    unsigned int handled = 0;
    bool stopped = false;
    m_bCancelled = false;
    for (; handled < count && !stopped; ++handled)
    {
        // The C-MOVE's requester may cancel between sub-operations: the rest are not started.
        if (provider && provider->CancelArrived())
        {
            m_bCancelled = true;
            break;
        }
        const CCStoreData& entry = files[handled];
        const unsigned int number = handled + 1;
        // The UID is listed only if there is one, as an empty entry would leave a gap in the list
        // of failed instances sent with the final response.
        auto fail = [&](const CStringA& uid, const CStringA& reason)
        {
            NotSent(entry.m_strFilePath, reason);
            ++m_nFailed;
            if (!uid.IsEmpty()) m_vFailedUIDs.push_back(uid);
        };
        // The work on one file sits in a lambda called on the spot, so that a failure can return
        // early and still reach the progress report below. The object and its serialized bytes are
        // also freed before that report goes out.
        [&]
        {
            // Read without decoding: an object the peer takes in its own syntax goes out as stored.
            MCStoreObject object;
            if (object.Read(entry.m_strFilePath) != MCStoreObject::Result::Ready)
                return fail(Uid(entry.m_strSOPInstanceUID), "The file could not be read");
            const CStringA sopInstance = object.GetSOPInstanceUID();
            if (sopInstance.IsEmpty()) return fail("", "The file does not have a valid SOP Instance UID");
            unsigned char contextID = 0;
            CStringA syntax;
            if (!FindAcceptedSyntax(contexts, entry.m_strSOPClassUID, contextID, syntax,
                                    object.GetOwnSyntax()))
                return fail(sopInstance,
                            "The Presentation Context " + Uid(entry.m_strSOPClassUID) + " is not supported");
            const MCStoreObject::Result prepared =
                object.Prepare(syntax, DNL_GetCompressedUSFileQuality(), true);
            if (prepared != MCStoreObject::Result::Ready) return fail(sopInstance, object.Describe(prepared));
            // A lossy copy is another object with a UID of its own.
            const CStringA sentInstance = object.GetSOPInstanceUID();
            const std::vector<unsigned char>& bytes = object.GetDataSet();
            CStringA line;
            line.Format("Sending file %d from %d file(s)", (int)number, (int)count);
            AddDetailLine(line);
            if (!SendCStoreRequest(0, number, count, contextID, provider ? provider->GetMessageID() : 0,
                                   Uid(entry.m_strSOPClassUID), sentInstance, bytes.data(),
                                   (unsigned long)bytes.size()))
            {
                AddDetailLine("C-STORE-RQ was NOT sent");
                // Only a lost socket stops the run here. If the connection still stands, the
                // following files are tried on it.
                stopped = GetSocket() == -1;
                return fail(sopInstance, "The C-STORE-RQ was NOT sent");
            }
            if (!GetCStoreResponse())
            {
                AddDetailLine("C-STORE-RSP was NOT received");
                stopped = true;
                // Failures are recorded under the UID the object had before Prepare. The requester
                // knows the object by that one, not by a new UID given to a lossy copy.
                return fail(sopInstance, "The C-STORE-RSP was NOT received");
            }
            if (!IsStoredStatus(m_nLastStatus))
            {
                ++m_nFailed;
                m_vFailedUIDs.push_back(sopInstance);
            }
            else if (m_nLastStatus != 0)
                ++m_nWarning;
            else
                ++m_nCompleted;
        }();
        // The last file sends no pending response, because the final one follows at once. For
        // three files the requester sees 2 remaining, then 1, then the final response.
        if (provider && !stopped && number < count)
            SendMoveProgress(provider, identifier, false, count - number);
    }
    // Sub-operations never attempted after the association failed count as failed; after a
    // cancel they remain.
    const unsigned int remaining = m_bCancelled ? count - handled : 0;
    // The loop still advances handled after a file that stops it, so that file is not counted
    // twice: stopping on the fourth of 10 gives handled = 4 and adds 6 failures to the one
    // recorded. A cancel breaks out before advancing, so with four files done, 6 are reported as
    // remaining.
    if (handled < count && !m_bCancelled) m_nFailed += count - handled;
    SetAction("");
    const bool released = RequestARelease("C-STORE");
    if (released) Close();
    // The storing association is released first and the requester answered afterwards, on the
    // provider's own connection. The counters must be final by now, since the status is derived
    // from them.
    if (provider) SendMoveProgress(provider, identifier, true, remaining);
    const bool ok = released && m_nFailed == 0 && !m_bCancelled;
    SetServiceResult(ok ? "Succeeded" : "Failed");
    return ok;
}

// Opens a new association to the recorded address with the same proposal. The peer may accept
// different contexts this time, which is why the send loop looks up the syntax anew for each file.
// It gives up at once when no address is known or the service was interrupted.
bool MCStoreSCU::Reassociate(const std::vector<MCPresentationContext>& contexts)
{
    if (m_strPeerHost.IsEmpty() || m_nPeerPort == 0 || IsInterrupted()) return false;
    AppendLogMessage("# The association was lost: the next files go on a new one\r\n\r\n");
    if (!Connect(m_strPeerHost, m_nPeerPort)) return false;
    if (!RequestAAssociate("C-STORE", contexts) || !GetAAssociateAC())
    {
        Close();
        return false;
    }
    // Message IDs are numbered per association and start over with the new one.
    m_nRequestsSent = 0;
    return true;
}

// Builds one C-MOVE-RSP from the counters and sends it on the provider's association. A response
// that is not final carries the pending status 0xFF00.
void MCStoreSCU::SendMoveProgress(MCServiceCP* provider, MCNetFieldArray& request, bool final,
                                  unsigned int remaining)
{
    AddDetailLine("Sending C-MOVE-RSP");
    unsigned short status = 0xFF00;
    if (final)
    {
        // Cancel takes precedence over the counts. With 3 completed and 1 failed the status is
        // 0xB000, complete with failures or warnings; with 0 completed, 0 warnings and 4 failed it
        // is 0xA702, unable to perform the sub-operations. Warnings alone also give 0xB000.
        if (m_bCancelled)
            status = 0xFE00;
        else if (m_nFailed == 0 && m_nWarning == 0)
            status = 0x0000;
        else if (m_nFailed > 0 && m_nCompleted == 0 && m_nWarning == 0)
            status = 0xA702;
        else
            status = 0xB000;
    }
    MCNetFieldArray fields;
    std::unique_ptr<MCNetData> message(MCNetCMoveSCP::CreateRetrieveRSP(
        0x8021, provider->GetMaximumPDULength(), request, provider->GetContextID(), status,
        (unsigned short)std::min(remaining, 0xFFFFu), (unsigned short)std::min(m_nCompleted, 0xFFFFu),
        (unsigned short)std::min(m_nFailed, 0xFFFFu), (unsigned short)std::min(m_nWarning, 0xFFFFu), fields));
    // The response is encoded again because its data set has to follow the command. Success
    // carries no list, and neither does a failure for which no UID is known.
    if (final && status != 0x0000 && !m_vFailedUIDs.empty())
    {
        // A final response with failures names the objects that were not stored.
        CStringA list;
        // The UIDs form one multi-valued element, and DICOM separates such values with a
        // backslash.
        for (const CStringA& uid : m_vFailedUIDs)
            list += (list.IsEmpty() ? CStringA() : CStringA("\\")) + uid;
        MCNetFieldArray identifier;
        MCNetPDataTF::SetText(identifier, 0x0008, 0x0058, list);
        // Encoded as the C-MOVE request's own data set was.
        const unsigned char code = provider->DataSetCode();
        // 0x0101 in this field says that no data set follows; another value announces one. Without
        // the change the requester would not expect the list.
        MCNetPDataTF::SetUS(fields, 0x0000, 0x0800, 0x0102);
        ByteWriter w;
        MCNetPDataTF::AppendCommand(w, provider->GetContextID(), fields, provider->GetMaximumPDULength());
        MCNetPDataTF::AppendDataSet(w, provider->GetContextID(), identifier, code,
                                    provider->GetMaximumPDULength());
        message.reset(MCNetPDataTF::Finish(w));
    }
    if (!message)
    {
        AddDetailLine("C-MOVE-RSP was NOT sent");
        if (final) provider->SetResult(false);
        return;
    }
    const int size = (int)message->GetDataSize();
    const bool sent = provider->Send(message->GetData(), size, 0) == size;
    AddDetailLine(sent ? "C-MOVE-RSP was sent" : "C-MOVE-RSP was NOT sent");
    provider->AppendLogMessage(sent ? "    - C-MOVE-RSP was sent\r\n" + fields.ToString() + "\r\n\r\n"
                                    : "    - C-MOVE-RSP was NOT sent\r\n" + fields.ToString() + "\r\n\r\n");
    if (final)
    {
        // The provider's result is good only for a final 0x0000 that went out completely, so a
        // move that ended with warnings is not recorded as a success.
        provider->SetResult(sent && status == 0x0000);
        MCServicePool::UpdateServiceData(provider);
    }
}

// Cuts the data set into messages and sends them in order. True means the request left this side,
// not that the object was stored; GetCStoreResponse tells that. The bytes must stay valid during
// the call, as each piece points into them.
bool MCStoreSCU::SendCStoreRequest(unsigned char, unsigned int fileNumber, unsigned int fileCount,
                                   unsigned char contextID, unsigned short moveOriginatorID,
                                   CStringA sopClassUID, CStringA sopInstanceUID, const unsigned char* data,
                                   unsigned long length)
{
    if (GetSocket() == -1) return false;
    CStringA line, text;
    text.Format("# Sending C-STORE-RQ to AE Title \"%s\"...\r\n", (const char*)GetPeerAETitle());
    if (length == 0)
    {
        AppendLogMessage(text);
        return true;
    }
    MCNetCStoreSCU builder(GetMaximumPDULength());
    const unsigned long piece = builder.GetPieceSize();
    // Each request of the association is numbered on from the service's Message ID; a peer of
    // this title expects the number of files of the association instead.
    const unsigned short messageID = GetPeerAETitle() == "KELMOWEB"
                                         ? (unsigned short)fileCount
                                         : (unsigned short)(GetMessageID() + m_nRequestsSent);
    // Counted before anything is sent, so a request that fails part way has used up its Message ID
    // and the next one gets another.
    ++m_nRequestsSent;
    uint64_t lastAction = 0;
    for (unsigned long offset = 0; offset < length;)
    {
        // With a piece size of 16000 and 40000 bytes, the pieces are 16000, 16000 and 8000. The
        // first is flagged first and the third last; data that fits in one piece carries both
        // flags.
        const unsigned long n = std::min(piece, length - offset);
        const bool first = offset == 0, last = offset + n == length;
        MCNetFieldArray command;
        std::unique_ptr<MCNetData> message(builder.CreateCStoreRQ(
            contextID, sopClassUID, sopInstanceUID, const_cast<unsigned char*>(data) + offset, n, first, last,
            messageID, moveOriginatorID, command));
        if (!message) return false;
        // Advanced before the progress is worked out, so the percentage includes the current piece
        // and the last one shows 100.00%.
        offset += n;
        // The activity window needs no more than a few refreshes a second.
        if (first || last || GetTickCount() - lastAction >= 250)
        {
            lastAction = GetTickCount();
            line.Format("Sending file %d from %d (%.2f%%)", (int)fileNumber, (int)fileCount,
                        100.0 * (double)offset / (double)length);
            SetAction(line);
        }
        const int size = (int)message->GetDataSize();
        if (size == 0) break;
        if (command.GetFieldCount()) text += command.ToString() + "\r\n";
        // A short send leaves the peer with a broken PDU stream, so the rest of the object is not
        // attempted.
        if (Send(message->GetData(), size, 0) != size)
        {
            AppendLogMessage(text);
            return false;
        }
    }
    AppendLogMessage(text);
    return true;
}

// Waits for the answer to the request just sent and leaves its status in m_nLastStatus. True means
// that a response was parsed, whatever its status, so callers check the status separately.
bool MCStoreSCU::GetCStoreResponse()
{
    static const AbortText kStoreAbort = {"### C-STORE request was aborted by the server\r\n",
                                          "C-STORE request was aborted by the server"};
    MCNetCStoreSCU reader(GetMaximumPDULength());
    const CStringA peer = GetPeerAETitle();
    // Cleared before waiting, so that a failed receive cannot leave the previous file's status
    // behind.
    m_nLastStatus = 0xFFFF;
    return ReceiveLoop(
        "CStoreResponse", kStoreAbort,
        [&](const std::vector<unsigned char>& buffer)
        {
            MCNetFieldArray response;
            if (!reader.GetCStoreRQResponse(const_cast<unsigned char*>(buffer.data()),
                                            (unsigned long)buffer.size(), response))
                return reader.IsPartialData() && !IsInterrupted() ? Parsed::Partial : Parsed::Failed;
            // Another PDU where the response belongs (a release request, say).
            if (response.GetFieldCount() == 0) return Parsed::Failed;
            CStringA text;
            text.Format("    - C-STORE-RSP was received from AE Title \"%s\"\r\n", (const char*)peer);
            text += response.ToString() + "\r\n";
            unsigned short status = 0xFFFF;
            const bool hasStatus = response.GetUS(0x0000, 0x0900, status);
            CStringA sopClass = response.GetText(0x0000, 0x0002);
            CStringA sopInstance = response.GetText(0x0000, 0x1000);
            CStringA line;
            line.Format("# SOP-Class-UID:%s  SOP-Instance-UID:%s %s\r\n\r\n",
                        sopClass.IsEmpty() ? "?" : (const char*)sopClass,
                        sopInstance.IsEmpty() ? "?" : (const char*)sopInstance,
                        !hasStatus               ? "?"
                        : IsStoredStatus(status) ? "was sent successfully"
                                                 : "was NOT sent successfully");
            text += line;
            AppendLogMessage(text);
            // A response without a status is kept as 0xFFFF, which cannot pass for the 0 of a full
            // success.
            m_nLastStatus = hasStatus ? status : 0xFFFF;
            return Parsed::Complete;
        });
}

// Entry point for a job given by file paths. The files are read before the connection is made, so
// the peer is not kept waiting meanwhile, and contexts are derived only if the job brings none.
bool MCStoreSCU::RequestCStore(MCNetJob& job, bool connected)
{
    auto user = std::make_unique<MCStoreSCU>(job.m_strPeerAETitle, job.m_bTLS);
    ReadJobFiles(*user, job);
    if (job.m_vContexts.empty() && !job.m_vFiles.empty()) AddContexts(job.m_vContexts, job.m_vFiles, false);
    return RequestCStore(*user, job, -1, connected);
}

// Runs a job on a service the caller owns and removes it from the pool on both ways out. The job's
// objects are released whatever the outcome.
bool MCStoreSCU::RequestCStore(MCStoreSCU& user, MCNetJob& job, int socket, bool connected)
{
    if (socket > 0) user.SetSocket(socket);
    bool ready = connected ? user.GetSocket() > 0 : user.Connect(job.m_strHost, job.m_nPort);
    if (!ready)
    {
        // Nothing goes out: the job's files are released all the same.
        ReleaseFiles(job.m_vFiles);
        user.SetServiceResult("Failed");
        MCServicePool::UpdateServiceData(&user);
        MCServicePool::RemoveService(&user);
        return false;
    }
    user.SetConnectionStatus("Connected");
    MCServicePool::UpdateServiceData(&user);
    const std::vector<std::vector<MCPresentationContext>> associations = AssociationsOf(job.m_vContexts);
    bool ok = true;
    if (associations.size() <= 1)
        ok = user.RequestCStore(job.m_Query, job.m_vFiles, job.m_vContexts, nullptr);
    else
    {
        // More contexts than one association carries: the files go class by class on one association
        // for each set of contexts, one after the other.
        unsigned int sent = 0;
        // Marks files already given to an association, so a class named in more than one set of
        // contexts is not sent twice.
        std::vector<bool> taken(job.m_vFiles.size(), false);
        for (size_t a = 0; a < associations.size(); ++a)
        {
            std::vector<MCNetFile> part;
            for (size_t f = 0; f < job.m_vFiles.size(); ++f)
            {
                MCNetFile& entry = job.m_vFiles[f];
                if (taken[f]) continue;
                const CStringA sopClass = Uid(entry.m_strSOPClassUID);
                bool here = false;
                for (const MCPresentationContext& c : associations[a])
                    here = here || c.m_strAbstractSyntax == sopClass;
                // Files of a class no context names go with the last association and fail there.
                if (!here && a + 1 < associations.size()) continue;
                taken[f] = true;
                part.push_back(entry);
                // The copy in part now owns the object. Clearing the original keeps a single
                // owner, since the send deletes what part holds.
                entry.m_pFile = nullptr;
            }
            if (part.empty()) continue;
            // The first part uses the connection already open; later ones need a new one, because
            // an association is released after its files. If connecting fails, only this part is
            // given up and the next association is still tried.
            if (sent > 0)
            {
                CStringA line;
                line.Format("# The next %u file(s) go on association %u\r\n\r\n", (unsigned)part.size(),
                            sent + 1);
                user.AppendLogMessage(line);
                if (!user.Connect(job.m_strHost, job.m_nPort))
                {
                    ReleaseFiles(part);
                    ok = false;
                    continue;
                }
            }
            // The call stands before ok so that an earlier failure cannot short-circuit it and
            // leave this part unsent.
            ok = user.RequestCStore(job.m_Query, part, associations[a], nullptr) && ok;
            ++sent;
        }
        CStringA line;
        line.Format("# The files went on %u associations\r\n\r\n", sent);
        user.AppendLogMessage(line);
        user.SetServiceResult(ok ? "Succeeded" : "Failed");
    }
    MCServicePool::UpdateServiceData(&user);
    MCServicePool::RemoveService(&user);
    return ok;
}

// Takes over the objects in files, which must already be loaded with their class and syntax, as
// nothing is read here. A socket above 0 is used as an open connection; otherwise the node's host
// and port are dialled. The return value says only that there were files to send, not that they
// were stored.
bool MCStoreSCU::RequestCStore(_SERVERLIST& node, std::vector<MCNetFile>& files, int socket)
{
    if (files.empty()) return false;
    MCNetJob job;
    // The node's text fields are fixed arrays. Bounding the length by the array size keeps the
    // read inside the field when a full one has no terminator.
    job.m_strPeerAETitle =
        Uid(CStringA(node.m_szAETitle, strnlen(node.m_szAETitle, sizeof node.m_szAETitle)));
    job.m_strHost = Uid(CStringA(node.m_szHost, strnlen(node.m_szHost, sizeof node.m_szHost)));
    job.m_nPort = node.m_nPort;
    job.m_bTLS = node.m_bTLS != 0;
    job.m_nKind = MCNetJob::kStore;
    AddContexts(job.m_vContexts, files, false);
    job.m_vFiles = files;
    // The send releases the file objects: the caller's entries must not point at them any more.
    for (MCNetFile& f : files)
        f.m_pFile = nullptr;
    MCStoreSCU user(job.m_strPeerAETitle, job.m_bTLS);
    RequestCStore(user, job, socket, socket > 0);
    return true;
}
