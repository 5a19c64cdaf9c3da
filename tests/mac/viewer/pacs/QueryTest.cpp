// The PACS page's study and series query against dcmqrscp: the date buttons on an injected clock, the
// modality filter, the series of the selected study, the result tables' texts and tints, and Cancel of a
// query whose peer never answers.
#include "NSViewNetwork.h"

#include "DatabaseTestSupport.h"
#include "MCNetField.h"
#include "MacTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NetTestSupport.h"
#include "NetworkFolders.h"
#include "PacsTestSupport.h"
#include "ServerListFile.h"
#include "TestSupport.h"
#include "UserTestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
std::string Column(NSTableView* table, const char* identifier)
{
    std::string s;
    const NSInteger c = table->columnWithIdentifier(QString::fromLatin1(identifier));
    for (NSInteger r = 0; r < table->numberOfRows(); ++r) s += table->textAtColumn_row(c, r).toStdString() + ";";
    return s;
}

struct TodayScope
{
    explicit TodayScope(CivilDate d) { NSViewNetwork::setTodaySource([d] { return d; }); }
    ~TodayScope() { NSViewNetwork::setTodaySource(nullptr); }
};

struct Element
{
    unsigned short group, element;
    const char* text;
};

MCNetFieldArray Answer(std::initializer_list<Element> elements)
{
    MCNetFieldArray a;
    for (const Element& e : elements)
    {
        MCNetField f;
        f.AddText(e.group, e.element, e.text);
        a.Add(f);
    }
    return a;
}
} // namespace

