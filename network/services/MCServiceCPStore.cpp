// The storage side of the provider: filing each received object, answering it, and reporting and
// forwarding the association's objects once it is over.
#include "CDicomFile.h"
#include "DicomNetLib.h"
#include "MCEchoSCU.h"
#include "MCNetCStoreSCP.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "MCStoreSCU.h"
#include "NSSQLServer.h"
#include "PlatformShims.h"
#include "DeleteOwned.h"

#include <memory>

namespace
{
// C-STORE response statuses. SendCStoreRSP picks one of the three once the filing has ended, so
// the sender is told the real outcome.
constexpr unsigned short kSuccess = 0x0000;
constexpr unsigned short kOutOfResources = 0xA700;
constexpr unsigned short kCannotUnderstand = 0xC000;

// An absent element and a blank one both come back as an empty string, so ForwardFiles needs a
// single test to skip an object without its UIDs.
CStringA TextOf(CDicomFile* file, unsigned short group, unsigned short element)
{
    CDicomTag* tag = file->GetTag(group, element);
    if (!tag) return CStringA();
    CStringA text = tag->GetAsciiString();
    text.Trim();
    return text;
}
} // namespace

// False ends the exchange with nothing acknowledged: either the data set was empty or the answer
// could not be sent. An object that was answered but not filed still returns true, with the
// failure kept in m_bResult and the service result.
bool MCServiceCP::HandleStore(MCNetFieldArray& command, MCNetData*& data, uint64_t waitStart)
{
    const CStringA peer = GetPeerAETitle();
    CStringA line;
    line.Format("C-STORE-RQ was received from AE Title \"%s\"", peer.GetString());
    InsertLog(line);
    // The transcript's lines of the request and its filing are written once the answer has gone: the
    // sender waits for the filing and the answer only.
    CStringA transcript = "# " + line + "\r\n";
    // Called once on either path. On the normal path it runs after SendCStoreRSP, so turning the
    // command into text adds nothing to the sender's wait.
    auto listRequest = [&]
    {
        if (command.GetFieldCount() > 0) transcript += command.ToString() + "\r\n";
    };
    if (!data || data->GetDataSize() == 0)
    {
        listRequest();
        AppendLogMessage(transcript);
        SetServiceResult("Failed");
        return false;
    }
    unsigned short originator = 0;
    CStringA moveLine;
    // Only the first non-zero originator ID is taken. Later objects find m_nMoveOriginatorID set
    // and skip the lookup, so ConnectServices is tried once while that ID stands.
    if (m_nMoveOriginatorID == 0 && command.GetUS(0x0000, 0x1031, originator) && originator != 0)
    {
        m_nMoveOriginatorID = originator;
        if (MCServicePool::ConnectServices(this, originator))
            moveLine.Format("    - Response to C-MOVE-RQ (Message ID: \"%XH\")\r\n", originator);
    }
    InsertLog("Sending C-STORE-RSP");
    MCNetFieldArray response;
    CStringA filing;
    // Files the object, frees the data set and sends the answer. From here on data is null,
    // whatever the result.
    const bool sent = SendCStoreRSP(command, data, response, filing);
    listRequest();
    transcript += moveLine;
    transcript += filing;
    AppendLogMessage(transcript);
    if (!sent)
    {
        InsertLog("The C-STORE-RSP was NOT sent");
        SetServiceResult("Failed");
        return false;
    }
    ListFields(response);
    // m_bAllFilesWritten covers all objects so far, not just this one. After one failed filing,
    // each later object passes here as well, and its "Failed" replaces the "File ... was received"
    // result that SendCStoreRSP has just set.
    if (!m_bAllFilesWritten)
    {
        InsertLog("Some files were not received correctly");
        AppendLogMessage("\r\n==========================================\r\n### Some files were not received "
                         "correctly\r\n==========================================\r\n\r\n");
        SetServiceResult("Failed");
        m_bResult = false;
    }
    InsertLog("C-STORE-RSP was sent");
    line.Format("    - Total file time %d ms\r\n\r\n", (int)(GetTickCount() - waitStart));
    AppendLogMessage(line);
    // The detail lines are kept in debug mode only.
    if (IsDebugMode())
    {
        // Turns the transcript line into a log line: "    - Total file time 12 ms" becomes "#
        // Total file time 12 ms", and the two CRLF pairs become two plain newlines.
        line.Replace("    - ", "# ");
        line.Replace("\r\n\r\n", "\n\n");
        InsertLog(line);
    }
    return true;
}

