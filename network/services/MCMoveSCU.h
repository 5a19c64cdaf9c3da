// The retrieve service user (C-MOVE): asks a node to send studies or series to this node's own
// listener and follows the sub-operation counts until the final response; the provider that
// receives the objects is linked to it, so that objects it could not file fail the retrieve.
#pragma once

#include "MCNetFieldArray.h"
#include "MCServiceCU.h"

#include <mutex>
#include <vector>

class MCNetJob;
class MCServiceCP;

class MCMoveSCU : public MCServiceCU
{
  public:
    MCMoveSCU(CStringA peerAETitle, bool tls);
    ~MCMoveSCU() override;

    // Links (or, with null, unlinks) the provider receiving this retrieve's objects.
    void SetServiceCP(MCServiceCP* provider);

    // The whole retrieve on a connected service. True only when the final response is a success
    // with no failed sub-operation and the linked provider filed every object it received.
    bool RequestCMove(std::vector<MCPresentationContext> contexts, MCNetFieldArray identifier);
    bool SendCMoveRequest(MCNetFieldArray identifier, MCPresentationContext context);
    // Follows the responses to the final one; false on a failure status, an abort, a silent or
    // closed peer or a stop request.
    bool GetCMoveResponse();

    // The job's retrieve on a new connection, published and removed from the pool at the end.
    static bool RequestCMove(MCNetJob& job);
    // The Study Root move context every retrieve of the application proposes.
    static MCPresentationContext MoveContext();

    unsigned int GetRemaining() const { return m_nRemaining; }
    unsigned int GetCompleted() const { return m_nCompleted; }
    unsigned int GetFailed() const { return m_nFailed; }
    unsigned int GetWarning() const { return m_nWarning; }
    unsigned int GetResponseCount() const { return m_nResponseCount; }
    unsigned short GetFinalStatus() const { return m_nFinalStatus; }

  private:
    // The linked provider's count of objects it could not file (0 without one).
    unsigned int ProviderWriteFailures(bool& linked);

    std::mutex m_linkMutex;
    MCServiceCP* m_pServiceCP = nullptr;
    unsigned int m_nRemaining = 0;
    unsigned int m_nCompleted = 0;
    unsigned int m_nResponseCount = 0;
    unsigned int m_nFailed = 0;
    unsigned int m_nWarning = 0;
    unsigned short m_nFinalStatus = 0xFFFF;
};