TEST(Query, DateButtonsFilterAndSeriesAgainstDcmqrscp)
{
    if (!testsupport::HaveProgram("dcmqrscp")) GTEST_SKIP() << "dcmqrscp missing";
    MacHomeScope home;
    testsupport::TempDir dir;
    const std::string ct = dir.File("ct.dcm"), mr = dir.File("mr.dcm");
    dbtest::MakeDatasets({{ct, "modality=CT", "date=21000228", "name=ALPHA^ONE", "id=P1",
                           "study=1.2.826.0.1.3680043.10.963.1", "series=1.2.826.0.1.3680043.10.963.1.1",
                           "seriesnumber=7"},
                          {mr, "modality=MR", "date=21000301", "name=BETA^TWO", "id=P2",
                           "study=1.2.826.0.1.3680043.10.963.2", "series=1.2.826.0.1.3680043.10.963.2.1"}});
    // The services' series keys include empty study-level keys, which a peer checking identifiers
    // refuses; this archive does not check.
    usertest::QRArchive qr(nettest::FreePort(), {"--no-check-find"});
    ASSERT_TRUE(qr.ok);
    ASSERT_TRUE(qr.Fill({ct, mr}));
    DNL_SetAETitle("QMQUERY");
    pacstest::WriteNodeFile({MakeServerRecord("ARCHIVE", "127.0.0.1", uint32_t(qr.peer.port))});
    TodayScope today({2100, 3, 1});
    NSMacTestDriver driver;
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    NSTableView* studies = view.tableQueryStudy().getTableView();
    NSTableView* series = view.tableQuerySeries().getTableView();
    ASSERT_NE(studies, nullptr);
    ASSERT_NE(series, nullptr);

    auto* from = view.outlet<QDateEdit>("dateStudyDateFrom");
    auto* to = view.outlet<QDateEdit>("dateStudyDateTo");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // The date fields show the range each query sends: none at first.
    EXPECT_EQ(from->text(), QStringLiteral("Any"));
    EXPECT_EQ(to->text(), QStringLiteral("Any"));
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonYesterday"));
    EXPECT_EQ(from->date(), QDate(2100, 2, 28));
    EXPECT_EQ(to->date(), QDate(2100, 2, 28));
    EXPECT_EQ(Column(studies, "Patient Name"), "ALPHA^ONE;");
    EXPECT_EQ(Column(studies, "Study Date"), "2100/02/28;");
    EXPECT_EQ(Column(studies, "Birth Date"), ";");
    EXPECT_EQ(Column(studies, "#"), "   1;");
    // The selected study's series came with it, carrying the study's elements.
    EXPECT_EQ(Column(series, "Modality"), "CT;");
    EXPECT_EQ(Column(series, "Series Number"), "7;");
    ASSERT_EQ(view.seriesResults().size(), 1u);
    EXPECT_EQ(view.seriesResults()[0].GetText(0x0010, 0x0010), "ALPHA^ONE");
    EXPECT_TRUE(view.outlet<QPushButton>("buttonGetStudy")->isEnabled());

    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    EXPECT_EQ(studies->numberOfRows(), 2);
    EXPECT_EQ(from->text(), QStringLiteral("Any"));
    // dcmqrscp leaves Modalities in Study empty, and an answer without modalities passes the filter
    // (the filter's own cases are the model's tests).
    view.outlet<QCheckBox>("checkModalityFilter")->setChecked(true);
    EXPECT_TRUE(view.outlet<QCheckBox>("checkMR")->isEnabled());
    view.outlet<QCheckBox>("checkMR")->setChecked(true);
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    EXPECT_EQ(Column(studies, "Patient Name"), "ALPHA^ONE;BETA^TWO;");
    EXPECT_EQ(Column(studies, "Modalities"), ";;");
    // A typed patient ID narrows the answers; Clear empties the form, the filter and the dates, as the
    // next query (with no date) sends them.
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonLast7Days"));
    EXPECT_EQ(from->date(), QDate(2100, 2, 23));
    EXPECT_EQ(to->date(), QDate(2100, 3, 1));
    view.buttonClearFields();
    EXPECT_EQ(from->text(), QStringLiteral("Any"));
    EXPECT_EQ(to->text(), QStringLiteral("Any"));
    EXPECT_FALSE(view.outlet<QCheckBox>("checkMR")->isChecked());
    EXPECT_FALSE(view.outlet<QCheckBox>("checkMR")->isEnabled());
    view.outlet<QLineEdit>("textFieldPatientID")->setText(QStringLiteral("P1"));
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    EXPECT_EQ(Column(studies, "Patient ID"), "P1;");
    // Dates with one end at "Any" leaves that end open.
    view.outlet<QLineEdit>("textFieldPatientID")->clear();
    to->setDate(QDate(2100, 2, 28));
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchDates"));
    EXPECT_EQ(Column(studies, "Patient Name"), "ALPHA^ONE;");
    EXPECT_EQ(from->text(), QStringLiteral("Any"));
    // Today finds nothing of P1: an empty table, nothing selected, Retrieve off.
    view.outlet<QLineEdit>("textFieldPatientID")->setText(QStringLiteral("P1"));
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonToday"));
    EXPECT_EQ(from->date(), QDate(2100, 3, 1));
    EXPECT_EQ(studies->numberOfRows(), 0);
    EXPECT_EQ(view.tableQueryStudy().getSelectedItem(), nullptr);
    EXPECT_FALSE(view.outlet<QPushButton>("buttonGetStudy")->isEnabled());
    EXPECT_TRUE(driver.alerts.empty());
    DNL_SetServerList({});
}

// A peer that takes the connection and never answers: Cancel ends the query through the services
// well before their time-outs, with "Failed operation" and an empty table.
TEST(Query, CancelStopsAQueryThePeerNeverAnswers)
{
    MacHomeScope home;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    pacstest::WriteNodeFile({MakeServerRecord("SILENT", "127.0.0.1", ntohs(a.sin_port))});
    NSMacTestDriver driver;
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    driver.onSession = [](QWidget* wait)
    {
        if (auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("buttonCancel"))) cancel->click();
    };
    const auto start = std::chrono::steady_clock::now();
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    driver.onSession = nullptr;
    EXPECT_LT(seconds, 2.5);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Failed operation"));
    EXPECT_EQ(view.tableQueryStudy().getTableView()->numberOfRows(), 0);
    close(fd);
    DNL_SetServerList({});
}

