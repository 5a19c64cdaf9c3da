// The network setup window and the send destination chooser, run modally offscreen: the stored
// settings, the local address from an injected interface list, the row buttons, echo to storescp and a
// closed port, OK and Cancel; the chooser's positions among the complete nodes.
#include "NSNetworkSetup.h"
#include "NSSelectCStoreSCP.h"

#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NetTestSupport.h"
#include "NetworkFolders.h"
#include "PacsTestSupport.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>

namespace
{
// An interface list of IPv4 addresses, in order, as the system would give it.
struct FakeInterfaces
{
    // Builds the same kind of chained list that getifaddrs hands out and installs it as the source
    // NSNetworkSetup reads, so a test decides which addresses the machine seems to have.
    explicit FakeInterfaces(std::vector<const char*> addresses)
    {
        // Both vectors get their final size before the loop, because ifa_addr and ifa_next point
        // into them; growing either one later could move its elements and leave the chain
        // dangling. resize also zeroes the fields that the loop does not set.
        entries.resize(addresses.size());
        sockets.resize(addresses.size());
        for (size_t i = 0; i < addresses.size(); ++i)
        {
            sockets[i].sin_family = AF_INET;
            inet_pton(AF_INET, addresses[i], &sockets[i].sin_addr);
            entries[i].ifa_addr = reinterpret_cast<sockaddr*>(&sockets[i]);
            // The last entry ends the chain with null, so a list of one address is a single entry
            // with no successor.
            entries[i].ifa_next = i + 1 < addresses.size() ? &entries[i + 1] : nullptr;
        }
        // The lister captures this, so the object must stay where it was built for as long as the
        // hook is installed. The second function takes the place of the release call and does
        // nothing, since the vectors own the nodes.
        NSNetworkSetup::setInterfaceSource(
            [this](ifaddrs** out)
            {
                *out = entries.empty() ? nullptr : entries.data();
                // Zero is getifaddrs's answer for success; an empty list is thus a successful
                // listing with a null head, not an error.
                return 0;
            },
            [](ifaddrs*) {});
    }
    // The destructor body runs before the vectors are destroyed, so the hook is gone before the
    // memory it hands out.
    ~FakeInterfaces() { NSNetworkSetup::setInterfaceSource(nullptr, nullptr); }
    std::vector<ifaddrs> entries;
    std::vector<sockaddr_in> sockets;
};

QPushButton* Button(NSWindowController& w, const char* name)
{
    return w.outlet<QPushButton>(name);
}

// Gives one digit per button in the order of the names below, 1 for enabled. "1110011" therefore
// reads as Edit, Delete and Echo on, First and Previous off, Next and Last on.
std::string EnabledRowButtons(NSNetworkSetup& w)
{
    std::string s;
    for (const char* name : {"buttonEdit", "buttonDelete", "buttonEcho", "buttonFirst", "buttonPrevious", "buttonNext",
                             "buttonLast"})
        s += Button(w, name)->isEnabled() ? "1" : "0";
    return s;
}

// Joins the titles in list order with a comma after each, the last one included: two nodes A and B
// give "A,B," and an empty list gives an empty string. Comparing the result checks count and order
// at once.
std::string Titles(const std::vector<_SERVERLIST>& list)
{
    std::string s;
    for (const _SERVERLIST& n : list) s += std::string(n.m_szAETitle) + ",";
    return s;
}
} // namespace

