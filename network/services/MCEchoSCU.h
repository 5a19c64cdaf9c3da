// The verification service user (C-ECHO): the echo button of the network window and the
// forwarder's check of a node before it sends.
#pragma once

#include "MCServiceCU.h"

#include <atomic>

class MCEchoSCU : public MCServiceCU
{
  public:
    MCEchoSCU(CStringA peerAETitle, bool tls);

    // The whole verification on a connected service: association, C-ECHO, release.
    bool RequestCEcho(std::vector<MCPresentationContext> contexts);
    bool SendCEchoRequest();
    bool GetCEchoResponse();

    // One complete echo on the Verification context in Implicit VR Little Endian, with a
    // 3-second time-out; false when the connection fails.
    // failure, when given, receives the service's GetFailure when the echo failed.
    static bool RequestCEcho(CStringA peerAETitle, CStringA host, unsigned int port, bool tls,
                             CStringA* failure = nullptr);
};

// The record of the echo's thread form.
struct CEchoThreadData
{
    CStringA m_strPeerAETitle;
    CStringA m_strHost;
    unsigned int m_nPort = 0;
    bool m_bTLS = false;
    std::atomic<bool> m_bResult{false};
    std::atomic<bool> m_bDone{false};
};

// Runs MCEchoSCU::RequestCEcho with the record's node, stores the result, then sets done.
void* CEchoThread(void* record);
