// Table and outline views over data sources: cells by column identifier or title, multiple selection
// across reloads, check-box clicks that select their row before the column's action runs, and the
// outline's rows as the shown items.
#include "BundleUi.h"
#include "NSBundle.h"
#include "NSMacTestDriver.h"
#include "NSNib.h"
#include "NSOutlineView.h"
#include "NSTableView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace
{
// Data source with a row count the tests can change between reloads. A check box written by the
// table goes into ticks, from which the "On" column is read back, while sets keeps every write in
// order so that a test can count them.
struct Rows : NSTableViewDataSource
{
    NSInteger rows = 5;
    std::map<NSInteger, int> ticks;
    std::vector<std::pair<NSInteger, int>> sets;
    NSInteger numberOfRowsInTableView(NSTableView*) override { return rows; }
    QVariant tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* c, NSInteger row) override
    {
        // Reading a row that was never ticked inserts a 0 for it, so such a row shows as unticked.
        if (c->identifier() == QStringLiteral("On")) return ticks[row];
        if (c->identifier() == QStringLiteral("Name")) return QStringLiteral("row %1").arg(row);
        // A column with another identifier gets an invalid value, which the table shows as empty
        // text.
        return {};
    }
    void tableView_setObjectValue_forTableColumn_row(NSTableView*, const QVariant& v, NSTableColumn*,
                                                     NSInteger row) override
    {
        sets.emplace_back(row, v.toInt());
        ticks[row] = v.toInt();
    }
};

// An outline item that owns its children. They are held by pointer, so a Node keeps its address
// when the vector grows; the tests compare items by address and add children while the view is
// showing the tree.
struct Node : NSObject
{
    QString name;
    std::vector<std::unique_ptr<Node>> children;
    bool ticked = false;
    // The returned pointer is not the caller's to delete; it lives as long as this node keeps the
    // child.
    Node* add(QString n)
    {
        children.push_back(std::make_unique<Node>());
        children.back()->name = std::move(n);
        return children.back().get();
    }
};

// Feeds a tree of Nodes to the outline. A null item means the root, which is top here; top itself
// never becomes a row, so its children are the rows at level 0.
struct Tree : NSOutlineViewDataSource
{
    Node top;
    NSInteger outlineView_numberOfChildrenOfItem(NSOutlineView*, NSObject* item) override
    {
        return NSInteger((item ? static_cast<Node*>(item) : &top)->children.size());
    }
    NSObject* outlineView_child_ofItem(NSOutlineView*, NSInteger i, NSObject* item) override
    {
        return (item ? static_cast<Node*>(item) : &top)->children[size_t(i)].get();
    }
    bool outlineView_isItemExpandable(NSOutlineView*, NSObject* item) override
    {
        // The null root and nodes without children are not expandable, so a leaf becomes
        // expandable as soon as it gets a child.
        return item && !static_cast<Node*>(item)->children.empty();
    }
    QVariant outlineView_objectValueForTableColumn_byItem(NSOutlineView*, NSTableColumn* c,
                                                          NSObject* item) override
    {
        auto* n = dynamic_cast<Node*>(item);
        if (!n) return {};
        // This column is told by its title, not by its identifier; every other column shows the
        // name. A test that wants ticks must therefore title its check-box column "Selected".
        if (c->title() == QStringLiteral("Selected")) return n->ticked ? 1 : 0;
        return n->name;
    }
};
} // namespace

