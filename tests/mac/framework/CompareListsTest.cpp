// The comparison lists of two files and of two sequence items, the number comparison and the
// sequence comparison panel.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "HeaderDump.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSCompareNumbers.h"
#include "NSCompareSQ.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"
#include "NSUserDefaults.h"
#include "TableCompareFiles.h"
#include "TableCompareNumbers.h"

#include <sstream>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace
{
// Built from the source folder set at compile time, so the script is found from any working
// directory.
std::string kScriptPath()
{
    return std::string(QM_SOURCE_DIR) + "/tests/mac/framework/model/compare_files.py";
}

struct CommandResult
{
    int exitCode = -1;
    std::string out, err;
};

// Arguments go to Python as a list, so paths with spaces need no quoting. Output is read only
// after the wait, and a crash is reported as -1 so that a check for exit code 0 fails.
CommandResult RunScript(std::initializer_list<std::string> args)
{
    QStringList list{QString::fromStdString(kScriptPath())};
    for (const std::string& a : args) list << QString::fromStdString(a);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), list);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// These serve both as column identifiers and as lookup keys. The tests tell the two sides apart by
// the prefixes "First" and "Second", so a renamed column must keep its prefix.
const char* const kColumns[] = {"Tag", "VR", "Description", "First Length", "First Value", "Second Length",
                                "Second Value"};

// A table view wired to a comparison list as a panel would wire it. The tests declare it after the
// list it reads from, so it is destroyed first.
struct View
{
    View(NSTableViewDataSource* source, NSTableViewDelegate* delegate)
    {
        // The columns are added before reloadData so that the first load already finds them.
        // "Other" is an identifier the list does not know, and the list must return nothing for
        // it.
        for (const char* id : kColumns) view.addTableColumn(new NSTableColumn(QString::fromLatin1(id)));
        view.addTableColumn(new NSTableColumn(QStringLiteral("Other")));
        view.setDataSource(source);
        view.setDelegate(delegate);
        view.reloadData();
    }
    // Asks the Qt model behind the view, which is where painting gets its colours from.
    QVariant Role(NSInteger row, const char* id, int role)
    {
        return view.model()->data(
            view.model()->index(int(row), int(view.columnWithIdentifier(QString::fromLatin1(id)))), role);
    }
    // The data source's own object: nothing where the row has no such text.
    QVariant Object(NSInteger row, const char* id)
    {
        return view.dataSource()->tableView_objectValueForTableColumn_row(
            &view, view.tableColumnWithIdentifier(QString::fromLatin1(id)), row);
    }
    // Gives the displayed text, where a missing value and an empty one look alike; Object tells
    // them apart.
    QString Cell(const char* id, NSInteger row)
    {
        return view.textAtColumn_row(view.columnWithIdentifier(QString::fromLatin1(id)), row);
    }
    NSTableView view;
};

// Only the setting changes and no reload follows, so the lists must look up the appearance each
// time a colour is asked for.
void SetDark(bool dark)
{
    NSUserDefaults::standardUserDefaults().setObject_forKey(dark ? QStringLiteral("Dark") : QStringLiteral("Light"),
                                                            QStringLiteral("AppleInterfaceStyle"));
}

// Comparing packed 8-bit channels keeps small floating-point differences out of the colour checks.
QRgb Rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b)).rgba();
}

// Each item's children carry the item's zero-based index as their text, so the fourth item holds
// "3" and a test can tell which item is on show. The callers either keep the result in a
// unique_ptr or push it into another item.
CDicomTag* Sequence(unsigned short g, unsigned short e, int items, int childrenPerItem = 1)
{
    auto* sq = new CDicomTag(g, e);
    sq->SetVR(CStringA("SQ"));
    for (int i = 0; i < items; ++i)
    {
        auto* item = new CDicomTag(0xFFFE, 0xE000);
        for (int c = 0; c < childrenPerItem; ++c)
            item->GetSQSubTag().push_back(
                new CDicomTag((unsigned short)0x0008, (unsigned short)(0x0100 + c), CStringA("SH"),
                              CStringA(std::to_string(i).c_str()), CStringA()));
        sq->GetSQSubTag().push_back(item);
    }
    return sq;
}

// Each value takes two bytes in the machine's own byte order, so {1, 2, 3} gives a length of 6.
CDicomTag* Numbers(unsigned short g, unsigned short e, const char* vr, std::vector<uint16_t> values)
{
    auto* tag = new CDicomTag(g, e, (unsigned)(values.size() * 2), reinterpret_cast<unsigned char*>(values.data()));
    tag->SetVR(CStringA(vr));
    return tag;
}
} // namespace