TEST(Query, StudyTableTextsTintsAndSelection)
{
    MacHomeScope home;
    NSTableView view;
    view.setAllowsMultipleSelection(true);
    view.setColumnIdentifiers({QStringLiteral("#"), QStringLiteral("Patient Name"), QStringLiteral("Study Date"),
                               QStringLiteral("Study Time"), QStringLiteral("Birth Date"), QStringLiteral("Other")});
    TableQueryStudy table;
    table.awakeFromNib(&view);
    std::vector<MCNetFieldArray> rows;
    const char* times[] = {"101530.25", "1015", "", "", "", ""};
    for (int i = 0; i < 6; ++i)
        rows.push_back(Answer({{0x0010, 0x0010, i == 1 ? "M\xFC" "ller^Hans" : "ROW"},
                               {0x0008, 0x0020, "20240131"},
                               {0x0008, 0x0030, times[i]}}));
    MCNetField latin1;
    latin1.AddText(0x0008, 0x0005, "ISO_IR 100");
    rows[1].Add(latin1);
    MCNetField birth;
    birth.AddText(0x0010, 0x0030, "19800101");
    rows[0].Add(birth);
    table.setResults(&rows);
    EXPECT_EQ(view.selectedRow(), 0);
    EXPECT_EQ(Column(&view, "Study Date"), "2024/01/31;2024/01/31;2024/01/31;2024/01/31;2024/01/31;2024/01/31;");
    EXPECT_EQ(Column(&view, "Study Time").substr(0, 15), "10:15:30;10:15;");
    EXPECT_EQ(view.textAtColumn_row(4, 0), QStringLiteral("19800101"));
    EXPECT_EQ(view.textAtColumn_row(1, 1), QStringLiteral("M\u00FCller^Hans"));
    EXPECT_EQ(view.textAtColumn_row(0, 0), QStringLiteral("   1"));
    EXPECT_FALSE(table.tableView_objectValueForTableColumn_row(&view, view.tableColumnWithIdentifier(QStringLiteral("Other")), 0).isValid());
    // The last selected row's answer.
    view.selectRowIndexes_byExtendingSelection(NSIndexSet{2, 5}, false);
    EXPECT_EQ(table.getSelectedItem(), &table.results()[5]);
    // Tints: light even rows pale green, odd white; dark even and odd.
    NSCellAppearance cell;
    table.tableView_willDisplayCell_forTableColumn_row(&view, cell, nullptr, 0);
    EXPECT_EQ(cell.backgroundColor, QColor::fromRgbF(0.80f, 1.00f, 0.85f));
    table.tableView_willDisplayCell_forTableColumn_row(&view, cell, nullptr, 1);
    EXPECT_EQ(cell.backgroundColor, QColor::fromRgbF(1, 1, 1));
    NSUserDefaults::standardUserDefaults().setObject_forKey(QStringLiteral("Dark"), QStringLiteral("AppleInterfaceStyle"));
    table.tableView_willDisplayCell_forTableColumn_row(&view, cell, nullptr, 0);
    EXPECT_EQ(cell.backgroundColor, QColor::fromRgbF(0.14f, 0.24f, 0.18f));
    table.tableView_willDisplayCell_forTableColumn_row(&view, cell, nullptr, 3);
    EXPECT_EQ(cell.backgroundColor, QColor::fromRgbF(0.14f, 0.16f, 0.18f));
    // No rows: nothing selected, no item.
    std::vector<MCNetFieldArray> none;
    table.setResults(&none);
    EXPECT_EQ(view.selectedRow(), -1);
    EXPECT_EQ(table.getSelectedItem(), nullptr);
}

