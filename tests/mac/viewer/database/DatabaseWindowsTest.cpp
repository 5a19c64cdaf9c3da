// The database folder dialog and the database series table: the folder kept under its key only by OK,
// the series rows' columns, selection and tint.
#include "DatabaseImport.h"
#include "NSAppearance.h"
#include "NSMacTestDriver.h"
#include "NSSelectDBFolder.h"
#include "TableDBSeries.h"
#include "ViewerTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace
{
// The tests seed the folder under this key and read it back through GetDatabaseFolder or the key
// itself, so it must stay the same text the dialog uses.
const QString kKey = QStringLiteral("Kelmo Database Folder");

// ASSERT_NE returns from this helper only: with a missing button the failure is recorded, but the
// calling lambda goes on to its next step.
void Click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

QString Shown(QWidget* window)
{
    auto* text = window->findChild<QLineEdit*>(QStringLiteral("textFolder"));
    return text ? text->text() : QStringLiteral("<none>");
}

// Only the date, time and link differ between rows; the fixed values are the ones the cell list of
// the table test looks for.
NSDBSeries Series(const char* date, const char* time, int link)
{
    NSDBSeries s;
    s.record.strSeriesDate = date;
    s.record.strSeriesTime = time;
    s.record.nPathIsLink = link;
    s.record.strModality = "CT";
    s.record.strSeriesNumber = "3";
    s.record.strSeriesDescription = "Axial";
    s.record.strFilesInSeries = "12";
    s.record.strFramesInSeries = "24";
    s.record.study.strStudyDescription = "Chest";
    s.record.study.patient.strPatientName = "DOE^JANE";
    return s;
}
} // namespace

TEST(DatabaseFolderDialog, OnlyOkStoresTheChosenFolder)
{
    MacHomeScope home;
    HelpBookScope book;
    NSMacTestDriver driver;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setURL_forKey(QUrl::fromLocalFile(QStringLiteral("/old/db")), kKey);

    // A folder chosen, then Cancel: the key stays.
    driver.panelAnswers.push_back(QStringList{QStringLiteral("/new/db")});
    // The answers are queued before runModal, since the lambda runs while the dialog is up. The
    // field starts with the stored folder and changes as soon as the panel answers.
    driver.answerModal(
        [](QWidget* w)
        {
            EXPECT_EQ(Shown(w), QStringLiteral("/old/db"));
            Click(w, "buttonSelect");
            EXPECT_EQ(Shown(w), QStringLiteral("/new/db"));
            // Help must leave the dialog open, because Cancel is still clicked after it.
            Click(w, "buttonHelp");
            Click(w, "buttonCancel");
        });
    {
        NSSelectDBFolder dialog;
        EXPECT_EQ(dialog.runModal(), 0);
    }
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_TRUE(driver.panels[0].open);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select Database Folder"));
    EXPECT_EQ(driver.panels[0].prompt, QStringLiteral("Select"));
    EXPECT_FALSE(driver.panels[0].canChooseFiles);
    EXPECT_TRUE(driver.panels[0].canChooseDirectories);
    EXPECT_TRUE(driver.panels[0].canCreateDirectories);
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toString().contains(QStringLiteral("database_select_database_folder")));
    // The field already showed /new/db when Cancel was clicked, so this tells a folder that is
    // merely shown from one that is stored.
    EXPECT_EQ(GetDatabaseFolder(), QStringLiteral("/old/db"));

    // Chosen and OK: stored, result 1.
    driver.panelAnswers.push_back(QStringList{QStringLiteral("/new/db")});
    driver.answerModal(
        [](QWidget* w)
        {
            Click(w, "buttonSelect");
            Click(w, "buttonOK");
        });
    {
        NSSelectDBFolder dialog;
        EXPECT_EQ(dialog.runModal(), 1);
    }
    EXPECT_EQ(GetDatabaseFolder(), QStringLiteral("/new/db"));
    EXPECT_EQ(driver.unansweredModals, 0);
}

// The test before stores a folder under the same key, so this one depends on starting with
// defaults that hold none.
TEST(DatabaseFolderDialog, WithNoFolderKnownOkStoresNothing)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    driver.answerModal(
        [](QWidget* w)
        {
            EXPECT_EQ(Shown(w), QString());
            Click(w, "buttonOK");
        });
    NSSelectDBFolder dialog;
    // The result tells which button ended the dialog, not whether a folder was stored: OK gives 1
    // here although the key stays without a valid URL.
    EXPECT_EQ(dialog.runModal(), 1);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().URLForKey(kKey).isValid());
}

