// The node list table of the network setup window: rows, reordering, validated in-place edits, and the
// save that a DCMTK peer feels at once through the provider's query/retrieve allow-list.
#include "TableDICOMServers.h"

#include "MacTestSupport.h"
#include "NetworkFolders.h"
#include "ProviderTestSupport.h"
#include "ServerListFile.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFileInfo>

namespace
{
// Pairs a bare table view with the node list that feeds it, so a test can drive both without the
// setup window. The edit callback holds this object's address, so an instance must stay where it
// was built and not be copied or moved.
struct ServerTable
{
    // The network setup window's table has a TLS column too.
    explicit ServerTable(bool tlsColumn = false)
    {
        QStringList titles = {QStringLiteral("#"), QStringLiteral("AE Title"), QStringLiteral("IP Address"),
                              QStringLiteral("Port")};
        // Identifiers pair with titles by position, so both lists must grow together and in the
        // same order, as the TLS branch does.
        QStringList identifiers = {QStringLiteral("number"), QStringLiteral("title"), QStringLiteral("host"),
                                   QStringLiteral("port")};
        if (tlsColumn)
        {
            titles << QStringLiteral("TLS");
            identifiers << QStringLiteral("tls");
        }
        view.setColumnIdentifiers(identifiers);
        view.setColumnTitles(titles);
        // The columns are in place before the table is attached. The callback only counts, which
        // lets a test see that an edit was asked for without any dialog opening.
        table.awakeFromNib(&view, [this] { ++edits; });
    }
    std::string Rows()
    {
        std::string s;
        for (NSInteger r = 0; r < view.numberOfRows(); ++r)
        {
            for (NSInteger c = 0; c < view.numberOfColumns(); ++c)
                s += (c ? " " : "") + view.textAtColumn_row(c, r).toStdString();
            s += ";";
        }
        return s;
    }
    // Reads the table's own list rather than the view, so entries that get no row are listed as
    // well.
    std::string Titles() const
    {
        std::string s;
        for (const _SERVER_INFO& info : table.servers()) s += info.strAETitle.toStdString() + ",";
        return s;
    }
    NSTableColumn* Column(const char* title) { return view.tableColumnWithTitle(QString::fromLatin1(title)); }
    // A negative row clears the selection. It needs its own branch because the cast to NSUInteger
    // would turn -1 into a huge index.
    void Select(NSInteger row)
    {
        if (row < 0)
            view.deselectAll();
        else
            view.selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
    }

    // The view is declared before the table, so it is built first and destroyed last, and the
    // table never outlives the view it was given.
    NSTableView view;
    TableDICOMServers table;
    int edits = 0;
};

// Replaces the process-wide node list. Call it before building a ServerTable, which takes its
// entries from there, and empty it at the end so that the next test does not inherit nodes.
void SetServices(const std::vector<_SERVERLIST>& list)
{
    DNL_SetServerList(list);
}
} // namespace

