// The PACS page's set-up, node chooser, echo and activity tick, and the service tables and log
// window, against storescp and a closed port; the tick is fired by hand.
#include "NSNetworkReport.h"
#include "NSSocketReport.h"
#include "NSViewNetwork.h"

#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSPasteboard.h"
#include "NSTextView.h"
#include "NetTestSupport.h"
#include "NetworkFolders.h"
#include "PacsTestSupport.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QThread>
#include <QLabel>
#include <QPushButton>

namespace
{
// Stands in for the application and records what the view reports to it, so that a test can check
// the calls afterwards.
struct Delegate : NSViewNetworkDelegate
{
    void setNetworkView(NSViewNetwork* v) override { view = v; }
    void setNetworkHasSelectedResults(bool value) override { hasResults = value; }
    void onMenuNetworkSetup() override { ++setups; }
    void openTransferredSeries(const std::vector<std::vector<MCTransferredSeries>>& groups) override
    {
        // Counts the groups handed over, not the series inside them.
        opened += int(groups.size());
    }
    NSViewNetwork* view = nullptr;
    // Starts as true so that the false sent by a new view can be told from no call at all.
    bool hasResults = true;
    int setups = 0;
    int opened = 0;
};

// Writes the node file into the configuration folder, so a MacHomeScope must be alive. A failed
// ASSERT here leaves only this helper; the calling test is marked as failed but runs on.
void WriteNodes(const std::vector<_SERVERLIST>& nodes)
{
    ASSERT_TRUE(EnsureConfigurationFolder());
    ASSERT_TRUE(SaveServerListFile(ServerListFilePath(ConfigurationFolderPath().toStdString()), nodes));
}

std::vector<std::string> Items(NSComboBox* combo)
{
    std::vector<std::string> items;
    for (NSInteger i = 0; i < combo->numberOfItems(); ++i) items.push_back(combo->itemObjectValueAtIndex(i).toStdString());
    return items;
}

// Retires every ended service, as the tick would, so a test starts from no active record.
void RetireAll()
{
    // At most 200 rounds with 10 ms between them, about two seconds. After that it returns without
    // a failure, even if a service is still connected.
    for (int i = 0; i < 200; ++i)
    {
        unsigned long n = 0;
        DNL_GetServiceDataSize(n);
        if (n == 0) return;
        // Removing records while walking by index can leave n and k out of step with the list. The
        // result of each read is therefore checked, and a record passed over is met again in the
        // next round.
        for (unsigned long k = 0; k < n; ++k)
        {
            MCServiceData d;
            if (DNL_GetServiceData(k, d) && d.GetConnectionStatus() == "Disconnected") DNL_RemoveServiceData(d);
        }
        QThread::msleep(10);
    }
}
} // namespace

TEST(NetworkView, WithoutANodeListTheNodeControlsAreOff)
{
    MacHomeScope home;
    // The service's list outlives a test, and the view falls back on it when it gets no nodes from
    // the file. It has to be empty for the chooser to be empty.
    DNL_SetServerList({});
    // An index that points at nothing, as the list is empty; the view is expected to store 0 in
    // its place.
    NSUserDefaults::standardUserDefaults().setInteger_forKey(2, QStringLiteral("Selected AE Title"));
    Delegate delegate;
    NSViewNetwork view(nullptr, &delegate);
    EXPECT_EQ(delegate.view, &view);
    EXPECT_TRUE(view.isTimerRunning());
    // Both folders are made by constructing the view, since the home starts without them.
    EXPECT_TRUE(QFileInfo(ConfigurationFolderPath()).isDir());
    EXPECT_TRUE(QFileInfo(NetworkFolderPath(QStringLiteral("Kelmo Log Files Folder"))).isDir());
    EXPECT_EQ(view.comboAETitleControl()->numberOfItems(), 0);
    for (const char* name : {"buttonEcho", "buttonToday", "buttonSearchAll", "buttonSendFolder", "buttonGetStudy"})
        EXPECT_FALSE(view.outlet<QPushButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(view.comboRetrieveProtocolControl()->isEnabled());
    EXPECT_EQ(view.outlet<QLabel>("staticAETitle")->palette().color(QPalette::WindowText),
              QColor::fromRgbF(0.66f, 0.66f, 0.66f, 1));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("Selected AE Title")), 0);
    EXPECT_FALSE(delegate.hasResults);
    // Open transferred series is on when never written.
    EXPECT_TRUE(view.outlet<QCheckBox>("checkOpenTransferred")->isChecked());
    view.killTimer();
}