// The list of two files against pydicom's union of their elements and its written bytes, with the
// colours of every row kind in both appearances.
TEST(CompareListsTest, FileRowsAndColoursAgreeWithPydicom)
{
    if (Corpus().isEmpty()) GTEST_SKIP() << "pydicom's test files are not installed";
    MacHomeScope home;
    QTemporaryDir dir;
    const std::string original = Corpus().toStdString() + "/test_files/rtplan.dcm",
                      edited = dir.filePath(QStringLiteral("edited.dcm")).toStdString();
    // The script first writes the edited copy, then lists the rows that pydicom expects for the
    // pair; the second call depends on the file made by the first.
    ASSERT_EQ(RunScript({"edit", original, edited}).exitCode, 0);
    const CommandResult expected = RunScript({"rows", original, edited});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    CDicomFile first, second;
    ASSERT_TRUE(first.ReadFile(CStringA(original.c_str()), false));
    ASSERT_TRUE(second.ReadFile(CStringA(edited.c_str()), false));

    TableCompareFiles table;
    table.setFirstFile(&first);
    table.setSecondFile(&second);
    View v(&table, &table);
    // Each expected line holds an eight-digit tag and a result code. The codes are 0 for
    // different, 1 for equal, 2 for an element only in the second file and 3 for one only in the
    // first.
    std::istringstream lines(expected.out);
    std::string number;
    int result = 0;
    NSInteger row = 0;
    bool seen[4] = {};
    for (; lines >> number >> result; ++row)
    {
        SCOPED_TRACE(number);
        // Stops when the list is too short; a list that is too long is caught by the row count
        // after the loop.
        ASSERT_LT(row, v.view.numberOfRows());
        // The script's 00100010 appears in the table as "0010, 0010".
        EXPECT_EQ(v.Cell("Tag", row).toStdString(), number.substr(0, 4) + ", " + number.substr(4));
        const NSCompareItem* item = table.getSelectedItem(row);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->result, result);
        // Records which result codes occurred. Without the check after the loop, an edit that no
        // longer produced one kind of row would leave its colours untested and still pass.
        seen[result] = true;
        EXPECT_EQ(!item->pTag1, result == 2);
        EXPECT_EQ(!item->pTag2, result == 3);
        for (const char* id : {"First Length", "First Value"})
            EXPECT_EQ(v.Object(row, id).isValid(), result != 2) << id;
        for (const char* id : {"Second Length", "Second Value"})
            EXPECT_EQ(v.Object(row, id).isValid(), result != 3) << id;
        EXPECT_FALSE(v.Object(row, "Other").isValid());
        for (bool dark : {false, true})
        {
            SetDark(dark);
            const QRgb plain = dark ? Rgb(0.14, 0.16, 0.18) : Rgb(1, 1, 1);
            const QRgb missing = dark ? plain : Rgb(0.95, 0.95, 0.9);
            // Indexed by the result code, so the order of the four entries matters. Equal rows
            // keep the plain background.
            const QRgb kind[] = {dark ? Rgb(0.3, 0, 0.1) : Rgb(1, 0.7, 0.7), plain,
                                 dark ? Rgb(0, 0.15, 0.3) : Rgb(0.7, 1, 1), dark ? Rgb(0, 0.25, 0.1) : Rgb(0.7, 1, 0.7)};
            for (const char* id : kColumns)
            {
                // Only the length and value cells of the absent side count as empty; Tag, VR and
                // Description keep the row's colour. In a row with result 2, "First Value" gets
                // the missing colour and "Second Value" the row colour.
                const bool emptySide = (result == 2 && std::string(id).rfind("First", 0) == 0) ||
                                       (result == 3 && std::string(id).rfind("Second", 0) == 0);
                EXPECT_EQ(v.Role(row, id, Qt::BackgroundRole).value<QColor>().rgba(), emptySide ? missing : kind[result])
                    << id << (dark ? " dark" : " light");
            }
        }
    }
    EXPECT_EQ(row, v.view.numberOfRows());
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    // After the loop row equals the row count, one past the last valid index.
    EXPECT_EQ(table.getSelectedItem(row), nullptr);
    EXPECT_EQ(table.getSelectedItem(-1), nullptr);

    // With one file only, its elements alone, all one-sided.
    table.setFirstFile(nullptr);
    // The view has to be reloaded to pick up the new row count after a file is replaced.
    v.view.reloadData();
    ASSERT_EQ(v.view.numberOfRows(), NSInteger(second.GetTagCount()));
    for (NSInteger r = 0; r < v.view.numberOfRows(); ++r)
    {
        EXPECT_EQ(table.getSelectedItem(r)->result, 2);
        EXPECT_FALSE(v.Object(r, "First Value").isValid());
    }
    table.setSecondFile(nullptr);
    v.view.reloadData();
    EXPECT_EQ(v.view.numberOfRows(), 0);
}