TEST(NSTableViewTest, CellsByIdentifierAndTitleAndSelectionAcrossReloads)
{
    NSTableView table;
    table.addTableColumn(new NSTableColumn(QStringLiteral("Name"), QStringLiteral("File Name")));
    // With one argument the identifier also serves as the title.
    table.addTableColumn(new NSTableColumn(QStringLiteral("Other")));
    Rows rows;
    table.setDataSource(&rows);
    EXPECT_EQ(table.numberOfRows(), 5);
    EXPECT_EQ(table.columnWithIdentifier(QStringLiteral("Name")), 0);
    EXPECT_EQ(table.columnWithTitle(QStringLiteral("File Name")), 0);
    // "Name" is only the identifier of that column, whose title is "File Name", so the search by
    // title finds nothing and gives -1.
    EXPECT_EQ(table.columnWithTitle(QStringLiteral("Name")), -1);
    EXPECT_EQ(table.tableColumnWithIdentifier(QStringLiteral("Other"))->title(), QStringLiteral("Other"));
    EXPECT_EQ(table.textAtColumn_row(0, 3), QStringLiteral("row 3"));
    EXPECT_EQ(table.textAtColumn_row(1, 3), QString());

    // Single selection keeps the last index only.
    table.selectRowIndexes_byExtendingSelection({1, 3}, false);
    EXPECT_EQ(table.selectedRowIndexes(), NSIndexSet{3});
    table.setAllowsMultipleSelection(true);
    int changes = 0;
    table.setSelectionDidChangeAction([&] { ++changes; });
    // Row 9 does not exist among the five rows and is dropped, while the valid indexes beside it
    // are still selected.
    table.selectRowIndexes_byExtendingSelection({0, 2, 4, 9}, false);
    EXPECT_EQ(table.selectedRowIndexes(), (NSIndexSet{0, 2, 4}));
    EXPECT_EQ(table.selectedRow(), 4);
    table.selectRowIndexes_byExtendingSelection({1}, true);
    EXPECT_EQ(table.selectedRowIndexes(), (NSIndexSet{0, 1, 2, 4}));
    // The selections above have already counted, so the counter starts afresh to measure the
    // reload alone.
    changes = 0;
    rows.rows = 3;
    table.reloadData();
    // With three rows left, row 4 falls out of {0, 1, 2, 4} and the others stay. The handler hears
    // of this loss once.
    EXPECT_EQ(table.selectedRowIndexes(), (NSIndexSet{0, 1, 2}));
    EXPECT_EQ(changes, 1);
    table.selectAll();
    EXPECT_EQ(table.numberOfSelectedRows(), 3);
    table.deselectAll();
    EXPECT_EQ(table.selectedRow(), -1);
}

TEST(NSTableViewTest, ClickSelectsAndCheckBoxClickReachesDataSourceThenAction)
{
    NSTableView table;
    auto* on = new NSTableColumn(QStringLiteral("On"));
    on->setCheckBoxCell(true);
    table.addTableColumn(on);
    table.addTableColumn(new NSTableColumn(QStringLiteral("Name")));
    Rows rows;
    table.setDataSource(&rows);
    table.resize(400, 300);
    table.show();
    // -1 already means "no row", so -2 marks an action that has not run.
    NSInteger clicked = -2, selectedInAction = -2;
    table.setAction([&] { clicked = table.clickedRow(); });
    on->setAction([&] { selectedInAction = table.selectedRow(); });

    NSMacTestDriver::click(table.viewport(), table.frameOfCellAtColumn_row(1, 2).center());
    EXPECT_EQ(table.selectedRow(), 2);
    EXPECT_EQ(clicked, 2);
    // A click on a plain cell runs the table's action but not that of the check-box column.
    EXPECT_EQ(selectedInAction, -2);

    NSMacTestDriver::click(table.viewport(), table.checkBoxFrameAtColumn_row(0, 4).center());
    EXPECT_EQ(table.selectedRow(), 4);
    // Row 2 was selected before this click, so reading 4 inside the action proves that the
    // selection had moved by then.
    EXPECT_EQ(selectedInAction, 4);
    // One click must give exactly one write; the assertion also guards the index on the next line.
    ASSERT_EQ(rows.sets.size(), 1u);
    EXPECT_EQ(rows.sets[0], std::make_pair(NSInteger(4), 1));
}

