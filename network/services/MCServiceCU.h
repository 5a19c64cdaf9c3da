// The requester side of one association: a TCP (or, for a TLS node, TLS) connection opened with a bounded
// wait, the association request and its answer, and the release at the end. Every service class user derives
// from it.
#pragma once

#include "MCNetData.h"
#include "MCNetFieldArray.h"
#include "MCNetMessageAssembler.h"
#include "MCService.h"

#include <functional>
#include <vector>

class MCServiceCU : public MCService
{
  public:
    MCServiceCU(CStringA peerAETitle, bool tls);
    ~MCServiceCU() override;

    // Connects with the network time-out as receive and send time-out.
    bool Connect(const char* host, unsigned int port);
    // host must be a dotted IPv4 address (no name look-up); the connection itself waits at most
    // 5 seconds, timeout is then the socket's receive and send time-out in seconds. With the TLS flag the
    // handshake follows, and its failure fails the connection.
    bool Connect(const char* host, unsigned int port, unsigned int timeout);

    bool RequestAAssociate(CStringA service, std::vector<MCPresentationContext> contexts);
    bool SendAAssociateRQ(std::vector<MCPresentationContext> contexts);
    bool GetAAssociateAC();
    bool RequestARelease(CStringA service);
    bool SendAReleaseRQ();
    bool GetAReleaseAC();

    bool IsTLSRequested() const { return m_bTLS; }
    // Why the service failed, in words a user can act on (the connection refused, no route, no
    // answer in time, the association rejected with its reason ...); empty while nothing failed.
    const CStringA& GetFailure() const { return m_strFailure; }


  protected:
    // Sends a built request whole. When it did not go, notSent goes to the transcript and the
    // result is false; else `text` holds `sent` and the command's fields, for the caller to finish.
    bool SendRequestPDU(const MCNetData& request, MCNetFieldArray& command, const char* notSent, const char* sent,
                        CStringA& text);

    // What a parse of the bytes received so far says.
    enum class Parsed
    {
        Complete, // the expected message arrived: success
        Failed,   // the bytes cannot become the expected message
        Partial   // read on
    };
    struct AbortText
    {
        const char* line;   // transcript line between the two rules of 42 "="
        const char* detail; // detail line
    };
    // The receive loop every response reader shares: receives into one growing buffer, reports
    // an A-ABORT and a silent or closed peer, and parses the whole buffer after each receive.
    bool ReceiveLoop(const char* dumpLabel, AbortText abort,
                     const std::function<Parsed(const std::vector<unsigned char>&)>& parse);

    // What a message handler decides after a whole message.
    enum class Handled
    {
        More,  // read on
        Done,  // the exchange is over: success
        Failed // the handler has set the texts and result
    };
    // Receives whole P-DATA-TF PDUs, reads each once, and hands every complete DIMSE message (its
    // values may come several to a PDU or over many PDUs) to the handler until it ends the
    // exchange. An A-ABORT, another PDU, values that do not decode, a stop request, or a silent
    // or closed peer end it with false.
    bool ReceiveMessages(const char* dumpLabel, AbortText abort,
                         const std::function<Handled(MCNetMessageAssembler&)>& handle);

    // Asks the kernel to acknowledge what arrives at once, not after its usual delay.
    void QuickAcknowledge();

    // Requests the association for the service and reads the answer, with a detail line for
    // each step; a failure sets the result "Failed".
    bool OpenAssociation(CStringA service, std::vector<MCPresentationContext> contexts);
    // A step that failed: its detail line and the result "Failed"; always false.
    bool FailStep(const char* detail);
    // What a retrieve's response status means: a failure fails the retrieve (texts and result
    // set), a pending status reports the counts and reads on; else it is final (Done). The final
    // or failure status goes into finalStatus.
    Handled RetrieveStatus(const char* service, unsigned short status, unsigned int completed,
                           unsigned int remaining, unsigned short& finalStatus);
    // Releases the association; the result is "Succeeded" when ok and released, else "Failed".
    bool EndService(CStringA service, bool ok);
    // The end of a retrieve: when it did not succeed, what went wrong goes into the transcript
    // (failed sub-operations, objects not written, a final status other than success), then
    // EndService.
    bool EndRetrieve(CStringA service, bool ok, unsigned int failed, unsigned int writeFailures,
                     unsigned short finalStatus);

    static const AbortText kAssociationAbort;
    static const AbortText kEchoAbort;

    // Keeps the first cause of a failure, for GetFailure.
    void SetFailure(const CStringA& why);

  private:
    // Waits for the next bytes from the peer and appends them to buffer, received through block;
    // a silent or closed peer fails the wait with its texts and result.
    bool ReceiveMore(std::vector<unsigned char>& buffer, std::vector<unsigned char>& block,
                     const char* dumpLabel);
    // The peer aborted: the abort's texts and a failed result; always false.
    bool ReportAbort(const AbortText& abort);

    bool m_bTLS = false;
    CStringA m_strFailure;
};