TEST(NetworkSetup, FirstStartShowsTheDefaultsAndOkStoresThem)
{
    MacHomeScope home;
    FakeInterfaces interfaces({"127.0.0.1", "169.254.3.4", "10.0.0.5", "192.168.1.7"});
    NSMacTestDriver driver;
    NSNetworkSetup setup;
    // The answer is only queued here; it runs inside runModal below, while the window is open. It
    // captures by reference, so what it uses must live until runModal returns.
    driver.answerModal(
        [&](QWidget*)
        {
            EXPECT_EQ(setup.textFieldAETitle()->stringValue(), QStringLiteral("KELMOMAC1"));
            EXPECT_EQ(setup.textFieldPort()->stringValue(), QStringLiteral("11112"));
            EXPECT_EQ(setup.textFieldIPAddress()->stringValue(), QStringLiteral("10.0.0.5"));
            // The combo positions are stored one higher than they are counted: position 1 here is
            // read back below as 2, and position 5 of the timeout as 6.
            EXPECT_EQ(setup.comboMaximumConnections()->indexOfSelectedItem(), 1);
            EXPECT_EQ(setup.comboServiceTimeOut()->indexOfSelectedItem(), 5);
            EXPECT_EQ(setup.textFieldMaxAssociations()->stringValue(), QStringLiteral("32"));
            EXPECT_EQ(setup.textFieldAssociationsPerPeer()->stringValue(), QStringLiteral("24"));
            EXPECT_EQ(setup.textFieldRequestTimeOut()->stringValue(), QStringLiteral("10"));
            EXPECT_EQ(setup.textFieldTranscriptMegabytes()->stringValue(), QStringLiteral("200"));
            setup.textFieldAETitle()->typeStringValue(QString());
            NSMacTestDriver::click(Button(setup, "buttonOK"));
        });
    EXPECT_EQ(setup.runModal(), 1);
    NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
    // Qt holds a null string and an empty one equal, so the comparison on the next line cannot
    // prove that anything was written; the check for the key does.
    EXPECT_TRUE(d.hasKey(QStringLiteral("Client AE Title")));
    EXPECT_EQ(d.stringForKey(QStringLiteral("Client AE Title")), QString());
    EXPECT_EQ(d.integerForKey(QStringLiteral("Client Port")), 11112);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Maximum Connections")), 2);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Service Timeout")), 6);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Maximum Associations")), 32);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Associations Per Peer")), 24);
    EXPECT_EQ(d.integerForKey(QStringLiteral("Association Request Timeout")), 10);

    // Stored choices come back; an empty stored title shows the default title again.
    d.setInteger_forKey(5, QStringLiteral("Maximum Connections"));
    // A second window reads the settings afresh. The stored 5 must come back as position 4, the
    // reverse of the step made on storing. This window is not run modally, so the test closes it
    // itself.
    NSNetworkSetup again;
    ASSERT_NE(again.window(), nullptr);
    EXPECT_EQ(again.comboMaximumConnections()->indexOfSelectedItem(), 4);
    EXPECT_EQ(again.textFieldAETitle()->stringValue(), QStringLiteral("KELMOMAC1"));
    again.close();
}

// A share of one address above the whole, a request timeout outside 1 to 120 seconds or a transcript
// bound below 1 MB keeps the window open with the reason; values in range are stored and reach the
// network services.
TEST(NetworkSetup, AssociationLimitsAreCheckedStoredAndApplied)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    NSNetworkSetup setup;
    driver.answerModal(
        [&](QWidget*)
        {
            // Each round up to the last leaves exactly one value out of range, so each refused OK
            // can be matched to one check. The window stays open after a refusal and keeps what
            // was typed, which is why later rounds change only some fields.
            setup.textFieldMaxAssociations()->typeStringValue(QStringLiteral("8"));
            setup.textFieldAssociationsPerPeer()->typeStringValue(QStringLiteral("9"));
            // 9 per peer is above the total of 8 typed just before, and the message names 8 as the
            // upper bound: the limit comes from the field in the window, not from a stored
            // setting.
            NSMacTestDriver::click(Button(setup, "buttonOK"));
            setup.textFieldAssociationsPerPeer()->typeStringValue(QStringLiteral("3"));
            setup.textFieldRequestTimeOut()->typeStringValue(QStringLiteral("0"));
            NSMacTestDriver::click(Button(setup, "buttonOK"));
            setup.textFieldRequestTimeOut()->typeStringValue(QStringLiteral("4"));
            setup.textFieldTranscriptMegabytes()->typeStringValue(QStringLiteral("0"));
            NSMacTestDriver::click(Button(setup, "buttonOK"));
            setup.textFieldTranscriptMegabytes()->typeStringValue(QStringLiteral("50"));
            NSMacTestDriver::click(Button(setup, "buttonOK"));
        });
    EXPECT_EQ(setup.runModal(), 1);
    std::vector<QString> alerts;
    for (const NSMacTestDriver::ShownAlert& alert : driver.alerts)
        alerts.push_back(alert.messageText);
    // Comparing the whole list shows that the three refused clicks gave one alert each, in this
    // order, and that the fourth click gave none.
    EXPECT_EQ(alerts, (std::vector<QString>{
                          QStringLiteral("The associations per peer address must be between 1 and 8"),
                          QStringLiteral("The association request timeout must be between 1 and 120 seconds"),
                          QStringLiteral("The transcript folder size must be between 1 and 100000 MB")}));
    // Carries the stored settings over to the network layer, whose getters are then read; the
    // window itself is not consulted any more.
    NSNetworkSetup::applyAssociationSettings();
    EXPECT_EQ(DNL_GetMaxAssociations(), 8);
    EXPECT_EQ(DNL_GetMaxAssociationsPerPeer(), 3);
    EXPECT_EQ(DNL_GetAssociationRequestTimeOut(), 4);
    // The field counts megabytes and the layer counts bytes: 50 shifted left by 20 is 52,428,800.
    EXPECT_EQ(DNL_GetLogFolderByteLimit(), 50ull << 20);
    // These limits belong to the process and not to the window, so they are set back here;
    // otherwise tests that run later in the same process would work with 8, 3 and 4.
    DNL_SetLogFolderByteLimit(0);
    DNL_SetMaxAssociations(32);
    DNL_SetMaxAssociationsPerPeer(0);
    DNL_SetAssociationRequestTimeOut(10);
}