TEST(NSOutlineViewTest, RowsFollowExpansionAndSurviveReload)
{
    Tree tree;
    // The tree is A with A1 and A2, A1 with A1x, and B as a leaf.
    Node* a = tree.top.add(QStringLiteral("A"));
    Node* a1 = a->add(QStringLiteral("A1"));
    a1->add(QStringLiteral("A1x"));
    a->add(QStringLiteral("A2"));
    Node* b = tree.top.add(QStringLiteral("B"));

    NSOutlineView view;
    auto* check = new NSTableColumn(QStringLiteral("check"), QStringLiteral("Selected"));
    check->setCheckBoxCell(true);
    view.addTableColumn(check);
    view.addTableColumn(new NSTableColumn(QStringLiteral("label"), QString()));
    view.setOutlineColumn(QStringLiteral("label"));
    EXPECT_EQ(view.outlineTableColumn()->identifier(), QStringLiteral("label"));
    view.setDataSource(&tree);
    EXPECT_EQ(view.numberOfRows(), 2);
    EXPECT_EQ(view.itemAtRow(1), b);
    // An item under a collapsed parent has no row, so A1 gives -1 until A is expanded.
    EXPECT_EQ(view.rowForItem(a1), -1);
    EXPECT_TRUE(view.isExpandable(a));
    EXPECT_FALSE(view.isExpandable(b));

    view.expandItem(a);
    // The rows are now A, A1, A2, B; A1 stays closed, so A1x is not counted.
    EXPECT_EQ(view.numberOfRows(), 4);
    EXPECT_EQ(view.rowForItem(a1), 1);
    EXPECT_EQ(view.levelForRow(1), 1);
    EXPECT_EQ(view.parentForItem(a1), a);
    EXPECT_EQ(view.textAtColumn_row(1, 2), QStringLiteral("A2"));
    // A null item with true expands everything below the root, which gives A, A1, A1x, A2, B.
    view.expandItem(nullptr, true);
    EXPECT_EQ(view.numberOfRows(), 5);
    EXPECT_EQ(view.levelForItem(a1->children[0].get()), 2);

    view.selectRowIndexes_byExtendingSelection({3}, false);
    // B had no children when everything was expanded, so its first child leaves it collapsed. The
    // count stays 5, and row 3 is still A2.
    b->add(QStringLiteral("B1"));
    view.reloadData();
    EXPECT_TRUE(view.isItemExpanded(a1));
    EXPECT_FALSE(view.isItemExpanded(b));
    EXPECT_EQ(view.numberOfRows(), 5);
    EXPECT_EQ(view.selectedRow(), 3);
    // With true the items below A are collapsed too. That is why A1 is closed when A is expanded
    // again, instead of coming back open.
    view.collapseItem(a, true);
    EXPECT_EQ(view.numberOfRows(), 2);
    view.expandItem(a);
    EXPECT_FALSE(view.isItemExpanded(a1));
}

TEST(NSOutlineViewTest, CheckBoxClickSelectsItsRowBeforeTheActionWhichMayReload)
{
    Tree tree;
    Node* a = tree.top.add(QStringLiteral("A"));
    Node* a1 = a->add(QStringLiteral("A1"));
    a->add(QStringLiteral("A2"));
    NSOutlineView view;
    auto* check = new NSTableColumn(QStringLiteral("check"), QStringLiteral("Selected"));
    check->setCheckBoxCell(true);
    view.addTableColumn(new NSTableColumn(QStringLiteral("label")));
    view.addTableColumn(check);
    view.setDataSource(&tree);
    view.expandItem(a);
    view.resize(400, 300);
    view.show();
    check->setAction(
        [&]
        {
            // The node is found through the selected row, not the clicked one, so the right tick
            // changes only if the click selected its row first. The reload then happens while the
            // click is still being handled.
            if (auto* n = dynamic_cast<Node*>(view.itemAtRow(view.selectedRow()))) n->ticked = !n->ticked;
            view.reloadData();
        });
    NSMacTestDriver::click(view.viewport(), view.checkBoxFrameAtColumn_row(1, 1).center());
    EXPECT_TRUE(a1->ticked);
    EXPECT_EQ(view.checkStateAtColumn_row(1, 1), 1);
    EXPECT_EQ(view.checkStateAtColumn_row(1, 2), 0);
    // -1 stands for a cell without a check box, as distinct from 0 for an unticked one; column 0
    // is the plain label.
    EXPECT_EQ(view.checkStateAtColumn_row(0, 1), -1);
    EXPECT_TRUE(view.isItemExpanded(a));
}