// Export of the selected answers reads right in Python's csv module, a comma in a name and a formula
// as an ID included; Retrieve queues one job per selected study by the chosen protocol.
TEST(Query, ExportAndRetrieveOfTheSelectedStudies)
{
    if (!testsupport::HaveProgram("dcmqrscp")) GTEST_SKIP() << "dcmqrscp missing";
    MacHomeScope home;
    testsupport::TempDir dir;
    std::vector<std::vector<std::string>> specs;
    for (int i = 0; i < 10; ++i)
        specs.push_back({dir.File("s" + std::to_string(i) + ".dcm"), "modality=CT", "date=20240131",
                         i == 0 ? "name=O,NEIL^ANN" : "name=ROW^" + std::to_string(i), i == 0 ? "id==1+1" : "id=R" + std::to_string(i),
                         "study=1.2.826.0.1.3680043.10.963.3." + std::to_string(i)});
    dbtest::MakeDatasets(specs);
    usertest::QRArchive qr(nettest::FreePort(), {"--no-check-find"});
    ASSERT_TRUE(qr.ok);
    std::vector<std::string> files;
    for (const auto& s : specs) files.push_back(s[0]);
    ASSERT_TRUE(qr.Fill(files));
    DNL_SetAETitle("QMEXPORT");
    pacstest::WriteNodeFile({MakeServerRecord("ARCHIVE", "127.0.0.1", uint32_t(qr.peer.port))});
    NSMacTestDriver driver;
    NSViewNetwork view(nullptr, nullptr);
    view.killTimer();
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonSearchAll"));
    NSTableView* studies = view.tableQueryStudy().getTableView();
    ASSERT_EQ(studies->numberOfRows(), 10);
    NSInteger formulaRow = -1;
    for (NSInteger r = 0; r < 10; ++r)
        if (studies->textAtColumn_row(studies->columnWithIdentifier(QStringLiteral("Patient ID")), r) == QStringLiteral("=1+1"))
            formulaRow = r;
    ASSERT_GE(formulaRow, 0);
    studies->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(formulaRow), 9}, false);

    const QString csv = home.path() + QStringLiteral("/results.csv");
    driver.panelAnswers.push_back(QStringList{csv});
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonExport"));
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("csv")});
    const auto read = testsupport::Run(
        {testsupport::kPython, "-c",
         "import csv,sys\nd=open(sys.argv[1],'rb').read()\nassert d[:3]==b'\\xef\\xbb\\xbf'\n"
         "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
         "print(len(rows), len(rows[0]), rows[0][0], rows[0][13])\n"
         "for r in rows[1:]: print(r[0], r[1], r[2], r[9])",
         csv.toStdString()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::string first = std::to_string(formulaRow + 1);
    EXPECT_EQ(read.out, "3 14 Study # Files\n" + std::string(first.size() < 2 ? "0" : "") + first +
                            " O,NEIL^ANN '=1+1 2024/01/31\n10 ROW^9 R9 2024/01/31\n")
        << read.out;

    // Two studies by C-MOVE, then three by C-GET (which also switches opening on).
    view.outlet<QCheckBox>("checkOpenTransferred")->setChecked(false);
    view.checkOpenTransferred();
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonGetStudy"));
    studies->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 1, 2}, false);
    view.comboRetrieveProtocolControl()->clickItemAtIndex(1);
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonGetStudy"));
    std::vector<MCNetJob> jobs;
    DNL_GetAllNetJobs(jobs);
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_EQ(jobs[0].m_nKind, MCNetJob::kMove);
    EXPECT_EQ(jobs[1].m_vContexts.size(), 1u);
    EXPECT_EQ(jobs[2].m_nKind, MCNetJob::kGet);
    // A C-GET proposes its GET context first, then the storage contexts the objects come back on.
    ASSERT_FALSE(jobs[4].m_vContexts.empty());
    EXPECT_EQ(jobs[4].m_vContexts.front().m_strAbstractSyntax, "1.2.840.10008.5.1.4.1.2.2.3");
    EXPECT_GT(jobs[4].m_vContexts.size(), 69u);
    EXPECT_EQ(jobs[0].m_strPeerAETitle, "ARCHIVE");
    EXPECT_NE(jobs[0].m_Query.GetField(0x0020, 0x000D), nullptr);
    EXPECT_TRUE(view.outlet<QCheckBox>("checkOpenTransferred")->isChecked());
    DNL_DeleteAllNetJobs();

    // An empty table (the menu command still reaches the view): a warning, no panel.
    NSMacTestDriver::click(view.outlet<QPushButton>("buttonToday"));
    EXPECT_FALSE(view.outlet<QPushButton>("buttonExport")->isEnabled());
    view.buttonExportSearch();
    EXPECT_EQ(driver.panels.size(), 1u);
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("There are not results!"));
    DNL_SetServerList({});
}
