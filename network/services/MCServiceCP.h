// The provider side of one accepted connection: it runs the whole association from its
// constructor (request, accept, then one request after another until release, abort or
// failure), answers C-ECHO and C-FIND, files every C-STORE into the study database, answers the
// print N-services as a virtual printer and, once the association is over, reports and forwards
// what it received.
#pragma once

#include "CCStoreData.h"
#include "DicomNetUtilities.h"
#include "MCNetAAssociate.h"
#include "MCNetAssociationData.h"
#include "MCNetMessageAssembler.h"
#include "MCService.h"

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class CDicomFile;
class MCRetrieveProgress;
class NSSQLServer;

class MCServiceCP : public MCService
{
  public:
    // Takes the accepted socket (and owns it) and runs the association to its end. tls, when not
    // null, marks the transcript header only: the transport itself is set up by the caller.
    MCServiceCP(int socket, sockaddr_in& peer, char* tls);
    ~MCServiceCP() override;

    // What the listener's connection thread runs for each accepted connection: the association,
    // then the filing report and forwarding, then the end of the service.
    static void ServeConnection(int socket, const sockaddr_in& peer);

    bool GetAAssociateRQ(MCNetAAssociate& associate, _A_ASSOCIATE_RQ& request);
    bool SendAAssociateAC(MCNetAAssociate& associate, _A_ASSOCIATE_RQ& request);
    // Reads the next request: its command set and, when one came, its data set (a new object).
    bool GetServiceRQ(MCNetFieldArray& command, MCNetData*& data);
    // Decodes one request from gathered bytes (the form the dump analyser shares); true when whole.
    bool GetReceivedData(unsigned char* bytes, unsigned long size, MCNetFieldArray& command,
                         MCNetData*& data);
    bool SendAReleaseAC();
    bool SendCEchoRSP(MCNetFieldArray request);
    bool SendCFindRSP(MCNetFieldArray request, MCNetData* data);

    // Storage (filing and forwarding).
    // Files one data set received in the syntax; the stored object (header only) comes back.
    bool WriteFile(MCNetData* data, CStringA transferSyntax, CDicomFile*& file);
    bool UpdateDatabase();
    bool ForwardFiles(CStringA peerAETitle);
    bool ForwardFiles(CStringA peerAETitle, CStringA nodeAETitle, CStringA host, unsigned int port, bool tls);
    void DeleteFiles();

    // Retrieves: the objects the identifier matches go out as C-STORE sub-operations with pending
    // responses and a final response that tells what came of them; C-GET's on this association.
    bool SendCGetRSP(MCNetFieldArray request, std::vector<MCPresentationContext>& contexts, MCNetData*& data);
    // C-MOVE's go on a second association to the Move Destination of the request, a node of the
    // node list; an unknown or unreachable destination still gets its final response.
    bool SendCMoveRSP(MCNetFieldArray request, MCNetData*& data);
    // A retrieve whose identifier cannot be matched is answered with a failure and its reason in the
    // transcript: the answer's sending, or nothing when the identifier can be used.
    std::optional<bool> RefuseUnusableIdentifier(bool move, const MCNetFieldArray& identifier,
                                                 MCNetFieldArray& request);
    // The sub-operations on this association; true when the final response was sent.
    bool RequestCStore(MCNetFieldArray request, std::vector<CCStoreData>& objects,
                       std::vector<MCPresentationContext> contexts, bool withMoveOriginator);
    bool SendCStoreRequest(unsigned long number, unsigned long total, unsigned char contextID,
                           unsigned short moveOriginatorID, CStringA sopClassUID, CStringA sopInstanceUID,
                           const unsigned char* data, unsigned long length);
    // Waits for the answer to the last sub-operation: true with its status once it came. A
    // C-CANCEL-RQ of the retrieve arriving meanwhile sets cancelled.
    bool GetCStoreResponse(unsigned short& status, bool& cancelled);

    unsigned char GetContextID() const { return m_nContextID; }
    // The code the field lists encode and decode the request's data sets with.
    unsigned char DataSetCode() const;
    void SetResult(bool result) { m_bResult = result; }
    unsigned long GetFileDataCount() const { return (unsigned long)m_vcFileData.size(); }
    CDicomFile* GetFileData(unsigned long index) const
    {
        return index < m_vcFileData.size() ? m_vcFileData[index] : nullptr;
    }
    std::vector<CDicomFile*>& GetFileDataArray() { return m_vcFileData; }
    void SetIsFromCMove(bool on) { m_bIsFromCMove = on; }
    bool IsFromCMove() const { return m_bIsFromCMove; }
    unsigned int GetFailedFilesWritten() const { return m_nFailedFilesWritten; }
    bool IsPartialData() const { return m_bPartialData; }
    unsigned int GetServiceKind() const { return m_nServiceKind; }
    const MCNetAssociationData& GetAssociationData() const { return m_associationData; }
    // Whether the peer (calling AE title and IPv4 address) is an entry of the node list; a node
    // marked for TLS counts only on a TLS connection.
    static bool IsKnownPeer(const CStringA& callingAETitle, const CStringA& address, bool overTLS);

    // Whether a C-CANCEL-RQ for the request in hand (by its Message ID) has arrived, looked for
    // between responses without waiting. Any other message that arrived instead waits for the
    // request loop; a lost connection also ends the request (true).
    bool CancelArrived();

  protected:
    // For a transport that wraps the socket (TLS): whether this connection runs over it.
    bool m_bOverTLS = false;

  private:
    enum class Wait
    {
        Ok,
        Failed // the wait ended without the bytes: texts and result are set
    };