TEST(NetworkSetup, LocalAddressesLeaveOutLoopbackAndLinkLocalOnly)
{
    {
        FakeInterfaces interfaces({"127.0.0.1", "127.5.0.1", "169.254.1.1", "10.0.0.5", "10.0.0.5", "0.0.0.0"});
        std::vector<NSString> expected = {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.5"),
                                          QStringLiteral("0.0.0.0")};
        EXPECT_EQ(NSNetworkSetup::getIPv4Addresses(), expected);
    }
    // With only loopback the field keeps what the window layout holds.
    MacHomeScope home;
    FakeInterfaces interfaces({"127.0.0.1"});
    NSNetworkSetup setup;
    ASSERT_NE(setup.window(), nullptr);
    EXPECT_EQ(setup.textFieldIPAddress()->stringValue(), QStringLiteral("Unknown"));
    setup.close();
    // The real machine's listing works too (it holds at least no loopback address).
    NSNetworkSetup::setInterfaceSource(nullptr, nullptr);
    // The fake list is still alive here, but its hook was taken out just above, so this reads the
    // real interfaces. A machine with no address at all passes as well, as the loop then has
    // nothing to check.
    for (const NSString& a : NSNetworkSetup::getIPv4Addresses()) EXPECT_FALSE(a.startsWith(QStringLiteral("127.")));
}

TEST(NetworkSetup, RowButtonsFollowTheSelectionAndCancelKeepsTheList)
{
    MacHomeScope home;
    // With the folder in place, the missing servers.bcfg at the end shows that Cancel wrote
    // nothing, and not merely that there was nowhere to write.
    ASSERT_TRUE(EnsureConfigurationFolder());
    // The list is set before the window is built, since the window takes its rows from it; three
    // nodes give a first, a middle and a last row to select.
    DNL_SetServerList({MakeServerRecord("A", "127.0.0.1", 1), MakeServerRecord("B", "127.0.0.2", 2),
                       MakeServerRecord("C", "127.0.0.3", 3)});
    NSMacTestDriver driver;
    NSNetworkSetup setup;
    driver.answerModal(
        [&](QWidget*)
        {
            NSTableView* table = setup.tableView();
            EXPECT_EQ(EnabledRowButtons(setup), "1110011"); // row 0 selected on opening
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{2}, false);
            EXPECT_EQ(EnabledRowButtons(setup), "1111100");
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
            EXPECT_EQ(EnabledRowButtons(setup), "1111111");
            NSMacTestDriver::click(Button(setup, "buttonLast"));
            EXPECT_EQ(table->selectedRow(), 2);
            EXPECT_EQ(EnabledRowButtons(setup), "1111100");
            // Row 2 is the last of three. Deleting it leaves two rows and does not move the
            // selection to a neighbour, so all seven buttons go off.
            NSMacTestDriver::click(Button(setup, "buttonDelete"));
            EXPECT_EQ(table->numberOfRows(), 2);
            EXPECT_EQ(EnabledRowButtons(setup), "0000000"); // nothing selected after deleting the last row
            table->deselectAll();
            // Delete with no row selected must change nothing: the count stays at 2.
            NSMacTestDriver::click(Button(setup, "buttonDelete"));
            EXPECT_EQ(table->numberOfRows(), 2);
            NSMacTestDriver::click(Button(setup, "buttonCancel"));
        });
    EXPECT_EQ(setup.runModal(), 0);
    std::vector<_SERVERLIST> list;
    DNL_GetServerList(list);
    // The deletion touched only the window's own copy of the list; Cancel drops that copy, so the
    // shared list still holds all three nodes.
    EXPECT_EQ(Titles(list), "A,B,C,");
    EXPECT_FALSE(QFileInfo::exists(ConfigurationFolderPath() + QStringLiteral("/servers.bcfg")));
    DNL_SetServerList({});
}

