// The DICOM printer setup window, run modally offscreen over a configuration folder of its own: the list
// read from printers.bcfg, the row buttons, cell edits and node dialogs the validator guards, OK writing
// the file alone (the services' node list untouched), Cancel keeping it, and echo to storescp.
#include "NSDicomPrinterSetup.h"

#include "DicomNetSettings.h"
#include "MacTestSupport.h"
#include "NSMacTestDriver.h"
#include "NSTableColumn.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NetworkFolders.h"
#include "PacsTestSupport.h"
#include "PrinterListFile.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"

#include <QFileInfo>
#include <QPushButton>

namespace
{
std::string Printers()
{
    std::vector<_SERVERLIST> list;
    LoadPrinterListFromFolder(ConfigurationFolderPath().toStdString(), list);
    std::string s;
    for (const _SERVERLIST& n : list)
        s += std::string(n.m_szAETitle) + "@" + n.m_szHost + ":" + std::to_string(n.m_nPort) + ";";
    return s;
}

// Returns void because the ASSERT macros need it. A failure leaves only this helper: the test is
// marked as failed but its body goes on.
void WritePrinters(const std::vector<_SERVERLIST>& list)
{
    ASSERT_TRUE(EnsureConfigurationFolder());
    ASSERT_TRUE(SavePrinterListToFolder(ConfigurationFolderPath().toStdString(), list));
}

// Gives one digit per button in the order Edit, Delete, Echo, First, Previous, Next, Last. With
// the first of three rows selected it reads 1110011, as that row cannot move further up.
std::string EnabledRowButtons(NSDicomPrinterSetup& w)
{
    std::string s;
    for (const char* name : {"buttonEdit", "buttonDelete", "buttonEcho", "buttonFirst", "buttonPrevious", "buttonNext",
                             "buttonLast"})
        s += w.outlet<QPushButton>(name)->isEnabled() ? "1" : "0";
    return s;
}

// Finds a column by its visible title, and gives null when no title matches.
NSTableColumn* Column(NSTableView* table, const char* title)
{
    for (NSTableColumn* c : table->tableColumns())
        if (c->title() == QString::fromLatin1(title)) return c;
    return nullptr;
}

// Finds the fields of a node dialog by object name and enters the text as typing, so the dialog's
// own check runs and OK is switched on or off accordingly.
void Fill(QWidget* dialog, const QString& title, const QString& host, const QString& port)
{
    dialog->findChild<NSTextField*>(QStringLiteral("textAETitle"))->typeStringValue(title);
    dialog->findChild<NSTextField*>(QStringLiteral("textIPAddress"))->typeStringValue(host);
    dialog->findChild<NSTextField*>(QStringLiteral("textPort"))->typeStringValue(port);
}
} // namespace

