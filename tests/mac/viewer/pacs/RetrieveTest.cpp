// Retrieve of the PACS page from dcmqrscp into this node's provider: a C-MOVE job files the study here
// and a later tick hands its series to the application to open; a C-GET job files it and has it opened too.
#include "NSViewNetwork.h"

#include "DatabaseTestSupport.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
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
        for (const auto& group : groups) series += int(group.size());
    }
    int series = 0;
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
    for (int i = 0; i < 200 && !DNL_IsListening(); ++i) QThread::msleep(10);
    g_nTimeOut = 15;
    MCServicePool::DeleteTransferredFiles();

    testsupport::TempDir dir;
    dbtest::MakeDatasets({{dir.File("m1.dcm"), "name=MOVED^ONE", "id=M1", "study=1.2.826.0.1.3680043.10.963.50",
                           "series=1.2.826.0.1.3680043.10.963.50.1"},
                          {dir.File("g1.dcm"), "name=GOT^TWO", "id=G2", "study=1.2.826.0.1.3680043.10.963.51",
                           "series=1.2.826.0.1.3680043.10.963.51.1"}});
    usertest::QRArchive qr(port, {"--no-check-find"});
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({dir.File("m1.dcm"), dir.File("g1.dcm")}));
    pacstest::WriteNodeFile({MakeServerRecord("ARCHIVE", "127.0.0.1", uint32_t(qr.peer.port))});
    Opened delegate;
    NSMacTestDriver driver;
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
    for (int i = 0; i < 200 && dbtest::QueryOne(archive.Database(), "SELECT COUNT(*) FROM IMAGE;") != "2"; ++i)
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

    DNL_CloseListener();
    DNL_SetConnectionServer(nullptr);
    MCServicePool::DeleteTransferredFiles();
    g_nTimeOut = 60;
    DNL_SetServerList({});
}
