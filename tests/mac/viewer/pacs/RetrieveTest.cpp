// Retrieve of the PACS page from dcmqrscp into this node's provider: a C-MOVE job files the study here
// and a later tick hands its series to the application to open; a C-GET job files it (a CR object, whose
// storage class once stood where the GET context belongs) and has it opened too.
#include "NSViewNetwork.h"

#include "DatabaseTestSupport.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSUserNotification.h"
#include "NetTestSupport.h"
#include "PacsTestSupport.h"
#include "TestSupport.h"
#include "UserTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace
{
struct Opened : NSViewNetworkDelegate
{
    void setNetworkView(NSViewNetwork*) override {}
    void setNetworkHasSelectedResults(bool) override {}
    void onMenuNetworkSetup() override {}
    void openTransferredSeries(const std::vector<std::vector<MCTransferredSeries>>& groups) override
    {
        for (const auto& group : groups)
            series += int(group.size());
    }
    int series = 0;
};

// Takes what reaches the desktop's notifications while it lives, presenting them while the program is
// active as the shell answers.
struct Notified : NSUserNotificationCenterDelegate
{
    Notified()
    {
        NSUserNotificationCenter::defaultUserNotificationCenter().setDelegate(this);
        NSUserNotificationCenter::setSinkForTesting([this](const NSUserNotification& n)
                                                    { shown.push_back(n); });
    }
    ~Notified() override
    {
        NSUserNotificationCenter::setSinkForTesting(nullptr);
        NSUserNotificationCenter::defaultUserNotificationCenter().setDelegate(nullptr);
    }
    Notified(const Notified&) = delete;
    Notified& operator=(const Notified&) = delete;
    bool userNotificationCenter_shouldPresentNotification(const NSUserNotification&) override { return true; }
    std::vector<NSUserNotification> shown;
};
} // namespace

TEST(Retrieve, MoveAndGetFileTheStudyHereAndBothOpen)
{
    if (!testsupport::HaveProgram("dcmqrscp")) GTEST_SKIP() << "dcmqrscp missing";
    MacHomeScope home;
    dbtest::Archive archive;
    const int port = nettest::FreePort();
    DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
    ASSERT_TRUE(DNL_InitListener((unsigned)port, "QMTEST"));
    for (int i = 0; i < 200 && !DNL_IsListening(); ++i)
        QThread::msleep(10);
    g_nTimeOut = 15;
    MCServicePool::DeleteTransferredFiles();

    testsupport::TempDir dir;
    dbtest::MakeDatasets({{dir.File("m1.dcm"), "name=MOVED^ONE", "id=M1",
                           "study=1.2.826.0.1.3680043.10.963.50", "series=1.2.826.0.1.3680043.10.963.50.1"},
                          {dir.File("g1.dcm"), "name=GOT^TWO", "id=G2", "study=1.2.826.0.1.3680043.10.963.51",
                           "series=1.2.826.0.1.3680043.10.963.51.1", "modality=CR"}});
    usertest::QRArchive qr(port, {"--no-check-find"});
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({dir.File("m1.dcm"), dir.File("g1.dcm")}));
    pacstest::WriteNodeFile({MakeServerRecord("ARCHIVE", "127.0.0.1", uint32_t(qr.peer.port))});
    Opened delegate;
    NSMacTestDriver driver;
    Notified notified;
    NSViewNetwork view(nullptr, &delegate);
    view.killTimer();
    DNL_SetAETitle("QMTEST");

    view.outlet<QLineEdit>("textFieldPatientID")->setText(QStringLiteral("M1"));
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    ASSERT_EQ(view.tableQueryStudy().getTableView()->numberOfRows(), 1);
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonGetStudy"));
    pacstest::TickUntilIdle(view);
    for (int i = 0; i < 200 && delegate.series == 0; ++i)
    {
        view.networkTimer();
        view.killTimer();
        QThread::msleep(20);
    }
    EXPECT_EQ(delegate.series, 1);
    EXPECT_EQ(dbtest::QueryOne(archive.Database(), "SELECT COUNT(*) FROM IMAGE;"), "1");

    view.outlet<QLineEdit>("textFieldPatientID")->setText(QStringLiteral("G2"));
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    ASSERT_EQ(view.tableQueryStudy().getTableView()->numberOfRows(), 1);
    view.comboRetrieveProtocolControl()->clickItemAtIndex(1);
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonGetStudy"));
    pacstest::TickUntilIdle(view);
    for (int i = 0; i < 200 && dbtest::QueryOne(archive.Database(), "SELECT COUNT(*) FROM IMAGE;") != "2";
         ++i)
        QThread::msleep(20);
    EXPECT_EQ(dbtest::QueryOne(archive.Database(), "SELECT COUNT(*) FROM IMAGE;"), "2");
    // The C-GET's series is handed over for opening by a later tick as well.
    for (int i = 0; i < 200 && delegate.series < 2; ++i)
    {
        view.networkTimer();
        view.killTimer();
        QThread::msleep(20);
    }
    EXPECT_EQ(delegate.series, 2);
    // Each retrieve, once ended, and each arrival of series was told to the user; an ended service is
    // told of by the tick after the one that showed it ended.
    QStringList retrieves, arrivals;
    for (int i = 0; i < 200 && retrieves.size() < 2; ++i)
    {
        view.networkTimer();
        view.killTimer();
        retrieves.clear();
        arrivals.clear();
        for (const NSUserNotification& n : notified.shown)
            (n.title == QStringLiteral("Retrieve finished") ? retrieves : arrivals) << n.informativeText;
        if (retrieves.size() < 2) QThread::msleep(20);
    }
    const std::string seen = retrieves.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(retrieves.size(), 2) << seen;
    if (retrieves.size() == 2)
    {
        EXPECT_TRUE(retrieves[0].startsWith(QStringLiteral("C-MOVE from ARCHIVE"))) << seen;
        EXPECT_TRUE(retrieves[1].startsWith(QStringLiteral("C-GET from ARCHIVE"))) << seen;
    }
    EXPECT_EQ(arrivals, QStringList({QStringLiteral("1 series was received"),
                                     QStringLiteral("1 series was received")}));

    DNL_CloseListener();
    DNL_SetConnectionServer(nullptr);
    MCServicePool::DeleteTransferredFiles();
    g_nTimeOut = 60;
    DNL_SetServerList({});
}
