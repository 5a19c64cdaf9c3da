// TLS from the network setup window to the wire, offscreen: the listener speaks TLS only once the
// options say so, the node list keeps each node's TLS flag across a restart, and the PACS page
// echoes a TLS node over TLS. DCMTK's echoscu and storescp are the peers.
#include "AppTestSupport.h"
#include "DicomNetLib.h"
#include "NSTextField.h"
#include "NSViewNetwork.h"
#include "NetTestSupport.h"
#include "TlsTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using apptest::Shell;

namespace
{
// echoscu's exit code against the local listener, in the clear or over TLS with the peer certificate.
int Echo(int port, const TlsKeys* keys)
{
    QStringList args = {QStringLiteral("-aec"), QStringLiteral("KELMOMAC1")};
    if (keys)
        args << QStringLiteral("+tls") << QString::fromStdString(keys->Path("peer.key"))
             << QString::fromStdString(keys->Path("peer.pem")) << QStringLiteral("-pw")
             << QStringLiteral("+cf") << QString::fromStdString(keys->Path("ca.pem"));
    args << QStringLiteral("127.0.0.1") << QString::number(port);
    QProcess p;
    p.start(QStringLiteral("echoscu"), args);
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// What a new process starts without: the services' node list and TLS settings.
void ForgetNetworkState()
{
    DNL_SetServerList({});
    DNL_SetListenerTLS(false);
    DNL_SetTLSCertificateFile("");
    DNL_SetTLSPrivateKeyFile("");
    DNL_SetTLSCAFile("");
}

struct NetworkStateScope
{
    ~NetworkStateScope() { ForgetNetworkState(); }
};

template <typename T> T* Child(QWidget* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
} // namespace

TEST(AppTls, NetworkOptionsMakeTheListenerTLSOnlyAndNodesKeepTheirFlagAfterARestart)
{
    NetworkStateScope state;
    TlsKeys keys;
    ASSERT_TRUE(keys.ok);
    // The home and configuration folders outlive both starts, as the user's do: the second start finds
    // the database folder the first one stored.
    QTemporaryDir home, configuration;
    const int port = apptest::FreePort();
    // A TLS node for the PACS page: storescp with a certificate for 127.0.0.1 that our CA signed.
    const int scpPort = nettest::FreePort();
    const pid_t scp =
        nettest::Spawn({"storescp", "-aet", "TLSSCP", "+tls", keys.Path("peer.key"), keys.Path("peer.pem"),
                        "-pw", "+cf", keys.Path("ca.pem"), std::to_string(scpPort)});
    const int probe = nettest::Connect(scpPort, 8000);
    nettest::Close(probe);
    ASSERT_GE(probe, 0);

    QByteArray stored;
    {
        Shell shell(home.path());
        apptest::LaunchWithConfiguration(shell, port, configuration.path());
        EXPECT_FALSE(DNL_GetListenerTLS());
        EXPECT_EQ(Echo(port, nullptr), 0);

        // The network setup window: TLS only with the three files, and a node added as a TLS node.
        shell.driver.answerModal(
            [&](QWidget* window)
            {
                Child<QCheckBox>(window, "checkListenerTLS")->setChecked(true);
                Child<NSTextField>(window, "textFieldCertificate")
                    ->typeStringValue(QString::fromStdString(keys.Path("us.pem")));
                Child<NSTextField>(window, "textFieldPrivateKey")
                    ->typeStringValue(QString::fromStdString(keys.Path("us.key")));
                // Without the CA file the window refuses to close.
                NSMacTestDriver::click(Child<QPushButton>(window, "buttonOK"));
                ASSERT_FALSE(shell.driver.alerts.empty());
                EXPECT_EQ(shell.driver.alerts.back().messageText,
                          QStringLiteral("TLS needs the certificate, private key and CA files"));
                EXPECT_TRUE(window->isVisible());
                EXPECT_FALSE(shell.defaults().hasKey(QStringLiteral("TLS Listener")));
                Child<NSTextField>(window, "textFieldCAFile")
                    ->typeStringValue(QString::fromStdString(keys.Path("ca.pem")));
                NSMacTestDriver::click(Child<QPushButton>(window, "buttonInsert"));
                NSMacTestDriver::click(Child<QPushButton>(window, "buttonOK"));
            });
        shell.driver.answerModal(
            [&](QWidget* insert)
            {
                Child<NSTextField>(insert, "textAETitle")->typeStringValue(QStringLiteral("TLSSCP"));
                Child<NSTextField>(insert, "textIPAddress")->typeStringValue(QStringLiteral("127.0.0.1"));
                Child<NSTextField>(insert, "textPort")->typeStringValue(QString::number(scpPort));
                Child<QCheckBox>(insert, "checkTLS")->setChecked(true);
                NSMacTestDriver::click(Child<QPushButton>(insert, "buttonOK"));
            });
        shell.delegate.onMenuNetworkSetup(nullptr);
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        EXPECT_TRUE(shell.defaults().boolForKey(QStringLiteral("TLS Listener")));
        EXPECT_EQ(shell.defaults().stringForKey(QStringLiteral("TLS Private Key File")),
                  QString::fromStdString(keys.Path("us.key")));

        // The options reached the listener: plain peers are refused, verified ones served.
        EXPECT_TRUE(DNL_GetListenerTLS());
        EXPECT_NE(Echo(port, nullptr), 0);
        EXPECT_EQ(Echo(port, &keys), 0);
        shell.terminate();
        QFile f(NSUserDefaults::standardPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        stored = f.readAll();
    }
    // The file keeps the flag where a reader that knows nothing of it never looks.
    QFile file(configuration.filePath(QStringLiteral("servers.bcfg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 16 + 516);
    EXPECT_EQ(bytes.mid(16, 7), QByteArray("TLSSCP\0", 7));
    EXPECT_EQ(bytes[16 + 255], 1);

    // The next start, on what the first one stored.
    ForgetNetworkState();
    {
        Shell next(home.path());
        ASSERT_NO_FATAL_FAILURE(apptest::WriteStoredDefaults(stored));
        next.launch();

        EXPECT_TRUE(DNL_GetListenerTLS());
        EXPECT_NE(Echo(port, nullptr), 0);
        EXPECT_EQ(Echo(port, &keys), 0);
        std::vector<_SERVERLIST> nodes;
        DNL_GetServerList(nodes);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_STREQ(nodes[0].m_szAETitle, "TLSSCP");
        EXPECT_EQ(nodes[0].m_bTLS, 1);

        // The PACS page reaches the node over TLS (in the clear storescp would not answer).
        ASSERT_NE(next.delegate.viewNetwork, nullptr);
        next.driver.alerts.clear();
        next.delegate.viewNetwork->buttonEcho();
        ASSERT_FALSE(next.driver.alerts.empty());
        EXPECT_EQ(next.driver.alerts.back().informativeText, QStringLiteral("TLSSCP: Successful\r\n"));
        next.terminate();
    }
    nettest::Stop(scp);
}
