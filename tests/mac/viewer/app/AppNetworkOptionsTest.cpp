// The network setup window's limit of associations served at once, offscreen, from the field to the
// listener: a peer beyond it is refused, the limit survives a restart. DCMTK's echoscu is the peer.
#include "AppTestSupport.h"
#include "DicomNetLib.h"
#include "MCNetAAssociate.h"
#include "NSNetworkSetup.h"
#include "NSTextField.h"
#include "NetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>
#include <thread>

using apptest::Shell;

namespace
{
struct Echo
{
    int exitCode = -1;
    QString output;
};

Echo EchoListener(int port)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("echoscu"), {QStringLiteral("-aec"), QStringLiteral("KELMOMAC1"),
                                        QStringLiteral("127.0.0.1"), QString::number(port)});
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// A peer holding an association open: its request accepted, no release sent. A connection that has
// sent nothing yet takes no place.
int HeldAssociation(int port)
{
    const int fd = nettest::Connect(port, 5000);
    if (fd < 0) return fd;
    MCPresentationContext echo;
    echo.m_nID = 1;
    echo.m_strAbstractSyntax = "1.2.840.10008.1.1";
    echo.m_vTransferSyntaxes = {"1.2.840.10008.1.2"};
    MCNetAAssociate associate;
    CStringA calling = "HOLDER", called = "KELMOMAC1";
    std::unique_ptr<MCNetData> rq(associate.CreateAAssociateRQ(calling, called, {echo}));
    std::vector<uint8_t> answer;
    if (!rq || !nettest::SendAll(fd, rq->GetData(), rq->GetDataSize()) || !nettest::ReceivePDU(fd, answer) ||
        answer.empty() || answer[0] != 0x02)
    {
        nettest::Close(fd);
        return -1;
    }
    return fd;
}

struct LimitScope
{
    ~LimitScope() { DNL_SetMaxAssociations(NSNetworkSetup::kDefaultMaxAssociations); }
};
} // namespace

TEST(AppNetworkOptions, MaximumAssociationsReachTheListenerAndSurviveARestart)
{
    LimitScope scope;
    // The home and configuration folders outlive both starts, as the user's do: the second start finds
    // the database folder the first one stored.
    QTemporaryDir home, configuration;
    const int port = apptest::FreePort();
    QByteArray stored;
    {
        Shell shell(home.path());
        apptest::LaunchWithConfiguration(shell, port, configuration.path());
        EXPECT_EQ(DNL_GetMaxAssociations(), 32);

        shell.driver.answerModal(
            [&](QWidget* window)
            {
                auto* field = window->findChild<NSTextField*>(QStringLiteral("textFieldMaxAssociations"));
                auto* ok = window->findChild<QPushButton*>(QStringLiteral("buttonOK"));
                ASSERT_NE(field, nullptr);
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(field->stringValue(), QStringLiteral("32"));
                // No limit at all would refuse every peer: the window stays open and stores nothing.
                for (const char* refused : {"0", "1001"})
                {
                    shell.driver.alerts.clear();
                    field->typeStringValue(QString::fromLatin1(refused));
                    NSMacTestDriver::click(ok);
                    ASSERT_FALSE(shell.driver.alerts.empty()) << refused;
                    EXPECT_EQ(shell.driver.alerts.back().messageText,
                              QStringLiteral("The maximum associations must be between 1 and 1000"));
                    EXPECT_TRUE(window->isVisible());
                    EXPECT_FALSE(shell.defaults().hasKey(QStringLiteral("Maximum Associations")));
                }
                field->typeStringValue(QStringLiteral("1"));
                NSMacTestDriver::click(ok);
            });
        shell.delegate.onMenuNetworkSetup(nullptr);
        EXPECT_EQ(shell.driver.unansweredModals, 0);
        EXPECT_EQ(shell.defaults().integerForKey(QStringLiteral("Maximum Associations")), 1);
        EXPECT_EQ(DNL_GetMaxAssociations(), 1);

        // One association held open takes the only place: the next peer is refused as over the local
        // limit, and served again once the place is free.
        const int held = HeldAssociation(port);
        ASSERT_GE(held, 0);
        const Echo refused = EchoListener(port);
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(refused.output.contains(QStringLiteral("Local Limit Exceeded")))
            << refused.output.toStdString();
        nettest::Close(held);
        Echo served;
        for (int i = 0; i < 20 && served.exitCode != 0; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            served = EchoListener(port);
        }
        EXPECT_EQ(served.exitCode, 0) << served.output.toStdString();
        shell.terminate();
        QFile f(NSUserDefaults::standardPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        stored = f.readAll();
    }

    // The next start, on what the first one stored, sets the listener's limit before it serves.
    DNL_SetMaxAssociations(NSNetworkSetup::kDefaultMaxAssociations);
    {
        Shell next(home.path());
        ASSERT_NO_FATAL_FAILURE(apptest::WriteStoredDefaults(stored));
        next.launch();
        EXPECT_EQ(DNL_GetMaxAssociations(), 1);
        next.terminate();
    }
}