TEST(NetworkView, ChooserOffersTheFileNodesAndRestoresTheChoice)
{
    MacHomeScope home;
    DNL_SetServerList({});
    // The record without a title is left out of the chooser and takes no index: A is 0, B is 1, C
    // is 2 and All Above is 3. The stored choice 3 therefore means All Above, not C.
    WriteNodes({MakeServerRecord("A", "127.0.0.1", 104), MakeServerRecord("", "127.0.0.9", 9),
                MakeServerRecord("B", "127.0.0.2", 105), MakeServerRecord("C", "127.0.0.3", 106)});
    NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
    d.setInteger_forKey(3, QStringLiteral("Selected AE Title"));
    d.setInteger_forKey(1, QStringLiteral("Retrieve Protocol"));
    Delegate delegate;
    NSViewNetwork view(nullptr, &delegate);
    view.killTimer();
    NSComboBox* combo = view.comboAETitleControl();
    EXPECT_EQ(Items(combo), (std::vector<std::string>{"A@127.0.0.1", "B@127.0.0.2", "C@127.0.0.3", "All Above"}));
    EXPECT_EQ(combo->indexOfSelectedItem(), 3);
    // All Above is no single node, so there is no title to give.
    EXPECT_STREQ(view.chosenAETitle(), "");
    EXPECT_EQ(view.comboRetrieveProtocolControl()->indexOfSelectedItem(), 1);
    EXPECT_TRUE(view.outlet<QPushButton>("buttonEcho")->isEnabled());

    combo->clickItemAtIndex(1);
    EXPECT_STREQ(view.chosenAETitle(), "B");
    // Port 105 shows that the index is mapped to B's record. Counting the skipped record would
    // give port 9.
    EXPECT_EQ(view.chosenPort(), 105);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Selected AE Title")), 1);
    // A stored index past the list finds the node chosen last; without it nothing is selected.
    d.setInteger_forKey(7, QStringLiteral("Selected AE Title"));
    view.buttonRefreshAETitles();
    // The chooser has indexes 0 to 3, so 7 is out of range. B, clicked before, is looked up by
    // node and found at 1, and the stored index is corrected to match.
    EXPECT_EQ(combo->indexOfSelectedItem(), 1);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Selected AE Title")), 1);
    // The file still names B, but the refresh goes by the service's list, which now has only X and
    // Y. So nothing is selected, while the title chosen last stays B.
    DNL_SetServerList({MakeServerRecord("X", "127.0.0.7", 1), MakeServerRecord("Y", "127.0.0.8", 2)});
    d.setInteger_forKey(7, QStringLiteral("Selected AE Title"));
    view.buttonRefreshAETitles();
    EXPECT_EQ(combo->indexOfSelectedItem(), -1);
    EXPECT_STREQ(view.chosenAETitle(), "B");
    // The protocol and the open switch are stored as chosen.
    view.comboRetrieveProtocolControl()->clickItemAtIndex(0);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Retrieve Protocol")), 0);
    NSMacTestDriver::click(view.outlet<QCheckBox>("checkOpenTransferred"));
    // An absent key also reads as 0, although the box is then shown ticked. Only hasKey proves
    // that the off state was really stored.
    EXPECT_TRUE(d.hasKey(QStringLiteral("Open Transferred Series")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("Open Transferred Series")), 0);
    // Settings go through the application, then the chooser is refilled.
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSettings"));
    EXPECT_EQ(delegate.setups, 1);
    DNL_SetServerList({});
}

TEST(NetworkView, MangledFileLeavesTheServicesList)
{
    MacHomeScope home;
    ASSERT_TRUE(EnsureConfigurationFolder());
    // The length 8 is passed because the text contains zero bytes; without it QByteArray would
    // stop at the first one.
    ASSERT_TRUE(WriteFileBytes(ConfigurationFolderPath() + QStringLiteral("/servers.bcfg"),
                               QByteArray("XCFG\0\0\0\0", 8) + QByteArray(8 + 516, 'A')));
    // Set before the view is built, because it is the construction that reads the file and must
    // leave this list alone.
    DNL_SetServerList({MakeServerRecord("KEPT", "127.0.0.1", 104)});
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    EXPECT_EQ(Items(view.comboAETitleControl()), (std::vector<std::string>{"KEPT@127.0.0.1", "All Above"}));
    DNL_SetServerList({});
}

