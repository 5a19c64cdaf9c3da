// The query service user (C-FIND): one query on its own association, collecting the identifier of
// every pending response until the final one; run on the caller's thread, or on a query thread
// that the caller can cancel.
#pragma once

#include "MCNetFieldArray.h"
#include "MCServiceCU.h"
#include "PlatformShims.h"

#include <atomic>
#include <vector>

class MCFindSCU : public MCServiceCU
{
  public:
    // The record shared by CFindThread and whoever starts it; the application fills it too, so
    // the order of its fields is part of the interface.
    struct CFINDARG
    {
        HANDLE m_hThread = nullptr;
        unsigned int m_nThreadID = 0;
        // -1 until the query has connected; then its socket.
        std::atomic<int> m_nSocket{-1};
        CStringA m_strPeerAETitle;
        CStringA m_strHost;
        unsigned int m_nPort = 0;
        bool m_bTLS = false;
        CStringA m_strLevel;
        MCNetFieldArray m_Identifier;
        std::vector<MCNetFieldArray>* m_pResults = nullptr;
        std::atomic<bool> m_bResult{false};
        std::atomic<bool> m_bDone{false};
        // The query's service, published with the socket: a cancel stops that service through
        // the pool, never a descriptor number that may have been closed and handed out again.
        std::atomic<unsigned int> m_nServiceID{0};
    };

    MCFindSCU(CStringA peerAETitle, bool tls);
    ~MCFindSCU() override;

    // The whole query on a connected service: association, C-FIND, responses, release. False
    // also when the final response carries a failure status.
    bool RequestCFind(MCNetFieldArray identifier, CStringA level, std::vector<MCPresentationContext> contexts,
                      std::vector<MCNetFieldArray>& results);
    bool SendCFindRequest(CStringA level, MCNetFieldArray identifier);
    bool GetCFindResponse(std::vector<MCNetFieldArray>& results);
    // The status of the final response (0xFFFF before one arrived).
    unsigned short GetFinalStatus() const { return m_nFinalStatus; }

    // The context a query of the level goes to: Patient Root for PATIENT, the worklist model for
    // WORKLIST, Study Root otherwise; id 1, implicit then explicit little endian.
    static MCPresentationContext QueryContext(const CStringA& level);

    // One query with the network time-out; false when the connection fails.
    static bool RequestCFind(CStringA peerAETitle, CStringA host, unsigned int port, bool tls, CStringA level,
                             MCNetFieldArray identifier, std::vector<MCNetFieldArray>& results);
    // The query thread: runs the record's query with a 3-second socket time-out, then sets the
    // result and, last, done.
    static void* CFindThread(void* record);
    // Runs CFindThread and waits for it; once *cancel is set the query's service is stopped.
    static bool RequestCFindCancel(bool* cancel, CStringA peerAETitle, CStringA host, unsigned int port, bool tls,
                                   CStringA level, MCNetFieldArray identifier, std::vector<MCNetFieldArray>& results);

  private:
    unsigned short m_nFinalStatus = 0xFFFF;
};