// Takes over data and nulls the caller's pointer. The transcript text is only collected here;
// HandleStore writes it after the answer has gone.
bool MCServiceCP::SendCStoreRSP(const MCNetFieldArray& request, MCNetData*& data, MCNetFieldArray& response,
                                CStringA& transcript)
{
    // Worked out now because data is deleted before the figure is printed. 5242880 bytes give
    // 5.00.
    const double megabytes = data ? (double)data->GetDataSize() / 1048576.0 : 0.0;
    CDicomFile* file = nullptr;
    bool unparsable = false;
    CStringA report;
    // Made for the first object and then reused, so objects of one association share a filing
    // connection until UpdateDatabase has passed it on and calls EndFiling.
    if (!m_pFilingDB) m_pFilingDB = std::make_unique<NSSQLServer>();
    const bool written =
        WriteFileToDatabase(this, data, m_strTransferSyntax, file, report, &unparsable, m_pFilingDB.get());
    if (!written) ++m_nFailedFilesWritten;
    m_bAllFilesWritten = m_bAllFilesWritten && written;
    ++m_nFileCount;
    // m_vcFileData owns the files it holds, and DeleteFiles frees them. A file object left by a
    // failed filing is deleted here, since nothing else would refer to it.
    if (written && file)
        m_vcFileData.push_back(file);
    else
        delete file;
    // The sender learns whether its object was kept: a data set that cannot be read, or one that
    // could not be filed, is not reported as stored.
    const unsigned short status = written ? kSuccess : unparsable ? kCannotUnderstand : kOutOfResources;
    delete data;
    data = nullptr;

    MCNetCStoreSCP builder(GetMaximumPDULength());
    std::unique_ptr<MCNetData> message(builder.CreateCStoreRSP(request, m_nContextID, response, status));
    // A short count is treated like a failed send: part of a PDU is no answer to the peer.
    const bool sent = message && Send(message->GetData(), (int)message->GetDataSize(), 0) ==
                                     (int)message->GetDataSize();
    if (sent)
    {
        // The answer acknowledged what came with it.
        m_bAckOwed = false;
        // While the peer reads the answer and sends its next object, the file that object goes into
        // is made.
        if (m_pFilingDB) m_pFilingDB->PrepareNextFile();
    }

    CStringA line;
    line.Format("    - File Size: %.2fMB\r\n", megabytes);
    transcript += line;
    transcript += report;
    transcript += "\r\n    - Sending C-STORE-RSP...\r\n";
    transcript += sent ? "    - C-STORE-RSP was sent\r\n" : "    - C-STORE-RSP was NOT sent\r\n\r\n";
    // The number counts the files kept, while m_nFileCount also counts those that failed. After
    // three objects with one failure it reads 2, and m_nFileCount is 3.
    line.Format("File %lu was received (file size: %.2f MBytes)", (unsigned long)m_vcFileData.size(),
                megabytes);
    SetServiceResult(line);
    return sent;
}

// Files one object without answering it. Unlike SendCStoreRSP it leaves m_vcFileData and
// m_bAllFilesWritten alone, so a file handed back is the caller's to keep or delete.
bool MCServiceCP::WriteFile(MCNetData* data, CStringA transferSyntax, CDicomFile*& file)
{
    CStringA report;
    const bool written = WriteFileToDatabase(this, data, transferSyntax, file, report);
    AppendLogMessage(report);
    if (!written) ++m_nFailedFilesWritten;
    return written;
}

void MCServiceCP::DeleteFiles()
{
    DeleteOwned(m_vcFileData);
}

// The filing connection must still exist while FileReceivedObjects runs, so EndFiling comes after
// it, and on the empty path too. Having nothing to file returns false but does not mark the
// service as failed.
bool MCServiceCP::UpdateDatabase()
{
    if (m_vcFileData.empty())
    {
        EndFiling();
        return false;
    }
    const bool filed = FileReceivedObjects(m_vcFileData, m_bIsFromCMove, m_pFilingDB.get());
    EndFiling();
    if (!filed)
    {
        m_bResult = false;
        return false;
    }
    InsertLog("");
    return true;
}

bool MCServiceCP::ForwardFiles(CStringA peerAETitle)
{
    CStringA node, host;
    unsigned int port = 0;
    bool tls = false;
    DNL_GetForwarderHost(node, host, port, tls);
    return ForwardFiles(peerAETitle, node, host, port, tls);
}

bool MCServiceCP::ForwardFiles(CStringA peerAETitle, CStringA nodeAETitle, CStringA host, unsigned int port,
                               bool tls)
{
    // Objects never go back to the node that sent them.
    if (m_vcFileData.empty() || nodeAETitle.IsEmpty() || host.IsEmpty() || port == 0 ||
        nodeAETitle == peerAETitle)
        return false;
    // The node is asked for an echo first, so no files are read and no job is queued for one that
    // does not answer.
    if (!MCEchoSCU::RequestCEcho(nodeAETitle, host, port, tls)) return false;

    std::vector<MCNetFile> records;
    for (CDicomFile* received : m_vcFileData)
    {
        const CStringA sopClass = TextOf(received, 0x0008, 0x0016);
        const CStringA sopInstance = TextOf(received, 0x0008, 0x0018);
        if (sopClass.IsEmpty() || sopInstance.IsEmpty()) continue;
        // Each file is opened afresh from its path for the job. The received object stays with
        // m_vcFileData, so DeleteFiles does not pull it from under a job still waiting to run.
        auto file = std::make_unique<CDicomFile>();
        if (!file->ReadFileForSerialization(received->GetPathFileName(), true)) continue;
        MCNetFile record;
        record.m_strSOPClassUID = sopClass;
        record.m_strSOPInstanceUID = sopInstance;
        record.m_strFilePath = received->GetPathFileName();
        record.m_strTransferSyntax = file->GetTransferSyntax();
        record.m_strTransferSyntax.Trim();
        record.m_pFile = file.release();
        records.push_back(record);
    }
    // Objects without UIDs or with an unreadable file were skipped above. The rest are still
    // forwarded, and only an empty list stops the job.
    if (records.empty()) return false;

    auto job = std::make_unique<MCNetJob>();
    job->m_nKind = MCNetJob::kStore;
    job->m_strPeerAETitle = nodeAETitle;
    job->m_strHost = host;
    job->m_nPort = port;
    job->m_bTLS = tls;
    MCStoreSCU::AddContexts(job->m_vContexts, records, false);
    job->m_vFiles = records;
    // release() gives the job to the queue; nothing here may touch or free it afterwards. True
    // means queued, not delivered.
    DNL_AddNetJob(job.release());
    return true;
}