TEST(NetworkSetup, InsertAndEditGoThroughTheNodeDialogsAndOkSaves)
{
    MacHomeScope home;
    ASSERT_TRUE(EnsureConfigurationFolder());
    DNL_SetServerList({MakeServerRecord("A", "127.0.0.1", 104)});
    NSMacTestDriver driver;
    NSNetworkSetup setup;
    // Fills in a node dialog and confirms it. The dialog is made by the setup window and reaches
    // the test only as a QWidget, so its fields are found by object name; those names must match
    // the dialog's own, as findChild gives null for an unknown one.
    const auto fill = [](QWidget* dialog, const char* title, const char* host, const char* port)
    {
        dialog->findChild<NSTextField*>(QStringLiteral("textAETitle"))->typeStringValue(QString::fromLatin1(title));
        dialog->findChild<NSTextField*>(QStringLiteral("textIPAddress"))->typeStringValue(QString::fromLatin1(host));
        dialog->findChild<NSTextField*>(QStringLiteral("textPort"))->typeStringValue(QString::fromLatin1(port));
        NSMacTestDriver::click(dialog->findChild<QPushButton*>(QStringLiteral("buttonOK")));
    };
    // Answers are used in the order they are queued, and the modals open in this order: the setup
    // window first, then the dialog for the insert, then the one for the edit. The two dialogs run
    // nested inside this first answer, so swapping the calls would hand the wrong answer to a
    // window.
    driver.answerModal(
        [&](QWidget*)
        {
            NSMacTestDriver::click(Button(setup, "buttonInsert"));
            // The new node goes in after A and becomes the selected row, so row 0 has to be
            // selected again before the edit can reach A.
            EXPECT_EQ(setup.tableView()->selectedRow(), 1);
            setup.tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
            setup.editSelected();
            NSMacTestDriver::click(Button(setup, "buttonOK"));
        });
    driver.answerModal([&](QWidget* d) { fill(d, "ARCHIVE", "10.0.0.5", "11112"); });
    driver.answerModal([&](QWidget* d) { fill(d, "EDITED", "127.0.0.9", "4242"); });
    EXPECT_EQ(setup.runModal(), 1);
    std::vector<_SERVERLIST> list;
    DNL_GetServerList(list);
    EXPECT_EQ(Titles(list), "EDITED,ARCHIVE,");
    std::vector<_SERVERLIST> file;
    // The file is read back with the program's own loader, which shows that OK updated both the
    // list in memory and the one on disk, in the same order.
    ASSERT_TRUE(LoadServerListFile((ConfigurationFolderPath() + QStringLiteral("/servers.bcfg")).toStdString(), file));
    EXPECT_EQ(Titles(file), "EDITED,ARCHIVE,");
    EXPECT_EQ(file[0].m_nPort, 4242u);
    // Three modals were opened and three answers queued; a further dialog, such as one reopened
    // after refused input, would be counted here.
    EXPECT_EQ(driver.unansweredModals, 0);
    DNL_SetServerList({});
}

// Echo of every node in turn, storescp's and a closed port's, each told within a few seconds.
TEST(NetworkSetup, EchoTellsStorescpAndAClosedPort)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    pacstest::EchoPeers peers;
    ASSERT_TRUE(peers.Start("STORESCP"));
    DNL_SetAETitle("QMSETUP");
    DNL_SetServerList({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(peers.scp.port)),
                       MakeServerRecord("NOBODY", "127.0.0.1", uint32_t(peers.closed))});
    NSMacTestDriver driver;
    NSNetworkSetup setup;
    QWidget* window = nullptr;
    double seconds = 0;
    driver.answerModal(
        [&](QWidget* w)
        {
            // Kept to check afterwards that the alert was attached to this very window.
            window = w;
            const auto start = std::chrono::steady_clock::now();
            // Row 0 is selected on opening, so the first click asks STORESCP; the closed port is
            // asked only after row 1 is selected.
            NSMacTestDriver::click(Button(setup, "buttonEcho"));
            setup.tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
            NSMacTestDriver::click(Button(setup, "buttonEcho"));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            NSMacTestDriver::click(Button(setup, "buttonCancel"));
        });
    EXPECT_EQ(setup.runModal(), 0);
    // The time covers both echoes together, so the refused connection has to be reported quickly
    // too.
    EXPECT_LT(seconds, 5.0);
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Successful C-ECHO request"));
    EXPECT_EQ(driver.alerts[0].informativeText,
              QStringLiteral("AE Title: STORESCP\nIP: 127.0.0.1\nPort: %1").arg(peers.scp.port));
    EXPECT_EQ(driver.alerts[0].sheetParent, window);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("Failed C-ECHO request"));
    // A failure says why below the node's lines.
    EXPECT_TRUE(driver.alerts[1].informativeText.startsWith(
        QStringLiteral("AE Title: NOBODY\nIP: 127.0.0.1\nPort: %1\n\n").arg(peers.closed)))
        << driver.alerts[1].informativeText.toStdString();
    EXPECT_TRUE(driver.alerts[1].informativeText.contains(QStringLiteral("the connection was refused")))
        << driver.alerts[1].informativeText.toStdString();
    DNL_SetServerList({});
}