TEST(DatabaseSeriesTable, ColumnsSelectionAndTint)
{
    MacHomeScope home;
    NSTableView view;
    view.addTableColumn(new NSTableColumn(QStringLiteral("#")));
    TableDBSeries table;
    table.awakeFromNib(&view);
    EXPECT_EQ(table.getTableView(), &view);
    // The rows are handed over by address, so the vector is kept in scope until other results
    // replace it.
    const std::vector<NSDBSeries> rows = {Series("20240131", "101530.123", 1), Series("2024", "1015", 0),
                                          Series("", "ab", 0)};
    table.setResults(&rows);
    EXPECT_EQ(table.numberOfRowsInTableView(&view), 3);
    // New results select the first row by themselves; nothing has called selectItem yet.
    EXPECT_EQ(view.selectedRowIndexes().count(), 1u);
    EXPECT_EQ(view.selectedRowIndexes().firstIndex(), 0u);

    // Row numbers count from 1 and are padded to four characters. Dates and times are split only
    // as far as they go: 20240131 becomes 2024/01/31 while 2024 stays, 101530.123 loses its
    // fraction and becomes 10:15:30, 1015 becomes 10:15, and "ab" is shown as it is. An unknown
    // column gives empty text.
    const struct
    {
        const char* column;
        int row;
        const char* shown;
    } cells[] = {
        {"#", 0, "   1"},
        {"#", 2, "   3"},
        {"Link", 0, "Yes"},
        {"Link", 1, "No"},
        {"Patient Name", 0, "DOE^JANE"},
        {"Study Description", 0, "Chest"},
        {"Modality", 0, "CT"},
        {"Series Number", 0, "3"},
        {"Series Date", 0, "2024/01/31"},
        {"Series Date", 1, "2024"},
        {"Series Time", 0, "10:15:30"},
        {"Series Time", 1, "10:15"},
        {"Series Time", 2, "ab"},
        {"Series Description", 0, "Axial"},
        {"Files", 0, "12"},
        {"Images", 0, "24"},
        {"Something Else", 0, ""},
    };
    for (const auto& c : cells)
    {
        // The view itself has only the "#" column; a cell's value is chosen by the name of the
        // column passed in, so a free-standing column will do.
        NSTableColumn column{QString::fromLatin1(c.column)};
        EXPECT_EQ(table.tableView_objectValueForTableColumn_row(&view, &column, c.row).toString(),
                  QString::fromLatin1(c.shown))
            << c.column << " " << c.row;
    }

    table.selectItem(2);
    EXPECT_EQ(view.selectedRowIndexes().firstIndex(), 2u);
    table.selectItem(3); // one past the rows: nothing changes
    EXPECT_EQ(view.selectedRowIndexes().firstIndex(), 2u);
    EXPECT_EQ(view.selectedRowIndexes().count(), 1u);

    NSCellAppearance cell;
    NSUserDefaults::standardUserDefaults().setObject_forKey(QStringLiteral("Dark"),
                                                            QStringLiteral("AppleInterfaceStyle"));
    ASSERT_TRUE(NSAppearance::isDark());
    // The column is null because the tint depends on the row and the appearance. The same cell is
    // used again below, so the second call must overwrite the dark colour and not just leave the
    // cell alone.
    table.tableView_willDisplayCell_forTableColumn_row(&view, cell, nullptr, 0);
    EXPECT_TRUE(cell.drawsBackground);
    EXPECT_EQ(cell.backgroundColor, QColor::fromRgbF(0.14f, 0.18f, 0.28f));
    NSUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("AppleInterfaceStyle"));
    table.tableView_willDisplayCell_forTableColumn_row(&view, cell, nullptr, 1);
    EXPECT_EQ(cell.backgroundColor, QColor(Qt::white));

    // With no rows, even row 0 is out of range and gives an invalid value, not the empty text of
    // an unknown column.
    const std::vector<NSDBSeries> none;
    table.setResults(&none);
    EXPECT_EQ(table.numberOfRowsInTableView(&view), 0);
    NSTableColumn number{QStringLiteral("#")};
    EXPECT_FALSE(table.tableView_objectValueForTableColumn_row(&view, &number, 0).isValid());
}
