// TLS at both ends of this node against DCMTK: the listener that speaks TLS only, and the client's
// check that the peer's certificate names the host it dialled.
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCEchoSCU.h"
#include "MCNetAAssociate.h"
#include "MCTLSChannel.h"
#include "ProviderTestSupport.h"
#include "ServiceTestSupport.h"
#include "TlsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

namespace
{
// storescp over TLS on a free port with the named certificate, trusting our CA.
struct TlsStorescp
{
    TlsStorescp(const TlsKeys& k, const std::string& cert) : port(nettest::FreePort())
    {
        pid = nettest::Spawn({"storescp", "-aet", "TLSSCP", "+tls", k.Path(cert + ".key"),
                              k.Path(cert + ".pem"), "-pw", "+cf", k.Path("ca.pem"), std::to_string(port)});
        const int probe = nettest::Connect(port, 8000);
        listening = probe >= 0;
        nettest::Close(probe);
    }
    ~TlsStorescp() { nettest::Stop(pid); }
    int port;
    pid_t pid = -1;
    bool listening = false;
};

struct ListenerTLSOnly
{
    ListenerTLSOnly() { DNL_SetListenerTLS(true); }
    ~ListenerTLSOnly() { DNL_SetListenerTLS(false); }
};

std::vector<std::string> Echoscu(const TlsKeys& keys, const Node& node, const char* cert)
{
    std::vector<std::string> argv = {"echoscu", "-aec", kAETitle};
    if (cert)
        argv.insert(argv.end(), {"+tls", keys.Path(std::string(cert) + ".key"),
                                 keys.Path(std::string(cert) + ".pem"), "-pw", "+cf", keys.Path("ca.pem")});
    argv.insert(argv.end(), {"127.0.0.1", node.Port()});
    return argv;
}

MCPresentationContext Verification()
{
    MCPresentationContext c;
    c.m_nID = 1;
    c.m_strAbstractSyntax = "1.2.840.10008.1.1";
    c.m_vTransferSyntaxes = {"1.2.840.10008.1.2"};
    return c;
}
} // namespace

TEST(TlsNode, AListenerSetForTLSRefusesPlainAssociations)
{
    Node node;
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    TlsSettings settings(keys, "us", "ca");

    // Without the flag the listener serves both, as before.
    EXPECT_EQ(Tool(Echoscu(keys, node, nullptr)).exitCode, 0);
    EXPECT_EQ(Tool(Echoscu(keys, node, "peer")).exitCode, 0);
    node.Retire();

    ListenerTLSOnly only;
    const auto plain = Tool(Echoscu(keys, node, nullptr));
    EXPECT_NE(plain.exitCode, 0);
    EXPECT_NE((plain.out + plain.err).find("Association Rejected"), std::string::npos)
        << plain.out << plain.err;
    const auto verified = Tool(Echoscu(keys, node, "peer"));
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    // A peer whose certificate our CA does not know gets nothing either.
    EXPECT_NE(Tool(Echoscu(keys, node, "stranger")).exitCode, 0);
    // storescu likewise: refused in the clear, stored over TLS.
    testsupport::TempDir dir;
    dbtest::MakeDatasets({{dir.File("a.dcm"), "name=Tls^Only", "id=T2", "study=1.2.826.0.1.3680043.2.78"}});
    std::vector<std::string> store = Echoscu(keys, node, nullptr);
    store[0] = "storescu";
    store.push_back(dir.File("a.dcm"));
    EXPECT_NE(Tool(store).exitCode, 0);
    EXPECT_EQ(dbtest::Counts(node.Archive().Database()), "0|0|0|0");
    store = Echoscu(keys, node, "peer");
    store[0] = "storescu";
    store.push_back(dir.File("a.dcm"));
    const auto stored = Tool(store);
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    // A raw plain peer hears the reject too, not a reset.
    RawPeer raw(node.PortNumber());
    ASSERT_TRUE(raw.Ok());
    EXPECT_EQ(raw.Associate({Verification()}), 0x03);

    const std::vector<MCServiceData> records = node.Retire();
    EXPECT_EQ(dbtest::Counts(node.Archive().Database()), "1|1|1|1");
    ASSERT_EQ(records.size(), 6u);
    int rejected = 0, succeeded = 0;
    for (const MCServiceData& r : records)
    {
        const std::string log(r.GetLogMessage());
        if (r.GetServiceResult() == "Rejected")
        {
            ++rejected;
            EXPECT_NE(log.find("A-ASSOCIATE-RJ (this node accepts TLS associations only)"), std::string::npos)
                << log;
        }
        if (r.GetServiceResult() == "Succeeded")
        {
            ++succeeded;
            EXPECT_NE(log.find(") TLS - Message Contents"), std::string::npos) << log;
        }
    }
    EXPECT_EQ(rejected, 3);
    EXPECT_EQ(succeeded, 2);
}