TEST(SelectCStoreSCP, PositionsCountCompleteNodesAndSurviveARefresh)
{
    DNL_SetServerList({MakeServerRecord("FIRST", "127.0.0.1", 104), MakeServerRecord("SECOND", "127.0.0.2", 0),
                       MakeServerRecord("THIRD", "127.0.0.3", 106), MakeServerRecord("THIRD", "127.0.0.4", 107)});
    NSMacTestDriver driver;
    NSSelectCStoreSCP chooser;
    driver.answerModal(
        [&](QWidget*)
        {
            NSComboBox* combo = chooser.comboAETitle();
            ASSERT_EQ(combo->numberOfItems(), 3);
            EXPECT_EQ(combo->indexOfSelectedItem(), 0);
            EXPECT_EQ(chooser.textFieldIPAddress()->stringValue(), QStringLiteral("127.0.0.1"));
            combo->clickItemAtIndex(2);
            EXPECT_EQ(chooser.textFieldIPAddress()->stringValue(), QStringLiteral("127.0.0.4"));
            EXPECT_EQ(chooser.textFieldPort()->stringValue(), QStringLiteral("107"));
            // Kept across a refresh while an equal node is listed; the first node when it is not.
            DNL_SetServerList({MakeServerRecord("NEW", "127.0.0.8", 1), MakeServerRecord("THIRD", "127.0.0.4", 107)});
            // The chosen node moves from position 2 to position 1 in the new list, and the
            // selection follows the node, not the number.
            chooser.refreshAETitles();
            EXPECT_EQ(combo->indexOfSelectedItem(), 1);
            DNL_SetServerList({MakeServerRecord("FIRST", "127.0.0.1", 104), MakeServerRecord("SECOND", "127.0.0.2", 0),
                               MakeServerRecord("THIRD", "127.0.0.3", 106)});
            // A THIRD is still listed, but with another address and port than the chosen one, so
            // it does not count as equal and the selection falls back to position 0.
            chooser.refreshAETitles();
            EXPECT_EQ(combo->indexOfSelectedItem(), 0);
            combo->clickItemAtIndex(1);
            // What is typed into the fields is never read.
            chooser.textFieldIPAddress()->setStringValue(QStringLiteral("10.9.9.9"));
            NSMacTestDriver::click(chooser.outlet<QPushButton>("buttonOK"));
        });
    EXPECT_EQ(chooser.runModal(), 1);
    // Position 1 counts complete nodes only. In the full list index 1 is SECOND, so selectedNode
    // has to skip the incomplete entry to arrive at THIRD.
    EXPECT_EQ(chooser.getSelectedSCP(), 1);
    const auto node = chooser.selectedNode();
    ASSERT_TRUE(node.has_value());
    EXPECT_STREQ(node->m_szAETitle, "THIRD");
    EXPECT_STREQ(node->m_szHost, "127.0.0.3");

    // No complete node: the picker does not open on empty fields; it says so, and Cancel chooses nothing.
    DNL_SetServerList({MakeServerRecord("X", "", 104)});
    NSSelectCStoreSCP empty;
    driver.alerts.clear();
    // The second button of the alert is Cancel, so runModal ends with 0 without the chooser itself
    // being shown.
    driver.alertAnswers.push_back(NSAlertSecondButtonReturn);
    EXPECT_EQ(empty.runModal(), 0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("No DICOM node is set up."));
    // With nothing chosen the position is -1 and selectedNode is empty; a caller must check for
    // this before using a node.
    EXPECT_EQ(empty.getSelectedSCP(), -1);
    EXPECT_FALSE(empty.selectedNode().has_value());
    EXPECT_EQ(driver.unansweredModals, 0);
    DNL_SetServerList({});
}

