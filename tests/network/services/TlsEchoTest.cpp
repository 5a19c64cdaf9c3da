/*
 * Runs the node's C-ECHO client over TLS against DCMTK's storescp. A helper starts storescp on a
 * free port, probes until it takes connections and stops it when the scope ends, while scoped
 * settings give the client its certificate, key and CA. One matching pair is checked down to the
 * transcript text, then a table of mismatched pairs must each fail, and last a client without
 * settings must not connect. Those settings belong to the whole process and are cleared on scope
 * exit, so two sets must not overlap.
 */
#include "DicomNetLib.h"
#include "MCEchoSCU.h"
#include "ServiceTestSupport.h"
#include "TlsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// storescp on a free port, over TLS with the peer certificate and trusting the given CA, or plain.
struct Storescp
{
    Storescp(const TlsKeys& k, const char* trusted, bool tls = true) : port(nettest::FreePort())
    {
        std::vector<std::string> argv = {"storescp", "-aet", "TLSSCP"};
        if (tls)
            argv.insert(argv.end(), {"+tls", k.Path("peer.key"), k.Path("peer.pem"), "-pw", "+cf",
                                     k.Path(std::string(trusted) + ".pem")});
        argv.push_back(std::to_string(port));
        pid = nettest::Spawn(argv);
        // A bare TCP connect shows that the port is open and is closed before any TLS byte, so it
        // says nothing about the certificates. The tests assert `listening` first, or a storescp
        // that never started would pass for a refused association.
        const int probe = nettest::Connect(port, 5000);
        listening = probe >= 0;
        nettest::Close(probe);
    }
    ~Storescp() { nettest::Stop(pid); }
    int port;
    pid_t pid = -1;
    bool listening = false;
};
} // namespace

TEST(TlsEchoInterop, VerifiedBothWaysAgainstStorescp)
{
    ScopedLogFolder logs;
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);

    {
        Storescp scp(keys, "ca");
        ASSERT_TRUE(scp.listening);
        TlsSettings settings(keys, "us", "ca");
        MCEchoSCU echo("TLSSCP", true);
        ASSERT_TRUE(echo.Connect("127.0.0.1", scp.port, 3)) << echo.GetLogMessage();
        EXPECT_TRUE(echo.IsTLS());
        EXPECT_TRUE(echo.RequestCEcho({[]
                                       {
                                           MCPresentationContext c;
                                           c.m_nID = 1;
                                           c.m_strAbstractSyntax = "1.2.840.10008.1.1";
                                           c.m_vTransferSyntaxes = {"1.2.840.10008.1.2"};
                                           return c;
                                       }()}))
            << echo.GetLogMessage();
        const std::string t(echo.GetLogMessage());
        EXPECT_NE(t.find(" (1.0) TLS - Message Contents\r\n"), std::string::npos);
        EXPECT_NE(t.find("    - TLS session with /CN=peer\r\n"), std::string::npos) << t;
        EXPECT_NE(t.find("    - C-ECHO-RSP was received from AE Title \"TLSSCP\"\r\n"), std::string::npos);
    }

    struct Case
    {
        const char* name;
        const char* scpTrusts; // the CA storescp checks our certificate against
        const char* ourCert;
        const char* ourCA;
        bool scpTLS;
    };
    // In the third row our side would accept the peer, as "peer" is signed by "ca"; the refusal
    // has to come from storescp, which checks "us" against "foreign".
    const Case failures[] = {
        {"our CA file does not know the peer", "ca", "us", "foreign", true},
        {"the peer does not know our certificate's CA", "ca", "stranger", "foreign", true},
        {"the peer trusts another CA", "foreign", "us", "ca", true},
        {"the node speaks plain TCP", "ca", "us", "ca", false},
    };
    for (const Case& c : failures)
    {
        Storescp scp(keys, c.scpTrusts, c.scpTLS);
        ASSERT_TRUE(scp.listening) << c.name;
        TlsSettings settings(keys, c.ourCert, c.ourCA);
        EXPECT_FALSE(MCEchoSCU::RequestCEcho("TLSSCP", "127.0.0.1", scp.port, true)) << c.name;
    }

    // Without the three settings a TLS node is not reached at all, not even in the clear.
    Storescp plain(keys, "ca", false);
    // The last round's settings ended with the loop and left the three paths empty. The peer here
    // speaks plain TCP, so a fallback to the clear would connect and fail the test.
    MCEchoSCU echo("TLSSCP", true);
    EXPECT_FALSE(echo.Connect("127.0.0.1", plain.port, 3));
    EXPECT_NE(std::string(echo.GetLogMessage()).find("are not all set"), std::string::npos);
    EXPECT_EQ(echo.GetServiceResult(), "Failed");
}
