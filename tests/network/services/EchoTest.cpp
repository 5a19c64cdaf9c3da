/*
 * Runs the C-ECHO user against a real storescp, a silent process and scripted peers that answer in
 * pieces, reject, abort or leave out the release reply. A scripted peer reads the client's PDUs
 * from its own thread and builds its accept and echo response with our codec from the request it
 * got. The tests then compare the result, the transcript and the reason given for a failure. The
 * node's AE title is a process-wide setting that the requests use, so its value has to be set
 * before a request is made.
 */
#include "MCEchoSCU.h"
#include "MCNetAAssociate.h"
#include "MCNetCEchoSCP.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// A one-connection peer on a free port whose answers a test scripts.
class ScriptedPeer
{
  public:
    explicit ScriptedPeer(std::function<void(int fd)> script)
    {
        // Listening starts before the thread does, so the port is known when the constructor
        // returns and a client can connect even if accept has not been reached yet.
        m_listen = nettest::Listen(1, m_port);
        m_thread = std::thread(
            [this, script]
            {
                const int fd = accept(m_listen, nullptr, nullptr);
                // Accept fails when the destructor shuts the socket down before a client came; the
                // script is then skipped.
                if (fd < 0) return;
                script(fd);
                close(fd);
            });
    }
    ~ScriptedPeer()
    {
        // The shutdown wakes a thread still waiting in accept, which would otherwise block the
        // join for good. The descriptor is closed only after the join, because the thread uses it
        // until then.
        shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        close(m_listen);
    }
    int Port() const { return m_port; }

  private:
    int m_listen = -1;
    int m_port = 0;
    // Captures this, so the object has to stay in place until the destructor has joined it.
    std::thread m_thread;
};

// The accept our codec builds for a request.
Bytes AcceptFor(const Bytes& rq)
{
    // One codec object reads the request into head and data, then builds the accept from both, so
    // the answer fits the contexts that were proposed.
    MCNetAAssociate a;
    _A_ASSOCIATE_RQ head{};
    MCNetAssociationData data;
    bool stop = false;
    unsigned int position = 0;
    a.GetAAssociateRQMessage(const_cast<uint8_t*>(rq.data()), rq.size(), stop, head, data, position);
    std::unique_ptr<MCNetData> ac(a.CreateAAssociateAC(head, data));
    // Copied, because the message is freed on return.
    return Bytes(ac->GetData(), ac->GetData() + ac->GetDataSize());
}

Bytes EchoResponseFor(const Bytes& rq)
{
    MCNetCEchoSCP scp(16384);
    MCNetFieldArray command, response;
    // Taken from the request and put in the response, since an answer has to use the presentation
    // context of its request.
    unsigned char context = 0;
    scp.GetCEchoRQ(const_cast<uint8_t*>(rq.data()), (unsigned int)rq.size(), command, context);
    std::unique_ptr<MCNetData> rsp(scp.CreateCEchoRSP(command, context, response));
    return Bytes(rsp->GetData(), rsp->GetData() + rsp->GetDataSize());
}

void SendSplit(int fd, const Bytes& bytes, size_t first)
{
    nettest::SendAll(fd, bytes.data(), first);
    // The pause lets the first piece arrive alone. Without it TCP could join the two, and the
    // receiver would never see a partial PDU.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    nettest::SendAll(fd, bytes.data() + first, bytes.size() - first);
}

// Both are complete 10-byte PDUs: the type, a reserved byte, a length of 4 and four bytes of body.
const Bytes kReleaseRP = {0x06, 0, 0, 0, 0, 4, 0, 0, 0, 0};
const Bytes kAbort = {0x07, 0, 0, 0, 0, 4, 0, 0, 0, 0};

// Context IDs have to be odd, so 1 is the first one usable. The context offers the Verification
// class with implicit VR little endian only.
std::vector<MCPresentationContext> Verification()
{
    MCPresentationContext c;
    c.m_nID = 1;
    c.m_strAbstractSyntax = "1.2.840.10008.1.1";
    c.m_vTransferSyntaxes = {"1.2.840.10008.1.2"};
    return {c};
}