TEST(SelectCStoreSCP, EchoAnswersInAnAlert)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    testsupport::TempDir out;
    usertest::Peer scp;
    ASSERT_TRUE(scp.Start({"storescp", "-aet", "STORESCP", "-od", out.Path()}));
    DNL_SetAETitle("QMCHOOSER");
    DNL_SetServerList({MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(scp.port))});
    NSMacTestDriver driver;
    NSSelectCStoreSCP chooser;
    driver.answerModal(
        [&](QWidget*)
        {
            NSMacTestDriver::click(chooser.outlet<QPushButton>("buttonEcho"));
            NSMacTestDriver::click(chooser.outlet<QPushButton>("buttonCancel"));
        });
    EXPECT_EQ(chooser.runModal(), 0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Successful operation"));
    EXPECT_EQ(driver.alerts[0].informativeText, QStringLiteral("C-ECHO AE:STORESCP IP:127.0.0.1 Port:%1").arg(scp.port));
    // Unlike the echo alert of the setup window, this one stands alone and is not attached as a
    // sheet.
    EXPECT_EQ(driver.alerts[0].sheetParent, nullptr);
    DNL_SetServerList({});
}

// The node cells are edited in place: the committed text reaches the node table, which keeps only what
// the node validator accepts; the number column is not editable; OK saves what was kept.
TEST(NetworkSetup, InPlaceEditsKeepOnlyWhatTheValidatorAccepts)
{
    MacHomeScope home;
    ASSERT_TRUE(EnsureConfigurationFolder());
    DNL_SetServerList({MakeServerRecord("A", "127.0.0.1", 104), MakeServerRecord("B", "127.0.0.2", 105)});
    NSMacTestDriver driver;
    NSNetworkSetup setup;
    driver.answerModal(
        [&](QWidget*)
        {
            NSTableView* table = setup.tableView();
            const auto column = [&](const char* identifier)
            { return int(table->columnIdentifiers().indexOf(QString::fromLatin1(identifier))); };
            EXPECT_FALSE(table->model()->flags(table->model()->index(1, column("Number"))) & Qt::ItemIsEditable);
            // Each entry names a column, the text typed and the text the cell must show
            // afterwards. The entries build on each other: port 0 is refused and 105 stays, then
            // 11112 is taken. An empty title and the host name pacs.example are refused in the
            // same way, leaving B and 127.0.0.2.
            struct Edit
            {
                const char* column;
                const char* typed;
                const char* shown;
            } edits[] = {
                {"Port", "0", "105"},         {"Port", "11112", "11112"},         {"AETitle", "", "B"},
                {"AETitle", "ARCHIVE", "ARCHIVE"}, {"IPAddress", "pacs.example", "127.0.0.2"},
                {"IPAddress", "10.0.0.5", "10.0.0.5"},
            };
            for (const Edit& e : edits)
            {
                SCOPED_TRACE(std::string(e.column) + "=" + e.typed);
                const QModelIndex index = table->model()->index(1, column(e.column));
                table->setCurrentIndex(index);
                table->edit(index);
                // While a cell is being edited, indexWidget gives its editor; once the editor is
                // gone it gives null, which is used below to see that editing has ended.
                auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(index));
                ASSERT_NE(editor, nullptr);
                editor->setText(QString::fromLatin1(e.typed));
                NSMacTestDriver::pressKey(editor, Qt::Key_Return);
                QCoreApplication::processEvents(); // the delegate commits and closes queued
                // The closed editor is released through deleteLater, and processEvents alone need
                // not carry out such deletions, so they are forced here before the cell is asked
                // for its widget.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(table->indexWidget(index), nullptr) << "the editor closes on Return";
                EXPECT_EQ(table->textAtColumn_row(column(e.column), 1), QString::fromLatin1(e.shown));
            }
            NSMacTestDriver::click(Button(setup, "buttonOK"));
        });
    EXPECT_EQ(setup.runModal(), 1);
    std::vector<_SERVERLIST> list;
    DNL_GetServerList(list);
    ASSERT_EQ(list.size(), 2u);
    // What was saved is the last accepted value of each column; the refused texts left no trace in
    // the node.
    EXPECT_STREQ(list[1].m_szAETitle, "ARCHIVE");
    EXPECT_STREQ(list[1].m_szHost, "10.0.0.5");
    EXPECT_EQ(list[1].m_nPort, 11112u);
    DNL_SetServerList({});
}