TEST(TlsNode, AClientAcceptsOnlyACertificateForTheNodesAddress)
{
    ScopedLogFolder logs;
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    TlsSettings settings(keys, "us", "ca");
    // storescp with a certificate our CA signed, for this host or for another one.
    for (const auto& [cert, passes] : {std::pair{"peer", true}, std::pair{"elsewhere", false}})
    {
        SCOPED_TRACE(cert);
        TlsStorescp scp(keys, cert);
        ASSERT_TRUE(scp.listening);
        MCEchoSCU echo("TLSSCP", true);
        const bool connected = echo.Connect("127.0.0.1", scp.port, 3);
        EXPECT_EQ(connected, passes) << echo.GetLogMessage();
        if (connected)
        {
            EXPECT_TRUE(echo.RequestCEcho({Verification()})) << echo.GetLogMessage();
        }
        if (!passes)
        {
            EXPECT_NE(std::string(echo.GetLogMessage()).find("IP address mismatch"), std::string::npos)
                << echo.GetLogMessage();
        }
        EXPECT_EQ(MCEchoSCU::RequestCEcho("TLSSCP", "127.0.0.1", scp.port, true), passes);
    }
}

TEST(TlsNode, HostNamesAreCheckedAgainstTheCertificatesNames)
{
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    TlsSettings settings(keys, "us", "ca");
    // Both ends of a socket pair: our own server presents "us" (named localhost and 127.0.0.1).
    const struct Case
    {
        const char* host;
        bool passes;
    } cases[] = {
        {"localhost", true}, {"127.0.0.1", true}, {"elsewhere.example", false}, {"192.0.2.7", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::unique_ptr<MCTLSChannel> server;
        std::thread accept(
            [&]
            {
                CStringA error;
                server = MCTLSChannel::Open(fds[1], true, error);
                // A refused server certificate ends the handshake from the client's side.
                if (!server) shutdown(fds[1], SHUT_RDWR);
            });
        CStringA error;
        std::unique_ptr<MCTLSChannel> client = MCTLSChannel::Open(fds[0], false, error, c.host);
        if (!client) shutdown(fds[0], SHUT_RDWR);
        accept.join();
        EXPECT_EQ(client != nullptr, c.passes) << (const char*)error;
        if (client)
        {
            EXPECT_EQ(std::string(client->GetPeerSubject()), "/CN=us");
        }
        client.reset();
        server.reset();
        close(fds[0]);
        close(fds[1]);
    }
}

TEST(TlsNode, AnEncryptedPrivateKeyFailsWithoutAskingForItsPassphrase)
{
    ScopedLogFolder logs;
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    ASSERT_EQ(nettest::Run({"openssl", "pkey", "-in", keys.Path("us.key"), "-aes256", "-passout",
                            "pass:secret", "-out", keys.Path("locked.key")}),
              0);
    TlsSettings settings(keys, "us", "ca");
    DNL_SetTLSPrivateKeyFile(keys.Path("locked.key").c_str());
    TlsStorescp scp(keys, "peer");
    ASSERT_TRUE(scp.listening);
    MCEchoSCU echo("TLSSCP", true);
    EXPECT_FALSE(echo.Connect("127.0.0.1", scp.port, 3));
    EXPECT_NE(std::string(echo.GetLogMessage()).find("an encrypted key is not supported"), std::string::npos)
        << echo.GetLogMessage();
}

namespace
{
// A TLS client over memory buffers, so that the test decides when each byte it produced reaches the
// socket: the handshake runs to its end, or only its first flight is taken.
class BufferedTlsClient
{
  public:
    BufferedTlsClient(const TlsKeys& keys)
        : m_ctx(SSL_CTX_new(TLS_client_method())), m_ssl(nullptr), m_in(BIO_new(BIO_s_mem())),
          m_out(BIO_new(BIO_s_mem()))
    {
        SSL_CTX_use_certificate_file(m_ctx, keys.Path("peer.pem").c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(m_ctx, keys.Path("peer.key").c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_load_verify_locations(m_ctx, keys.Path("ca.pem").c_str(), nullptr);
        m_ssl = SSL_new(m_ctx);
        SSL_set_bio(m_ssl, m_in, m_out);
        SSL_set_connect_state(m_ssl);
    }
    ~BufferedTlsClient()
    {
        SSL_free(m_ssl);
        SSL_CTX_free(m_ctx);
    }

    // The ClientHello record, not sent.
    std::string Hello()
    {
        SSL_do_handshake(m_ssl);
        return Drain();
    }
    // The whole handshake over fd, each flight sent at once; false when it does not finish.
    bool Handshake(int fd)
    {
        for (int round = 0; round < 20; ++round)
        {
            const int rc = SSL_do_handshake(m_ssl);
            const std::string flight = Drain();
            if (!flight.empty() &&
                ::send(fd, flight.data(), flight.size(), MSG_NOSIGNAL) != (ssize_t)flight.size())
                return false;
            if (rc == 1) return true;
            if (SSL_get_error(m_ssl, rc) != SSL_ERROR_WANT_READ) return false;
            char buffer[16384];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            BIO_write(m_in, buffer, (int)n);
        }
        return false;
    }
    // The records that carry the bytes, not sent.
    std::string Seal(const void* data, size_t size)
    {
        SSL_write(m_ssl, data, (int)size);
        return Drain();
    }

  private:
    std::string Drain()
    {
        std::string bytes(BIO_ctrl_pending(m_out), '\0');
        if (!bytes.empty()) BIO_read(m_out, bytes.data(), (int)bytes.size());
        return bytes;
    }

    SSL_CTX* m_ctx;
    SSL* m_ssl;
    BIO* m_in;
    BIO* m_out;
};

// Sends the bytes one at a time, twice a second, until the node closes the connection; the count sent.
// What the node sends meanwhile (a TLS session ticket) is read and dropped.
size_t Trickle(int fd, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size(); ++sent)
    {
        if (::send(fd, bytes.data() + sent, 1, MSG_NOSIGNAL) != 1) return sent;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now())
        {
            pollfd p{fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            if (poll(&p, 1, (int)left + 1) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return sent + 1;
        }
    }
    return bytes.size();
}
} // namespace

// The time-out that holds a slow association request holds the TLS before it too: a peer that says
// nothing, one whose ClientHello trickles in, and one whose request record trickles in after the
// handshake are all dropped at the association request time-out, long before they are done.
TEST(TlsNode, ASlowOrSilentTLSPeerIsDroppedAtTheAssociationRequestTimeOut)
{
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    TlsSettings settings(keys, "us", "ca");
    MCNetAAssociate associate;
    CStringA calling = "TRICKLE", called = kAETitle;
    std::unique_ptr<MCNetData> rq(associate.CreateAAssociateRQ(calling, called, {Verification()}));
    ASSERT_TRUE(rq);
    const std::string request(reinterpret_cast<const char*>(rq->GetData()), rq->GetDataSize());

    enum class Peer
    {
        Silent,
        TrickledHello,
        TrickledRequest
    };
    for (const Peer kind : {Peer::Silent, Peer::TrickledHello, Peer::TrickledRequest})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        Node node;
        ListenerTLSOnly only;
        // Long enough for both ends' handshake on a busy machine, short beside the trickle's length.
        const int timeOut = std::clamp(2 * nettest::TimeScale(), 2, 10);
        g_nTimeOut = timeOut;
        DNL_SetAssociationRequestTimeOut(timeOut);
        const int fd = nettest::Connect(node.PortNumber(), 2000);
        ASSERT_GE(fd, 0);
        BufferedTlsClient client(keys);
        size_t sent = 0, total = 0;
        if (kind == Peer::Silent)
        {
            // Nothing at all; the node closes the connection of its own accord.
            pollfd p{fd, POLLIN, 0};
            EXPECT_EQ(poll(&p, 1, 30000), 1);
        }
        else if (kind == Peer::TrickledHello)
        {
            const std::string hello = client.Hello();
            ASSERT_GT(hello.size(), 100u);
            total = hello.size();
            sent = Trickle(fd, hello);
        }
        else
        {
            ASSERT_TRUE(client.Handshake(fd));
            const std::string sealed = client.Seal(request.data(), request.size());
            total = sealed.size();
            sent = Trickle(fd, sealed);
        }
        nettest::Close(fd);
        // The time-out at two bytes a second, with room for a loaded machine.
        if (kind != Peer::Silent)
        {
            EXPECT_LT(sent, std::min<size_t>(total, 2 * timeOut + 30)) << "of " << total;
        }
        const auto records = node.Retire();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].GetServiceResult(), "Failed (time out)")
            << records[0].GetLogMessage().GetString();
    }
}
