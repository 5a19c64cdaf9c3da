// TLS at both ends of this node against DCMTK: the listener that speaks TLS only, and the client's
// check that the peer's certificate names the host it dialled.
#include "DatabaseTestSupport.h"
#include "DicomNetLib.h"
#include "MCEchoSCU.h"
#include "MCTLSChannel.h"
#include "ProviderTestSupport.h"
#include "ServiceTestSupport.h"
#include "TlsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <thread>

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
        if (connected) EXPECT_TRUE(echo.RequestCEcho({Verification()})) << echo.GetLogMessage();
        if (!passes)
            EXPECT_NE(std::string(echo.GetLogMessage()).find("IP address mismatch"), std::string::npos)
                << echo.GetLogMessage();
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
        if (client) EXPECT_EQ(std::string(client->GetPeerSubject()), "/CN=us");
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