TEST(NodeList, RowsShowTheCompleteHeadOfTheServicesList)
{
    // C has no host and ends the shown rows, so D gets none although it is complete. Two rows are
    // shown while all four entries stay in the list.
    SetServices({MakeServerRecord("A", "127.0.0.1", 104), MakeServerRecord("B", "127.0.0.2", 11112),
                 MakeServerRecord("C", "", 105), MakeServerRecord("D", "127.0.0.4", 106)});
    ServerTable t;
    EXPECT_EQ(t.table.count(), 2u);
    EXPECT_EQ(t.Rows(), "1 A 127.0.0.1 104;2 B 127.0.0.2 11112;");
    EXPECT_EQ(t.view.selectedRow(), 0);
    EXPECT_EQ(t.Titles(), "A,B,C,D,");
    // The view is never put in a window, so it is given a size here before the click position is
    // worked out from the row's rectangle.
    t.view.resize(400, 200);
    const QPoint inRow = t.view.rectOfRow(0).center();
    QMouseEvent click(QEvent::MouseButtonDblClick, inRow, t.view.viewport()->mapToGlobal(inRow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.view.viewport(), &click);
    EXPECT_EQ(t.edits, 1);
    // Rows outside the list and other titles give nothing; an empty entry gives nothing anywhere.
    EXPECT_FALSE(t.table.objectValueForTableColumn_row(t.Column("Port"), 7).isValid());
    // Four entries are loaded, so the empty one lands at index 4, and even its number cell must
    // stay blank.
    t.table.insertServer_withIP_andPort(QString(), QString(), 0);
    EXPECT_FALSE(t.table.objectValueForTableColumn_row(t.Column("#"), 4).isValid());
    SetServices({});
}

TEST(NodeList, MovesAroundTheFirstSelectedRow)
{
    // One move: the row selected before it (-1 for none), the method to call, and the full order
    // and selected row expected afterwards.
    struct Case
    {
        const char* what;
        NSInteger selected;
        void (TableDICOMServers::*move)();
        const char* order;
        NSInteger selectedAfter;
    };
    const Case cases[] = {
        {"last from row 1", 1, &TableDICOMServers::moveSelectionLast, "A,C,D,B,X,", 3},
        {"last stops before the incomplete entry", 0, &TableDICOMServers::moveSelectionLast, "B,C,D,A,X,", 3},
        {"last on the last shown row", 3, &TableDICOMServers::moveSelectionLast, "A,B,C,D,X,", 3},
        {"first from row 2", 2, &TableDICOMServers::moveSelectionFirst, "C,A,B,D,X,", 0},
        {"first on row 0", 0, &TableDICOMServers::moveSelectionFirst, "A,B,C,D,X,", 0},
        {"first without a selection", -1, &TableDICOMServers::moveSelectionFirst, "A,B,C,D,X,", -1},
        {"up from row 2", 2, &TableDICOMServers::moveSelectionUp, "A,C,B,D,X,", 1},
        {"up on row 0", 0, &TableDICOMServers::moveSelectionUp, "A,B,C,D,X,", 0},
        {"down from row 1", 1, &TableDICOMServers::moveSelectionDown, "A,C,B,D,X,", 2},
        {"down without a selection", -1, &TableDICOMServers::moveSelectionDown, "A,B,C,D,X,", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The list is set anew for each case, so one move cannot affect the next. X has port 0 and
        // is therefore incomplete: it sits at index 4 without a row, and "last" means row 3, just
        // before it.
        SetServices({MakeServerRecord("A", "127.0.0.1", 1), MakeServerRecord("B", "127.0.0.2", 2),
                     MakeServerRecord("C", "127.0.0.3", 3), MakeServerRecord("D", "127.0.0.4", 4),
                     MakeServerRecord("X", "127.0.0.5", 0)});
        ServerTable t;
        t.Select(c.selected);
        (t.table.*c.move)();
        EXPECT_EQ(t.Titles(), c.order);
        EXPECT_EQ(t.view.selectedRow(), c.selectedAfter);
    }
    SetServices({});
}

TEST(NodeList, EditsTheValidatorRefusesAreNotStored)
{
    SetServices({MakeServerRecord("A", "127.0.0.1", 104), MakeServerRecord("B", "127.0.0.2", 105)});
    struct Case
    {
        const char* column;
        const char* value;
        const char* rows;
    };
    const Case cases[] = {
        {"Port", "11112", "1 A 127.0.0.1 104;2 B 127.0.0.2 11112;"},
        {"Port", " 104 ", "1 A 127.0.0.1 104;2 B 127.0.0.2 104;"},
        {"Port", "0", ""},
        {"Port", "65536", ""},
        {"Port", "104abc", ""},
        {"AE Title", "ARCHIVE", "1 A 127.0.0.1 104;2 ARCHIVE 127.0.0.2 105;"},
        {"AE Title", "", ""},
        {"AE Title", "SEVENTEEN_LETTERS", ""},
        {"IP Address", "10.0.0.5", "1 A 127.0.0.1 104;2 B 10.0.0.5 105;"},
        {"IP Address", "", ""},
        {"IP Address", "pacs.example", ""},
        {"IP Address", "10.0.0.05", ""},
        {"#", "9", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.column) + "=" + c.value);
        // The services' list is set once, outside the loop, yet a new table starts with the
        // original rows each time: an edit stays in its table until it is saved.
        ServerTable t;
        t.table.tableView_setObjectValue_forTableColumn_row(&t.view, QString::fromLatin1(c.value),
                                                            t.Column(c.column), 1);
        EXPECT_EQ(t.Rows(), *c.rows ? c.rows : "1 A 127.0.0.1 104;2 B 127.0.0.2 105;");
    }
    SetServices({});
}

TEST(NodeList, OutOfRangeIndexesChangeNothing)
{
    SetServices({MakeServerRecord("A", "127.0.0.1", 104)});
    ServerTable t;
    // With one entry, -1 and 1 are the nearest indexes outside the list on either side.
    t.table.deleteServer(-1);
    t.table.deleteServer(1);
    t.table.updateServer_title_withIP_andPort(1, QStringLiteral("B"), QStringLiteral("127.0.0.2"), 5);
    // Recognisable starting values show that a refused read leaves the caller's variables as they
    // were.
    NSString title = QStringLiteral("untouched"), address;
    NSInteger port = 7;
    t.table.getServer_title_andIP_andPort(-1, title, address, port);
    EXPECT_EQ(title, QStringLiteral("untouched"));
    EXPECT_EQ(port, 7);
    EXPECT_EQ(t.Titles(), "A,");
    t.table.getServer_title_andIP_andPort(0, title, address, port);
    EXPECT_EQ(title.toStdString() + address.toStdString() + std::to_string(port), "A127.0.0.1104");
    SetServices({});
}

// A node added and saved may query our node at once; once deleted and saved it is refused.
TEST(NodeList, SavedListIsTheProvidersAllowList)
{
    if (!testsupport::HaveProgram("findscu")) GTEST_SKIP() << "findscu missing";
    MacHomeScope home;
    ASSERT_TRUE(EnsureConfigurationFolder());
    Node node;
    const std::vector<std::string> find = {"findscu", "-S", "-aet", "FINDER", "-aec", kAETitle, "-k",
                                           "QueryRetrieveLevel=STUDY", "-k", "PatientID=KQ1", "-k",
                                           "StudyInstanceUID", "127.0.0.1", node.Port()};
    // The list is still empty, so the node must refuse FINDER. Without this check the later
    // success would prove nothing.
    EXPECT_NE(Tool(find).exitCode, 0);
    {
        // The table is gone before the next query, so the permission has to come from what was
        // saved. Nothing is started on port 4006 here, and the query passes all the same.
        ServerTable t;
        t.table.insertServer_withIP_andPort(QStringLiteral("FINDER"), QStringLiteral("127.0.0.1"), 4006);
        EXPECT_EQ(t.view.selectedRow(), 0);
        t.table.saveServers();
    }
    const auto allowed = Tool(find);
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    // An empty list makes a file of 16 bytes, as checked at the end, and one node adds 516, giving
    // 532.
    EXPECT_EQ(QFileInfo(ConfigurationFolderPath() + QStringLiteral("/servers.bcfg")).size(), 16 + 516);
    {
        ServerTable t;
        ASSERT_EQ(t.table.count(), 1u);
        t.table.deleteServer(0);
        t.table.saveServers();
    }
    EXPECT_NE(Tool(find).exitCode, 0);
    EXPECT_EQ(QFileInfo(ConfigurationFolderPath() + QStringLiteral("/servers.bcfg")).size(), 16);
    node.Retire();
}

TEST(NodeList, EachNodeKeepsItsTLSFlagThroughEditsMovesAndTheFile)
{
    MacHomeScope home;
    ASSERT_TRUE(EnsureConfigurationFolder());
    SetServices({MakeServerRecord("A", "127.0.0.1", 104, true), MakeServerRecord("B", "127.0.0.2", 105)});
    {
        ServerTable t(true);
        EXPECT_EQ(t.Rows(), "1 A 127.0.0.1 104 Yes;2 B 127.0.0.2 105 ;");
        // An edit of the other fields keeps the flag; a move carries it with its node.
        t.table.updateServer_title_withIP_andPort(0, QStringLiteral("A2"), QStringLiteral("127.0.0.9"), 204);
        // Both nodes have TLS on after this. B moves to the front, so the next call at index 1
        // switches off A2, not B, and index 7 is outside the list and changes nothing.
        t.table.setNodeTLS(1, true);
        t.Select(1);
        t.table.moveSelectionFirst();
        t.table.setNodeTLS(1, false);
        t.table.setNodeTLS(7, true);
        EXPECT_EQ(t.Rows(), "1 B 127.0.0.2 105 Yes;2 A2 127.0.0.9 204 ;");
        t.table.insertServer_withIP_andPort(QStringLiteral("C"), QStringLiteral("127.0.0.3"), 106);
        // A new node starts with TLS off. It is switched on before saving so that the file holds
        // both states.
        EXPECT_FALSE(t.table.getNodeTLS(2));
        t.table.setNodeTLS(2, true);
        t.table.saveServers();
    }
    // Emptying the services' list first means the rows checked below can only have come from the
    // file.
    SetServices({});
    ASSERT_TRUE(SetupServerListFromFolder(ConfigurationFolderPath().toStdString()));
    ServerTable t(true);
    EXPECT_EQ(t.Rows(), "1 B 127.0.0.2 105 Yes;2 A2 127.0.0.9 204 ;3 C 127.0.0.3 106 Yes;");
    SetServices({});
}