// Echo of All Above to storescp and to a closed port: one line each, in list order, within seconds;
// then the tick shows the ended echo services for one tick and retires them at the next.
TEST(NetworkView, EchoAllAboveAndTheTickRetiresEndedServices)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    pacstest::EchoPeers peers;
    ASSERT_TRUE(peers.Start("STORESCP"));
    DNL_SetAETitle("QMVIEW");
    DNL_SetServerList({});
    WriteNodes({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(peers.scp.port)),
                MakeServerRecord("NOBODY", "127.0.0.1", uint32_t(peers.closed))});
    // Records left by earlier tests would appear in the activity table and upset the row counts
    // below.
    RetireAll();
    NSMacTestDriver driver;
    // With two nodes at 0 and 1, index 2 is All Above.
    NSUserDefaults::standardUserDefaults().setInteger_forKey(2, QStringLiteral("Selected AE Title"));
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    ASSERT_EQ(view.comboAETitleControl()->indexOfSelectedItem(), 2);
    const auto start = std::chrono::steady_clock::now();
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonEcho"));
    // The click returns only when both echoes have ended, so the time covers the closed port too:
    // it has to fail quickly and not wait for a long timeout.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("C-ECHO Results"));
    EXPECT_EQ(driver.alerts[0].informativeText, QStringLiteral("STORESCP: Successful\r\nNOBODY: Failed\r\n"));

    // One node: its line alone.
    view.comboAETitleControl()->clickItemAtIndex(0);
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonEcho"));
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1].informativeText, QStringLiteral("STORESCP: Successful\r\n"));

    NSTableView* activity = view.tableNetworkActivity().getTableView();
    ASSERT_NE(activity, nullptr);
    // The first tick lists the ended services, the second takes them away. A tick fired by hand
    // also starts the timer again, so it is stopped after each one; otherwise it could fire on its
    // own once an event loop runs.
    view.networkTimer();
    const NSInteger shown = activity->numberOfRows();
    EXPECT_GE(shown, 2);
    EXPECT_EQ(activity->textAtColumn_row(activity->columnWithIdentifier(QStringLiteral("Connection Status")), 0),
              QStringLiteral("Disconnected"));
    EXPECT_TRUE(view.isTimerRunning());
    view.killTimer();
    view.networkTimer();
    EXPECT_EQ(activity->numberOfRows(), 0);
    view.killTimer();

    // The finished echoes are in the report, once each however often it is refreshed; Details opens
    // the log of the row's own service with Kill off.
    NSNetworkReport report;
    // runModal blocks until the window closes, so everything done inside the window is queued
    // beforehand and runs from within that call.
    driver.answerModal(
        [&](QWidget*)
        {
            NSTableView* table = report.tableView();
            const NSInteger rows = table->numberOfRows();
            // Three echoes were made, two through All Above and one alone. It is a lower bound,
            // since the report may also hold services of earlier tests in the same process.
            EXPECT_GE(rows, 3);
            EXPECT_FALSE(report.outlet<QPushButton>("buttonDetails")->isEnabled());
            NSMacTestDriver::click(report.outlet<QPushButton>("buttonRefresh"));
            EXPECT_EQ(table->numberOfRows(), rows);
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(rows - 1)}, false);
            EXPECT_TRUE(report.outlet<QPushButton>("buttonDetails")->isEnabled());
            const NSString id = table->textAtColumn_row(table->columnWithTitle(QStringLiteral("Service ID")), rows - 1);
            // Details opens a second modal window inside the first, so its answer has to be queued
            // before the click.
            driver.answerModal(
                [&, id](QWidget* log)
                {
                    // The table shows the ID in hexadecimal and the title in decimal: "001AH"
                    // gives "001A", which is 26. Taking four characters is right only while the ID
                    // has no more than four digits.
                    EXPECT_EQ(log->windowTitle(),
                              QStringLiteral("Network Log (Service ID:%1)").arg(id.left(4).toUInt(nullptr, 16)));
                    EXPECT_FALSE(log->findChild<QPushButton*>(QStringLiteral("buttonKillConnection"))->isEnabled());
                    EXPECT_FALSE(log->findChild<NSTextView*>(QStringLiteral("textView"))->string().isEmpty());
                    log->findChild<QPushButton*>(QStringLiteral("buttonCopyToClipBoard"))->click();
                    EXPECT_FALSE(NSPasteboard::generalPasteboard().stringForType(NSPasteboardTypeString).isEmpty());
                    log->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
                });
            NSMacTestDriver::click(report.outlet<QPushButton>("buttonDetails"));
            NSMacTestDriver::click(report.outlet<QPushButton>("buttonOK"));
        });
    EXPECT_EQ(report.runModal(), 1);
    // Zero means that both windows really opened and found their answers.
    EXPECT_EQ(driver.unansweredModals, 0);
    DNL_SetServerList({});
}