// A name stored in Latin-1 and in UTF-8 (pydicom's re-encoding) reads the same on both sides.
TEST(CompareListsTest, EachFileDecodedWithItsOwnCharacterSet)
{
    if (Corpus().isEmpty()) GTEST_SKIP() << "pydicom's charset files are not installed";
    QTemporaryDir dir;
    const std::string latin = Corpus().toStdString() + "/charset_files/chrFren.dcm",
                      utf8 = dir.filePath(QStringLiteral("utf8.dcm")).toStdString();
    // The script writes the re-encoded copy and prints the name itself. That output is compared
    // exactly below, so it must not end with a line break.
    const CommandResult made = RunScript({"utf8", latin, utf8});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    CDicomFile first, second;
    ASSERT_TRUE(first.ReadFile(CStringA(latin.c_str()), false));
    ASSERT_TRUE(second.ReadFile(CStringA(utf8.c_str()), false));
    TableCompareFiles table;
    table.setFirstFile(&first);
    table.setSecondFile(&second);
    View v(&table, &table);
    bool found = false;
    for (NSInteger r = 0; r < v.view.numberOfRows(); ++r)
        if (v.Cell("Tag", r) == QLatin1String("0010, 0010"))
        {
            // Without this flag the test would pass when the patient name row is missing
            // altogether.
            found = true;
            EXPECT_EQ(v.Cell("First Value", r).toStdString(), made.out);
            EXPECT_EQ(v.Cell("Second Value", r).toStdString(), made.out);
            EXPECT_EQ(table.getSelectedItem(r)->result, 0); // the bytes differ
        }
    EXPECT_TRUE(found);
}