TEST(PrinterSetup, RowsReorderAndOkWritesOnlyThePrinterFile)
{
    MacHomeScope home;
    WritePrinters({MakeServerRecord("A", "127.0.0.1", 1), MakeServerRecord("B", "127.0.0.2", 2),
                   MakeServerRecord("C", "127.0.0.3", 3)});
    // A node unlike the printers is put in the services' list, so the checks at the end would
    // notice if OK had replaced that list with the printers.
    DNL_SetServerList({MakeServerRecord("NODE", "127.0.0.9", 9)});
    NSMacTestDriver driver;
    NSDicomPrinterSetup setup;
    // The answer must be registered before runModal, which does not return until the window
    // closes. The lambda runs while the window is open, and an ASSERT that fails inside it leaves
    // the lambda only.
    driver.answerModal(
        [&](QWidget*)
        {
            NSTableView* table = setup.tableView();
            ASSERT_EQ(table->numberOfRows(), 3);
            EXPECT_EQ(EnabledRowButtons(setup), "1110011");
            // The last printer up twice, then First: it leads and the selection follows it.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{2}, false);
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonPrevious"));
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonPrevious"));
            EXPECT_EQ(table->selectedRow(), 0);
            // C leads by now and A is in row 1, so First brings the order to A, C, B.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonFirst"));
            EXPECT_EQ(table->selectedRow(), 0);
            // A port typed into its cell is kept and shown again; text that is no port is not.
            TableDICOMPrinters& printers = setup.tableDICOMPrinters();
            // Row 2 is B, whose port becomes 104. Row 1 is C, which must keep port 3 when "x1" is
            // refused.
            printers.tableView_setObjectValue_forTableColumn_row(table, QStringLiteral("104"), Column(table, "Port"), 2);
            printers.tableView_setObjectValue_forTableColumn_row(table, QStringLiteral("x1"), Column(table, "Port"), 1);
            EXPECT_EQ(printers.objectValueForTableColumn_row(Column(table, "Port"), 2).toString(), QStringLiteral("104"));
            EXPECT_EQ(printers.objectValueForTableColumn_row(Column(table, "Port"), 1).toString(), QStringLiteral("3"));
            // A host or title no record could hold is refused in the cell.
            printers.tableView_setObjectValue_forTableColumn_row(table, QString(300, QLatin1Char('1')),
                                                                 Column(table, "IP Address"), 0);
            // This refusal has no check of its own here; it shows in the saved file, where the
            // first printer is still titled A.
            printers.tableView_setObjectValue_forTableColumn_row(table, QString(300, QLatin1Char('T')),
                                                                 Column(table, "AE Title"), 0);
            EXPECT_EQ(printers.objectValueForTableColumn_row(Column(table, "IP Address"), 0).toString(),
                      QStringLiteral("127.0.0.1"));
            // Deleting the last row leaves printers but no selection: every row button is off.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{2}, false);
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonDelete"));
            EXPECT_EQ(table->numberOfRows(), 2);
            EXPECT_EQ(EnabledRowButtons(setup), "0000000");
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonOK"));
        });
    // OK ends the window with 1 and Cancel with 0. The file is read only after that.
    EXPECT_EQ(setup.runModal(), 1);
    // C went up twice (C, A, B), A went first (A, C, B), B (then on port 104) was deleted.
    EXPECT_EQ(Printers(), "A@127.0.0.1:1;C@127.0.0.3:3;");
    std::vector<_SERVERLIST> nodes;
    DNL_GetServerList(nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_STREQ(nodes[0].m_szAETitle, "NODE");
    // The configuration folder started without a node list file, so finding one now would mean
    // that OK had saved more than the printers.
    EXPECT_FALSE(QFileInfo::exists(ConfigurationFolderPath() + QStringLiteral("/servers.bcfg")));
    DNL_SetServerList({});
}

TEST(PrinterSetup, DialogsRefuseALongHostAndCancelKeepsTheFile)
{
    MacHomeScope home;
    WritePrinters({MakeServerRecord("A", "127.0.0.1", 104)});
    NSMacTestDriver driver;
    NSDicomPrinterSetup setup;
    // Starts as true so that the final check for false also fails if the insert dialog never
    // opened.
    bool okEnabled = true;
    // Three answers are queued and used in the order the windows open: this one for the setup
    // window, then the insert dialog, then the edit dialog. Both dialogs open from clicks made
    // inside this lambda, so they run nested within the setup window.
    driver.answerModal(
        [&](QWidget*)
        {
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonInsert"));
            EXPECT_EQ(setup.tableView()->numberOfRows(), 2);
            EXPECT_EQ(setup.tableView()->selectedRow(), 1);
            // The inserted printer has taken the selection, so row 0 is selected again to make
            // Edit open on A.
            setup.tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonEdit"));
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonCancel"));
        });
    // Insert: a 300-character host leaves OK off; a dotted address turns it on.
    driver.answerModal(
        [&](QWidget* d)
        {
            Fill(d, QStringLiteral("NEW"), QString(300, QLatin1Char('h')), QStringLiteral("11112"));
            okEnabled = d->findChild<QPushButton*>(QStringLiteral("buttonOK"))->isEnabled();
            // Title and port are the same as before, so the host alone decides whether OK is on.
            Fill(d, QStringLiteral("NEW"), QStringLiteral("10.0.0.5"), QStringLiteral("11112"));
            NSMacTestDriver::click(d->findChild<QPushButton*>(QStringLiteral("buttonOK")));
        });
    driver.answerModal(
        [&](QWidget* d)
        {
            // The dialog must open with the selected printer's title, not with that of the one
            // just inserted.
            EXPECT_EQ(d->findChild<NSTextField*>(QStringLiteral("textAETitle"))->stringValue(), QStringLiteral("A"));
            Fill(d, QStringLiteral("EDITED"), QStringLiteral("10.0.0.6"), QStringLiteral("5"));
            NSMacTestDriver::click(d->findChild<QPushButton*>(QStringLiteral("buttonOK")));
        });
    EXPECT_EQ(setup.runModal(), 0);
    EXPECT_FALSE(okEnabled);
    // Zero here means that no window opened beyond the three that had an answer waiting.
    EXPECT_EQ(driver.unansweredModals, 0);
    // Both dialogs were accepted, yet their changes lived only in the setup window, and Cancel
    // dropped the new printer and the edit alike.
    EXPECT_EQ(Printers(), "A@127.0.0.1:104;");
}

TEST(PrinterSetup, EchoTellsStorescpAndAClosedPort)
{
    if (!testsupport::HaveProgram("storescp")) GTEST_SKIP() << "storescp missing";
    pacstest::EchoPeers peers;
    ASSERT_TRUE(peers.Start("PRINTSCP"));
    // The echo calls with the services' own title, which the application sets at start-up.
    DNL_SetAETitle("QMPRINTSETUP");
    // The ports are known only once the peers have started, and the file has to exist before the
    // window that reads it is built.
    WritePrinters({MakeServerRecord("PRINTSCP", "127.0.0.1", uint32_t(peers.scp.port)),
                   MakeServerRecord("NOBODY", "127.0.0.1", uint32_t(peers.closed))});
    NSMacTestDriver driver;
    NSDicomPrinterSetup setup;
    driver.answerModal(
        [&](QWidget*)
        {
            // Row 0 is selected when the window opens, so the first echo goes to storescp without
            // selecting anything. The second goes to the closed port.
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonEcho"));
            setup.tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonEcho"));
            NSMacTestDriver::click(setup.outlet<QPushButton>("buttonCancel"));
        });
    EXPECT_EQ(setup.runModal(), 0);
    // Each echo reports through one alert, which the driver records. The count is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Successful operation"));
    EXPECT_EQ(driver.alerts[0].informativeText,
              QStringLiteral("C-ECHO AE:PRINTSCP IP:127.0.0.1 Port:%1").arg(peers.scp.port));
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("Failed operation"));
    EXPECT_EQ(driver.alerts[1].informativeText,
              QStringLiteral("C-ECHO AE:NOBODY IP:127.0.0.1 Port:%1").arg(peers.closed));
}