TEST(ServiceTables, CellTexts)
{
    ServiceRow row;
    // 26 is 1A in hexadecimal, padded to four digits and followed by H: "001AH".
    row.serviceID = 26;
    row.service = QStringLiteral("C-ECHO");
    row.role = QStringLiteral("SCU");
    row.peerAETitle = QStringLiteral("PEER");
    row.connectionStatus = QStringLiteral("Connected");
    row.action = QStringLiteral("Waiting");
    row.serviceResult = QStringLiteral("Succeeded");
    // Years in tm count from 1900 and months from 0, so month 2 is March and the expected date is
    // 2026/03/03. The single digits of day, hour, minute and second check the padding with zeros.
    row.dateTime.tm_year = 2026 - 1900;
    row.dateTime.tm_mon = 2;
    row.dateTime.tm_mday = 3;
    row.dateTime.tm_hour = 9;
    row.dateTime.tm_min = 5;
    row.dateTime.tm_sec = 7;
    const struct
    {
        const char* column;
        // Tells whether the table has date columns. Date and Time give a cell only when it is
        // true, while the other known columns ignore it.
        bool dates;
        const char* text; // null: no cell
    } cases[] = {
        {"Service ID", false, "001AH"},         {"Service", false, "C-ECHO"},       {"Role", true, "SCU"},
        {"Peer AE Title", false, "PEER"},       {"Connection Status", true, "Connected"},
        {"Action", false, "Waiting"},           {"Service Result", false, "Succeeded"},
        {"Date", true, "2026/03/03"},           {"Time", true, "09:05:07"},
        {"Date", false, nullptr},               {"Time", false, nullptr},      {"Other", true, nullptr},
    };
    for (const auto& c : cases)
    {
        // No cell is an invalid QVariant, which is not the same as an empty text, so the two
        // outcomes are checked in different ways.
        const QVariant cell = ServiceCellText(row, QString::fromLatin1(c.column), c.dates);
        if (c.text)
            EXPECT_EQ(cell.toString(), QString::fromLatin1(c.text)) << c.column;
        else
            EXPECT_FALSE(cell.isValid()) << c.column;
    }
    // A service ID past four digits keeps all of them.
    row.serviceID = 0x12345;
    EXPECT_EQ(ServiceCellText(row, QStringLiteral("Service ID"), false).toString(), QStringLiteral("12345H"));
}

TEST(ServiceTables, LogOfNoServiceIsEmptyWithKillOff)
{
    NSMacTestDriver driver;
    NSSocketReport report;
    // An ID that no service is expected to have, so the window finds neither a log nor a
    // connection to end.
    report.serviceID = 0xFFFFFFF0u;
    driver.answerModal(
        [&](QWidget*)
        {
            EXPECT_TRUE(report.textView()->string().isEmpty());
            EXPECT_FALSE(report.buttonKillConnectionControl()->isEnabled());
            NSMacTestDriver::click(report.outlet<QPushButton>("buttonCopyToClipBoard"));
            // Copying an empty log still replaces the pasteboard's text, so nothing copied earlier
            // remains. QString() equals a null and an empty string alike.
            EXPECT_EQ(NSPasteboard::generalPasteboard().stringForType(NSPasteboardTypeString), QString());
            report.close();
        });
    // Closing the window directly gives the same result, 1, as the OK button of the report does.
    EXPECT_EQ(report.runModal(), 1);
}
