// The storage service user (C-STORE): sends a list of objects over one association, each converted
// to the transfer syntax the peer accepted for its class, and, when it carries out a C-MOVE's
// sub-operations for the provider, reports the move's progress on the provider's association.
#pragma once

#include "CCStoreData.h"
#include "DicomNetSettings.h"
#include "MCNetFieldArray.h"
#include "MCNetFile.h"
#include "MCServiceCU.h"

#include <utility>
#include <vector>

class CDicomFile;
class MCNetJob;
class MCServiceCP;

class MCStoreSCU : public MCServiceCU
{
  public:
    MCStoreSCU(CStringA peerAETitle, bool tls);
    ~MCStoreSCU() override;

    // Sends every file on a new association. True when the association was released and every
    // file was stored. On return every file object of the list has been deleted and set to null.
    bool RequestCStore(MCNetFieldArray identifier, std::vector<MCNetFile>& files,
                       std::vector<MCPresentationContext> contexts, MCServiceCP* provider);
    // The same for files given by path, read here one at a time. With a provider (a C-MOVE's
    // sub-operations), identifier is the C-MOVE request command and a C-MOVE-RSP goes out on the
    // provider's association after every file, the final one after the last.
    bool RequestCStore(MCNetFieldArray identifier, std::vector<CCStoreData>& files,
                       std::vector<MCPresentationContext> contexts, MCServiceCP* provider);

    // The job's files read (those not read yet) and its contexts built when it has none, then the
    // whole send on a new connection unless connected is set; the service is published and
    // removed from the pool at the end.
    static bool RequestCStore(MCNetJob& job, bool connected);
    // The job's send on the given user and socket, without reading files or building contexts.
    static bool RequestCStore(MCStoreSCU& user, MCNetJob& job, int socket, bool connected);
    // A send of the files to the node (with its TLS flag); false for an empty list.
    static bool RequestCStore(_SERVERLIST& node, std::vector<MCNetFile>& files, int socket);

    // One C-STORE-RQ with its data set, cut into fragments that fit the peer's PDU length.
    bool SendCStoreRequest(unsigned char reserved, unsigned int fileNumber, unsigned int fileCount,
                           unsigned char contextID, unsigned short moveOriginatorID, CStringA sopClassUID,
                           CStringA sopInstanceUID, const unsigned char* data, unsigned long length);
    // Waits for the response to the last request: true when one arrived, its status in status.
    bool GetCStoreResponse();
    unsigned short GetLastStatus() const { return m_nLastStatus; }

    // An association carries at most this many presentation contexts (their IDs are odd bytes).
    static constexpr size_t kMaxContexts = 128;
    // Appends the presentation contexts for a list of files, classes in the order they first appear:
    // per SOP class one context for each transfer syntax its files are stored in (other than little
    // endian) holding that syntax alone, JPEG 2000 lossless alone when asked (not for ultrasound),
    // explicit and implicit little endian together, and for the ultrasound multi-frame classes JPEG
    // Baseline alone (and JPEG lossless alone when asked), which a send takes only when the peer
    // accepted nothing that keeps the object as it is. A class whose contexts do not fit in the
    // association being filled starts another, its IDs counted from 1 again (AssociationsOf).
    static void AddContexts(std::vector<MCPresentationContext>& contexts, const std::vector<MCNetFile>& files,
                            bool j2kLossless, bool ultrasoundJpegLossless = false);
    // The same for (SOP class, transfer syntax) pairs.
    static void AddContexts(std::vector<MCPresentationContext>& contexts,
                            const std::vector<std::pair<CStringA, CStringA>>& objects, bool j2kLossless,
                            bool ultrasoundJpegLossless = false);
    // The contexts of each association a list made by AddContexts needs: it is cut before every
    // context numbered 1 but the first.
    static std::vector<std::vector<MCPresentationContext>>
    AssociationsOf(const std::vector<MCPresentationContext>& contexts);
    // Reads the files of the job that have no file object yet (a failed read leaves none).
    static void ReadJobFiles(MCStoreSCU& user, MCNetJob& job);
    // Deletes every file object of the list and sets it to null.
    static void ReleaseFiles(std::vector<MCNetFile>& files);

    // Whether the status of a C-STORE-RSP means the object was stored (success or a warning).
    static bool IsStoredStatus(unsigned short status)
    {
        return status == 0x0000 || (status & 0xF000) == 0xB000;
    }

  private:
    // The accepted context for a SOP class that keeps an object stored in ownSyntax best (its own
    // syntax, then a lossless one, then a lossy one): its id and transfer syntax; false when none.
    bool FindAcceptedSyntax(const std::vector<MCPresentationContext>& proposed, const CStringA& sopClass,
                            unsigned char& contextID, CStringA& syntax, const CStringA& ownSyntax = "") const;
    void NotSent(const CStringA& path, const CStringA& reason);
    // The C-MOVE-RSP after a sub-operation: pending, or final once the list is done.
    void SendMoveProgress(MCServiceCP* provider, MCNetFieldArray& request, bool final,
                          unsigned int remaining);

    // Opens a new association with the same contexts on the peer of the last one, after the peer
    // dropped it; false when none could be had.
    bool Reassociate(const std::vector<MCPresentationContext>& contexts);

    unsigned short m_nLastStatus = 0;
    // The C-MOVE this list serves was canceled by its requester.
    bool m_bCancelled = false;
    // Requests sent on the current association: each takes the next Message ID.
    unsigned short m_nRequestsSent = 0;
    // The peer's address, kept from the first association of a list.
    CStringA m_strPeerHost;
    unsigned int m_nPeerPort = 0;
    // Sub-operation counts of the current list.
    unsigned int m_nCompleted = 0;
    unsigned int m_nFailed = 0;
    unsigned int m_nWarning = 0;
    std::vector<CStringA> m_vFailedUIDs;
};