    void RunAssociation(char* tls);
    bool OpensWithTLS();
    void RequestLoop();
    // Checkpoints and closes the connection the association filed through, once nothing more is filed.
    void EndFiling();
    // Makes at least `need` unread bytes available in the input buffer.
    Wait Fill(size_t need, const char* dumpLabel);
    // Reads one whole PDU; its body stays in the input buffer until the next read.
    Wait ReadPDU(uint8_t& type, std::span<const uint8_t>& body, const char* dumpLabel, uint32_t limit);
    // Gathers PDUs until the assembler holds one whole message (type 0x04), or a release (0x05)
    // or abort (0x07) PDU came. Protocol faults abort the association. largest grows with the
    // largest single PDU read.
    Wait NextMessage(uint8_t& type, uint64_t& largest, const char* dumpLabel);
    // Done with the assembled message: a further one already whole in the same PDU waits for the
    // next NextMessage.
    void FinishMessage();
    // Writes what has arrived of a C-STORE request's data set into the file the filing made ahead.
    void WriteAheadOfFiling();
    // A retrieve's final response (or one of its pending ones) on the retrieve's context.
    bool SendRetrieveRSP(bool move, MCNetFieldArray& request, unsigned char contextID, unsigned short status,
                         const MCRetrieveProgress& progress, bool final);
    void FailedWait(const char* dumpLabel);
    // The limit of the wait in progress (m_nWaitSeconds, else the service time-out).
    uint64_t WaitLimitMilliseconds() const;
    // Waits (up to the service time-out from m_nWaitStart) until the socket has bytes to read.
    bool WaitReadable();
    void SendAAbort(unsigned char reason, const char* why);
    bool SendAAssociateRJ(unsigned char result, unsigned char source, unsigned char reason, const char* why);
    bool IsAcceptedContext(unsigned char id) const;
    void SelectTransferSyntax();
    // The transfer syntax accepted for the presentation context; empty for an unknown one.
    CStringA SyntaxOfContext(unsigned char id) const;
    // listed: whether the request's fields go into the transcript (a print N-service that is
    // switched off is not listed).
    void Unsupported(MCNetFieldArray& command, MCNetData*& data, bool listed = true);
    // Answers a print N-service as the virtual printer; the association goes on either way.
    void HandlePrint(MCNetFieldArray& command, MCNetData*& data);
    // Whether the context negotiated the colour print meta class.
    bool IsColorPrintContext(unsigned char contextID) const;
    // What the C-ECHO, C-FIND, C-MOVE and C-GET requests share: the received lines and the listed
    // command, then the answer (only when a data set came, if the request needs one) between its
    // sending and sent lines. False ends the association.
    bool AnswerCRequest(const char* request, MCNetFieldArray& command, bool needsData, const MCNetData* data,
                        const std::function<bool()>& answer);
    bool HandleStore(MCNetFieldArray& command, MCNetData*& data, uint64_t waitStart);
    // Files the data set and answers the request; the transcript's lines of both, and the answer's
    // fields, come back for the caller to write once the answer has gone.
    bool SendCStoreRSP(const MCNetFieldArray& request, MCNetData*& data, MCNetFieldArray& response,
                       CStringA& transcript);
    void ListFields(MCNetFieldArray& fields);
    void AppendDump(const unsigned char* data, size_t size);

    CStringA m_strPeerAddress;
    uint32_t m_nServiceKind = 0;
    CStringA m_strLastService;
    MCNetAssociationData m_associationData;
    bool m_bResult = true;
    unsigned char m_nContextID = 0;
    CStringA m_strTransferSyntax = "1.2.840.10008.1.2.1";
    unsigned char m_nTransferSyntax = 1;
    bool m_bPartialData = false;
    unsigned short m_nCommandField = 0;
    bool m_bIsFromCMove = false;
    unsigned short m_nMoveOriginatorID = 0;
    std::vector<CDicomFile*> m_vcFileData;
    // The study database connection the association's objects are filed through, opened by the first.
    std::unique_ptr<NSSQLServer> m_pFilingDB;
    bool m_bAllFilesWritten = true;
    unsigned int m_nFailedFilesWritten = 0;
    unsigned int m_nFileCount = 0;
    CStringA m_strCreatedInstanceUID;

    // Received bytes not yet consumed start at m_nInputStart.
    // Received bytes. The room a receive is about to fill is not cleared first: an object of a few
    // hundred kilobytes would otherwise be zeroed a chunk at a time before every read.
    template <class T> struct UnclearedAllocator : std::allocator<T>
    {
        template <class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
        template <class U, class... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<uint8_t, UnclearedAllocator<uint8_t>> m_vInput;
    // Bytes were received since our last answer, which would have acknowledged them.
    bool m_bAckOwed = false;
    // Waits in which the peer sent nothing until it had our acknowledgement (Fill).
    unsigned m_nAckWaits = 0;
    size_t m_nInputStart = 0;
    uint64_t m_nWaitStart = 0;
    // When the connection was taken: the TLS handshake and the association request together must
    // arrive within the association request time-out from then.
    uint64_t m_nConnectedAt = 0;
    // The limit of the wait in progress, in seconds: 0 for the service time-out.
    int m_nWaitSeconds = 0;
    MCNetMessageAssembler m_assembler;
    bool m_bMessageWaiting = false;
    // A release or abort PDU read while looking for a cancel; the request loop takes it next.
    uint8_t m_nControlWaiting = 0;
    // Set while a sub-operation's answer is awaited.
    bool m_bKeepSocketOnSilence = false;
    bool m_bDumpStarted = false;
    // Message ID of the sub-operation's C-STORE-RQ in hand.
    unsigned short m_nSubOperationID = 0;
};