std::string Transcript(MCService& s)
{
    return std::string(s.GetLogMessage());
}
} // namespace

TEST(EchoInterop, SucceedsAgainstStorescp)
{
    ScopedLogFolder logs;
    DNL_SetAETitle("QMECHO");
    const int port = nettest::FreePort();
    const pid_t scp = nettest::Spawn({"storescp", "-aet", "STORESCP", std::to_string(port)});
    ASSERT_GT(scp, 0);
    // Spawn returns before storescp is ready, and an echo sent too early would be refused.
    const int probe = nettest::Connect(port, 5000); // wait until it listens
    nettest::Close(probe);
    ASSERT_GE(probe, 0);

    EXPECT_TRUE(MCEchoSCU::RequestCEcho("STORESCP", "127.0.0.1", port, false));
    {
        MCEchoSCU echo("STORESCP", false);
        ASSERT_TRUE(echo.Connect("127.0.0.1", port, 3));
        EXPECT_TRUE(echo.RequestCEcho(Verification()));
        EXPECT_EQ(echo.GetServiceResult(), "Succeeded");
        // The socket is gone once the request has returned, so a new request needs a new Connect.
        EXPECT_EQ(echo.GetSocket(), -1);
        const std::string t = Transcript(echo);
        for (const char* line :
             {" (1.0) - Message Contents\r\n", "# Sending A-ASSOCIATE-RQ to AE Title \"STORESCP\"...\r\n",
              "        - Proposed transfer syntax 1: 1.2.840.10008.1.2\r\n",
              "    - A-ASSOCIATE-AC was received from AE Title \"STORESCP\"\r\n",
              "        - Accepted transfer syntax 1: 1.2.840.10008.1.2\r\n", "    - C-ECHO-RQ was sent\r\n",
              "    - C-ECHO-RSP was received from AE Title \"STORESCP\"\r\n",
              "    - A-RELEASE-AC was received from AE Title \"STORESCP\"\r\n"})
            EXPECT_NE(t.find(line), std::string::npos) << line;
        EXPECT_GT(echo.GetDataReceived(), 0u);
    }
    nettest::Stop(scp);
    // Both echoes left their final transcripts under their result.
    int succeeded = 0;
    // The result is part of the file name. The static call and the object each leave one such
    // file, hence 2.
    for (const std::string& f : FilesBelow(logs.dir))
        succeeded += f.find("(C-ECHO-SCU) - Succeeded.txt") != std::string::npos;
    EXPECT_EQ(succeeded, 2);
}