TEST(NSOutlineViewTest, ColumnsComeFromTheUiFile)
{
    // The outline gets identifiers and titles in two lists matched by position. The table gets
    // identifiers only, so these also serve as its titles.
    const QByteArray ui = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><widget class="QWidget" name="w"><layout class="QVBoxLayout" name="l">
<item><widget class="NSOutlineView" name="outlineView">
 <property name="columnIdentifiers"><stringlist><string>check</string><string>name</string></stringlist></property>
 <property name="columnTitles"><stringlist><string>Selected</string><string>DICOMDIR</string></stringlist></property>
 <property name="checkBoxColumns"><stringlist><string>check</string></stringlist></property>
 <property name="outlineColumn"><string>name</string></property>
</widget></item>
<item><widget class="NSTableView" name="tableView">
 <property name="columnIdentifiers"><stringlist><string>#</string><string>Series</string></stringlist></property>
 <property name="allowsMultipleSelection"><bool>true</bool></property>
</widget></item></layout></widget>
<customwidgets><customwidget><class>NSOutlineView</class><extends>QTreeView</extends></customwidget>
<customwidget><class>NSTableView</class><extends>QTableView</extends></customwidget></customwidgets></ui>)";
    QTemporaryDir bundle;
    ASSERT_TRUE(InstallBundleUi(bundle, QStringLiteral("ViewsProbe"), ui));
    std::unique_ptr<QWidget> w(NSNib::instantiate(QStringLiteral("ViewsProbe")));
    // Done before the assertion, which leaves the test on failure, so later tests do not run with
    // this path even if the load failed.
    NSBundle::setMainBundlePath(QString());
    ASSERT_TRUE(w);
    auto* outline = w->findChild<NSOutlineView*>(QStringLiteral("outlineView"));
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->numberOfColumns(), 2);
    EXPECT_TRUE(outline->tableColumnWithTitle(QStringLiteral("Selected"))->hasCheckBoxCell());
    EXPECT_FALSE(outline->tableColumnWithIdentifier(QStringLiteral("name"))->hasCheckBoxCell());
    EXPECT_EQ(outline->outlineTableColumn()->title(), QStringLiteral("DICOMDIR"));
    auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columnWithIdentifier(QStringLiteral("Series")), 1);
    EXPECT_EQ(table->tableColumnWithIdentifier(QStringLiteral("#"))->title(), QStringLiteral("#"));
    EXPECT_TRUE(table->allowsMultipleSelection());
}

TEST(NSTableViewTest, ScrollRowToMiddleCentresTheRowAnimatedAndStopsAtTheTop)
{
    Rows rows;
    rows.rows = 300;
    NSTableView view;
    view.addTableColumn(new NSTableColumn(QStringLiteral("Name")));
    view.setDataSource(&rows);
    view.resize(300, 240);
    view.show();
    QApplication::processEvents();
    // Waits for the animation in steps of 5 ms, at most 400 of them, or about two seconds of
    // sleep. Events are processed by hand because no event loop runs here, and the limit turns an
    // endless animation into a failed test instead of a hang.
    auto settle = [&]
    {
        for (int i = 0; i < 400 && view.isScrollAnimating(); ++i)
        {
            QThread::msleep(5);
            QApplication::processEvents();
        }
        EXPECT_FALSE(view.isScrollAnimating());
    };
    const int rowHeight = view.rectOfRow(0).height();
    // Rows stand a grid line apart.
    const int pitch = view.rectOfRow(1).y() - view.rectOfRow(0).y();
    const int clip = view.viewport()->height();
    ASSERT_GT(rowHeight, 0);

    view.scrollRowToMiddle(150);
    EXPECT_TRUE(view.isScrollAnimating());
    settle();
    // The row's top less half of the space left over around it. With a row height of 20, a pitch
    // of 21 and a visible height of 200 this is 3150 - 90 = 3060.
    EXPECT_EQ(view.boundsOrigin().y(), 150 * pitch + (rowHeight - clip) / 2);
    // The row's centre now stands at the middle of the visible area.
    EXPECT_LE(std::abs(view.rectOfRow(150).center().y() - clip / 2), 1);

    // Near the top the list cannot move further down than its first row.
    view.scrollRowToMiddle(1);
    // With the same sample sizes row 1 would need an origin of 21 - 90 = -69, which is held at 0.
    settle();
    EXPECT_EQ(view.boundsOrigin().y(), 0);
    // The rows run from 0 to 299, so both calls are just out of range and must not start a scroll.
    view.scrollRowToMiddle(-1);
    view.scrollRowToMiddle(300);
    EXPECT_FALSE(view.isScrollAnimating());
}