// Sequences of 3 against 5 items: items 1 to 5 offered, 4 and 5 one-sided; numbers and nested
// sequences open from the rows.
TEST(CompareListsTest, SequencePanelOffersEveryItemAndOpensNestedComparisons)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CDicomFile file1, file2;
    // The items start with one text child each; the additions below give the first item of both
    // sequences four children.
    std::unique_ptr<CDicomTag> sq1(Sequence(0x0008, 0x1140, 3)), sq2(Sequence(0x0008, 0x1140, 5));
    // Item 1 of each holds a US element (3 against 5 values), an OW-against-US pair and a nested sequence.
    CDicomTag* item1 = sq1->GetSQTag(0ul);
    CDicomTag* item2 = sq2->GetSQTag(0ul);
    item1->GetSQSubTag().push_back(Numbers(0x0018, 0x1310, "US", {1, 2, 3}));
    item2->GetSQSubTag().push_back(Numbers(0x0018, 0x1310, "US", {1, 2, 3, 4, 5}));
    item1->GetSQSubTag().push_back(Numbers(0x0028, 0x1201, "US", {1}));
    item2->GetSQSubTag().push_back(Numbers(0x0028, 0x1201, "OW", {1}));
    item1->GetSQSubTag().push_back(Sequence(0x0040, 0xA730, 1));
    item2->GetSQSubTag().push_back(Sequence(0x0040, 0xA730, 2));

    NSCompareSQ panel;
    panel.setFirstFile(&file1);
    panel.setSecondFile(&file2);
    panel.setTag1_and2(sq1.get(), sq2.get());
    ASSERT_TRUE(panel.window());
    NSComboBox* combo = panel.comboBlock();
    NSTableView* table = panel.tableView();
    ASSERT_TRUE(combo && table);
    // The choices run to the length of the longer sequence. Labels count from 1 while combo
    // indexes count from 0.
    ASSERT_EQ(combo->numberOfItems(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(combo->itemObjectValueAtIndex(i), QString::number(i + 1));
    // The first item is on show before anything is clicked: its text child plus the three elements
    // added above make four rows.
    EXPECT_EQ(table->numberOfRows(), 4);

    // Index 3 is item 4, which only the longer second sequence has, so its single child is
    // one-sided.
    combo->clickItemAtIndex(3);
    ASSERT_EQ(table->numberOfRows(), 1);
    EXPECT_EQ(panel.tableCompareSQ().getSelectedItem(0)->result, 2);
    EXPECT_EQ(table->textAtColumn_row(table->columnWithIdentifier(QStringLiteral("Second Value")), 0),
              QStringLiteral("3 ")); // as stored, padded to an even length
    EXPECT_TRUE(table->textAtColumn_row(table->columnWithIdentifier(QStringLiteral("First Value")), 0).isEmpty());
    combo->clickItemAtIndex(0);
    ASSERT_EQ(table->numberOfRows(), 4);

    // Column 0 shows the tag. The explicit NSInteger on the fallback gives both returns the same
    // type, which the lambda's deduced return type requires.
    auto rowOf = [&](const char* tag)
    {
        for (NSInteger r = 0; r < table->numberOfRows(); ++r)
            if (table->textAtColumn_row(0, r) == QLatin1String(tag)) return r;
        return NSInteger(-1);
    };
    // Selects the row first because onViewTag takes no argument and works on the current
    // selection. A failed assertion here leaves only the lambda, not the test.
    auto open = [&](const char* tag)
    {
        const NSInteger r = rowOf(tag);
        ASSERT_GE(r, 0) << tag;
        table->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(r)}, false);
        panel.onViewTag();
    };

    // US 3 against US 5 values: five rows, the last two second-only.
    std::vector<int> numberResults;
    // Runs while open is still waiting on the number panel. What it sees is stored outside the
    // lambda, so the check afterwards also fails if the panel never appeared.
    driver.answerModal(
        [&](QWidget* w)
        {
            auto* view = w->findChild<NSTableView*>(QStringLiteral("tableView"));
            ASSERT_TRUE(view);
            auto* numbers = dynamic_cast<TableCompareNumbers*>(view->dataSource());
            ASSERT_TRUE(numbers);
            for (NSInteger r = 0; r < view->numberOfRows(); ++r)
            {
                numberResults.push_back(view->textAtColumn_row(2, r).toInt());
                // Rows 0 to 2 hold 1, 2 and 3 on both sides and are equal; rows 3 and 4 hold 4 and
                // 5 from the second element only, so their first value is empty.
                EXPECT_EQ(numbers->getSelectedItem(r)->result, r >= 3 ? 2 : 1);
                EXPECT_EQ(view->textAtColumn_row(0, r), QString::number(r + 1));
                EXPECT_EQ(view->textAtColumn_row(1, r).isEmpty(), r >= 3);
            }
            // Closing the panel ends its modal run and lets onViewTag return.
            w->close();
        });
    open("0018, 1310");
    EXPECT_EQ(numberResults, (std::vector<int>{1, 2, 3, 4, 5}));

    // US against OW opens nothing.
    open("0028, 1201");
    // No answer is queued at this point, so a panel that opened by mistake would be counted here.
    EXPECT_EQ(driver.unansweredModals, 0);

    // Nested sequences: a further panel offering both items, as a sheet.
    int nestedItems = -1;
    driver.answerModal(
        [&](QWidget* w)
        {
            auto* nestedCombo = w->findChild<NSComboBox*>(QStringLiteral("comboBlock"));
            ASSERT_TRUE(nestedCombo);
            // The first nested sequence has one item and the second has two, so two are offered.
            // The starting value of -1 would remain if no panel came up.
            nestedItems = int(nestedCombo->numberOfItems());
            w->close();
        });
    open("0040, A730");
    EXPECT_EQ(nestedItems, 2);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(CompareListsTest, EmptySequencesAndMissingInputsGiveAnEmptyPanel)
{
    MacHomeScope home;
    CDicomFile file1, file2;
    std::unique_ptr<CDicomTag> sq1(Sequence(0x0008, 0x1140, 0)), sq2(Sequence(0x0008, 0x1140, 0));
    // The first pass has both files but sequences without items; the second also leaves out the
    // second file. Each pass uses a new panel, so nothing carries over.
    for (bool missing : {false, true})
    {
        NSCompareSQ panel;
        panel.setFirstFile(&file1);
        panel.setSecondFile(missing ? nullptr : &file2);
        panel.setTag1_and2(sq1.get(), sq2.get());
        // The window must still load in both cases, with its combo box and table present but
        // empty.
        ASSERT_TRUE(panel.window());
        EXPECT_EQ(panel.comboBlock()->numberOfItems(), 0);
        EXPECT_EQ(panel.tableView()->numberOfRows(), 0);
    }
}