TEST(EchoInterop, SilentPeerFailsAfterThreeSeconds)
{
    ScopedLogFolder logs;
    const int port = nettest::FreePort();
    // Accepts every connection and never answers.
    const pid_t silent = nettest::Spawn({"/usr/bin/python3", "-c",
                                         "import socket,sys\n"
                                         "s=socket.socket()\n"
                                         "s.bind(('127.0.0.1', int(sys.argv[1]))); s.listen(5); kept=[]\n"
                                         "while True: kept.append(s.accept())\n",
                                         std::to_string(port)});
    // The Python process keeps each accepted socket in a list. Without a reference Python would
    // close it, and the echo would meet a closed connection instead of silence. The loop matters
    // too, since this probe takes up the first connection.
    const int probe = nettest::Connect(port, 5000);
    ASSERT_GE(probe, 0);
    nettest::Close(probe);

    MCEchoSCU echo("SILENT", false);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(echo.Connect("127.0.0.1", port, 3));
    EXPECT_FALSE(echo.RequestCEcho(Verification()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the echo really waited out its 3 seconds, with half a second of
    // tolerance. The upper one is wide, to allow for slow machines.
    EXPECT_GE(seconds, 2.5);
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(echo.GetServiceResult(), "Failed");
    EXPECT_NE(Transcript(echo).find("No data received"), std::string::npos);
    nettest::Stop(silent);
}

TEST(Echo, ConnectTakesDottedAddressesOnly)
{
    ScopedLogFolder logs;
    const int port = nettest::FreePort();
    MCEchoSCU byName("PEER", false);
    EXPECT_FALSE(byName.Connect("localhost", port, 3));
    EXPECT_EQ(byName.GetServiceResult(), "Failed");
    EXPECT_FALSE(byName.IsConnected());
    // Nothing listens: refused at once.
    EXPECT_FALSE(MCEchoSCU::RequestCEcho("PEER", "127.0.0.1", port, false));
}

TEST(Echo, PiecewiseAnswersAbortsAndFailedReleases)
{
    ScopedLogFolder logs;
    // A case pairs what the peer does with the expected result and a piece of text that the
    // transcript has to contain.
    struct Case
    {
        const char* name;
        std::function<void(int)> script;
        bool result;
        const char* transcript;
    };
    const std::vector<Case> cases = {
        {"accept and release reply in pieces",
         [](int fd)
         {
             Bytes rq, echo, release;
             nettest::ReceivePDU(fd, rq);
             // The fixed part of an accept is 74 bytes, so a cut at 40 falls inside it, after the
             // length field. The receiver knows how much is due and has to wait for the rest.
             SendSplit(fd, AcceptFor(rq), 40);
             nettest::ReceivePDU(fd, echo);
             nettest::SendAll(fd, EchoResponseFor(echo).data(), EchoResponseFor(echo).size());
             nettest::ReceivePDU(fd, release);
             // Here the first piece is just the 6-byte header, with no body at all.
             SendSplit(fd, kReleaseRP, 6);
         },
         true, "    - A-RELEASE-AC was received from AE Title \"PEER\"\r\n"},
        {"association aborted",
         [](int fd)
         {
             Bytes rq;
             nettest::ReceivePDU(fd, rq);
             nettest::SendAll(fd, kAbort.data(), kAbort.size());
         },
         false,
         "\r\n==========================================\r\n### Association request was aborted by the "
         "server\r\n==========================================\r\n\r\n"},
        {"rejected",
         [](int fd)
         {
             Bytes rq;
             nettest::ReceivePDU(fd, rq);
             // The last three bytes are result 1 (permanent), source 1 (service user) and reason
             // 3.
             const Bytes rj = {0x03, 0, 0, 0, 0, 4, 0, 1, 1, 3};
             nettest::SendAll(fd, rj.data(), rj.size());
         },
         false, "    - Association is rejected by the server\r\n\r\n"},
        {"response but no release reply",
         [](int fd)
         {
             Bytes rq, echo, release;
             nettest::ReceivePDU(fd, rq);
             const Bytes ac = AcceptFor(rq);
             nettest::SendAll(fd, ac.data(), ac.size());
             nettest::ReceivePDU(fd, echo);
             const Bytes rsp = EchoResponseFor(echo);
             nettest::SendAll(fd, rsp.data(), rsp.size());
             // The script ends after reading the release request, and the peer then closes the
             // connection. A good echo response is not enough: without the release reply the whole
             // request counts as failed.
             nettest::ReceivePDU(fd, release);
         },
         false, "    - C-ECHO-RSP was received from AE Title \"PEER\"\r\n"},
    };
    for (const Case& c : cases)
    {
        // A fresh peer for each case, because it serves a single connection.
        ScriptedPeer peer(c.script);
        MCEchoSCU echo("PEER", false);
        ASSERT_TRUE(echo.Connect("127.0.0.1", peer.Port(), 3)) << c.name;
        EXPECT_EQ(echo.RequestCEcho(Verification()), c.result) << c.name;
        EXPECT_EQ(echo.GetServiceResult(), c.result ? "Succeeded" : "Failed") << c.name;
        const std::string t = Transcript(echo);
        EXPECT_NE(t.find(c.transcript), std::string::npos) << c.name << "\n" << t;
        EXPECT_NE(t.find(" (1.0) - Message Contents\r\n"), std::string::npos) << c.name;
    }
}

// A failed echo says why, in words a user can act on: nothing listening, no address, a title the
// request cannot carry, a peer that rejects the association (with the reason it gave).
namespace
{
// A peer script: reads the association request and answers it with the PDU.
std::function<void(int fd)> Answering(Bytes pdu)
{
    // The PDU is captured by copy: the script runs later on the peer's thread, when the argument
    // no longer exists.
    return [pdu](int fd)
    {
        Bytes rq;
        nettest::ReceivePDU(fd, rq);
        nettest::SendAll(fd, pdu.data(), pdu.size());
    };
}
} // namespace

TEST(Echo, AFailedEchoSaysWhy)
{
    // Saved here and put back at the end, since other tests in the process share this title.
    const CStringA ownTitle = DNL_GetAETitle();
    DNL_SetAETitle("QMECHO");
    struct Case
    {
        const char* name;
        std::function<void(int fd)> script; // none: nothing listens
        const char* host;
        const char* title;
        std::string expected;
    };
    // The two rejections differ in their last three bytes: 1, 1, 3 is permanent, from the service
    // user, calling title not recognized; 2, 3, 2 is transient, from the provider's presentation
    // layer, local limit exceeded. The long title has 17 characters, one more than an AE title may
    // have.
    const std::vector<Case> cases = {
        {"nothing listens", nullptr, "127.0.0.1", "PEER", "the connection was refused (nothing listens on 127.0.0.1:"},
        {"no address", nullptr, "localhost", "PEER", "\"localhost\" is not an IPv4 address"},
        {"a title too long", [](int fd) { Bytes rq; nettest::ReceivePDU(fd, rq); }, "127.0.0.1",
         "SEVENTEEN-LETTERS", "the AE title \"SEVENTEEN-LETTERS\" cannot be sent"},
        {"rejected", Answering({0x03, 0, 0, 0, 0, 4, 0, 1, 1, 3}), "127.0.0.1", "PEER",
         "the peer rejected the association: calling AE title not recognized, permanent"},
        {"rejected for now", Answering({0x03, 0, 0, 0, 0, 4, 0, 2, 3, 2}), "127.0.0.1", "PEER",
         "the peer rejected the association: local limit exceeded, try again later"},
        {"aborted", Answering(kAbort), "127.0.0.1", "PEER", "the peer aborted the association"},
    };
    for (const Case& c : cases)
    {
        // Declared outside the if so that the peer lives until the request has returned.
        std::unique_ptr<ScriptedPeer> peer;
        // Stays in use only for cases without a script, where the port has to be one that nobody
        // listens on.
        int port = nettest::FreePort();
        if (c.script)
        {
            peer = std::make_unique<ScriptedPeer>(c.script);
            port = peer->Port();
        }
        CStringA why;
        EXPECT_FALSE(MCEchoSCU::RequestCEcho(c.title, c.host, (unsigned)port, false, &why)) << c.name;
        // Position 0 means that the reason starts with the expected text; what follows, such as
        // the port number, may vary.
        EXPECT_EQ(std::string(why.GetString()).find(c.expected), 0u) << c.name << ": " << why.GetString();
    }
    // This node's own title, when it has none.
    DNL_SetAETitle("");
    {
        // A peer listens here, so a refused connection cannot be the reason for the failure.
        ScriptedPeer peer([](int fd) { Bytes rq; nettest::ReceivePDU(fd, rq); });
        CStringA why;
        EXPECT_FALSE(MCEchoSCU::RequestCEcho("PEER", "127.0.0.1", (unsigned)peer.Port(), false, &why));
        EXPECT_EQ(std::string(why.GetString()).find("this node's AE title \"\" cannot be sent"), 0u) << why.GetString();
    }
    DNL_SetAETitle(ownTitle);
}
