// The dictionary browser: its group filter against pydicom's data dictionary, the case-blind search in
// both directions, preselection and the entry handed back in select mode, view mode; and the panel
// that types a new dictionary entry.
#include "MacTestSupport.h"
#include "NSAddDictionaryItem.h"
#include "NSComboBox.h"
#include "NSInsertTag.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"
#include "NSTagDictionary.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QThread>
#include <sstream>

namespace
{
// Reads a cell through the column's identifier, so the checks do not depend on the order of the
// columns.
QString Cell(NSTagDictionary& panel, const char* id, NSInteger row)
{
    NSTableView* t = panel.tableView();
    return t->textAtColumn_row(t->columnWithIdentifier(QString::fromLatin1(id)), row);
}

// Gives the selection as "0x0010,0x0010". No selection and a selection of several rows both give
// "none", so a check against a tag also proves that exactly one row is selected.
QString SelectedTag(NSTagDictionary& panel)
{
    const NSIndexSet rows = panel.tableView()->selectedRowIndexes();
    if (rows.count() != 1) return QStringLiteral("none");
    const auto row = NSInteger(rows.firstIndex());
    return Cell(panel, "Group", row) + QStringLiteral(",") + Cell(panel, "Element", row);
}
} // namespace

TEST(TagDictionaryTest, GroupFilterListsPydicomsEntriesOfTheGroupInTagOrder)
{
    const std::string dump =
        RunPython("from pydicom._dicom_dict import DicomDictionary as D\n"
                  "for k in sorted(k for k in D if k >> 16 == 0x10):\n"
                  "    print('0x%04X|0x%04X|%s|%s' % (k >> 16, k & 0xFFFF, D[k][0], D[k][2]))",
                  QString());
    std::istringstream in(dump);
    QStringList expected;
    for (std::string line; std::getline(in, line);)
        expected << QString::fromStdString(line);
    // Stops here when Python gave no usable list, rather than reporting a long mismatch against
    // the table later.
    ASSERT_GT(expected.size(), 50);

    NSTagDictionary panel;
    ASSERT_NE(panel.window(), nullptr);
    NSTableView* table = panel.tableView();
    // As opened: every entry, nothing selected, the first group offered but not in use.
    EXPECT_EQ(panel.tableTagDictionary().count(), g_clDicomDictionary.GetDictionaryDataCount());
    EXPECT_EQ(table->numberOfSelectedRows(), 0);
    EXPECT_EQ(panel.comboGroup()->stringValue(), QStringLiteral("0002"));
    EXPECT_FALSE(panel.comboGroup()->isEnabled());
    EXPECT_EQ(size_t(panel.comboGroup()->numberOfItems()),
              panel.tableTagDictionary().dictionaryRows().groups().size());

    // Checking the box without touching the list filters to its first group.
    NSMacTestDriver::click(panel.checkBoxShowGroup());
    EXPECT_TRUE(panel.comboGroup()->isEnabled());
    // Rows are in tag order, so when the last one is in group 0x0002 no later group is listed.
    // Without the filter the last row would belong to a higher group.
    EXPECT_EQ(Cell(panel, "Group", table->numberOfRows() - 1), QStringLiteral("0x0002"));

    panel.comboGroup()->clickItemAtIndex(panel.comboGroup()->findText(QStringLiteral("0010")));
    QStringList listed;
    // Joins the cells in the same form as the Python lines, so that both lists can be compared as
    // plain strings.
    for (NSInteger r = 0; r < table->numberOfRows(); ++r)
        listed << Cell(panel, "Group", r) + QStringLiteral("|") + Cell(panel, "Element", r) +
                      QStringLiteral("|") + Cell(panel, "VR", r) + QStringLiteral("|") +
                      Cell(panel, "Description", r);
    // The table adds a group length row to every group; the standard's dictionary no longer lists one.
    ASSERT_FALSE(listed.isEmpty());
    // takeFirst also removes the row, which leaves the rest to match pydicom's entries one for
    // one.
    EXPECT_EQ(listed.takeFirst(), QStringLiteral("0x0010|0x0000|UL|Group Length"));
    EXPECT_EQ(listed, expected);

    // Clearing the box must bring back every entry, although a group is still chosen in the list.
    NSMacTestDriver::click(panel.checkBoxShowGroup());
    EXPECT_EQ(panel.tableTagDictionary().count(), g_clDicomDictionary.GetDictionaryDataCount());
}

TEST(TagDictionaryTest, SearchFindsForwardAndBackwardWithoutWrapping)
{
    NSTagDictionary panel;
    ASSERT_NE(panel.window(), nullptr);
    // The window is shown so that the table has a real visible area; the scroll check further down
    // depends on it.
    panel.window()->show();
    QAbstractButton* next = panel.buttonFindNextControl();
    QAbstractButton* previous = panel.buttonFindPreviousControl();
    QLabel* notFound = panel.labelNotFount();
    EXPECT_FALSE(next->isEnabled());
    // The find buttons are disabled while the search field is empty, and typing is what enables
    // them.
    EXPECT_TRUE(panel.editDescription()->typeStringValue(QStringLiteral("patient")));
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());

    // Backward with nothing selected finds nothing at once.
    NSMacTestDriver::click(previous);
    EXPECT_FALSE(notFound->isHidden());
    EXPECT_EQ(SelectedTag(panel), QStringLiteral("none"));
    // Typing takes the notice away, even when the text is the same as before.
    panel.editDescription()->typeStringValue(QStringLiteral("patient"));
    EXPECT_TRUE(notFound->isHidden());

    NSMacTestDriver::click(next);
    // With nothing selected the forward search starts at the top. The lower-case text must match
    // "Patient" inside a description, so the first hit is Referenced Patient Sequence, ahead of
    // Patient's Name in group 0x0010.
    EXPECT_EQ(SelectedTag(panel), QStringLiteral("0x0008,0x1120"));
    EXPECT_TRUE(notFound->isHidden());
    NSMacTestDriver::click(next);
    EXPECT_EQ(SelectedTag(panel), QStringLiteral("0x0010,0x0010"));
    // Each search starts from the selected row and leaves that row out, so going back from
    // (0010,0010) returns to the hit before it.
    NSMacTestDriver::click(previous);
    EXPECT_EQ(SelectedTag(panel), QStringLiteral("0x0008,0x1120"));
    // The selected row went to the middle of the visible rows (or as near as the top allows).
    NSTableView* table = panel.tableView();
    // The scrolling is animated and needs the event loop to advance. The wait is bounded at 400
    // rounds of 5 ms, about two seconds, so an animation that does not end cannot hang the test.
    for (int i = 0; i < 400 && table->isScrollAnimating(); ++i)
    {
        QThread::msleep(5);
        QApplication::processEvents();
    }
    EXPECT_GT(table->boundsOrigin().y(), 0);

    // From the last row forward: the notice, the selection kept.
    const NSInteger last = table->numberOfRows() - 1;
    // A search that wrapped round would select (0008,1120) again; the unchanged last row shows
    // that it stopped at the end.
    table->selectRowIndexes_byExtendingSelection({NSUInteger(last)}, false);
    NSMacTestDriver::click(next);
    EXPECT_FALSE(notFound->isHidden());
    EXPECT_EQ(NSInteger(table->selectedRowIndexes().firstIndex()), last);
}

TEST(TagDictionaryTest, SelectModeHandsBackThePreselectedOrChosenEntry)
{
    NSMacTestDriver driver;
    HelpBookScope book;
    {
        NSTagDictionary panel;
        panel.setSelectedGroup_andElement(0x0008, 0x0060);
        // In select mode OK and Cancel are both offered, and the preselected row is enough for OK
        // to be enabled at once.
        panel.setViewMode(false);
        driver.answerModal(
            [&](QWidget*)
            {
                EXPECT_EQ(SelectedTag(panel), QStringLiteral("0x0008,0x0060"));
                EXPECT_FALSE(panel.buttonCancelControl()->isHidden());
                EXPECT_TRUE(panel.buttonOKControl()->isEnabled());
                // Opening the help must not end the modal run: OK is still clicked afterwards and
                // its answer, 1, is expected.
                NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonHelp"));
                NSMacTestDriver::click(panel.buttonOKControl());
            });
        EXPECT_EQ(panel.runModal(), 1);
        ASSERT_EQ(driver.helpPages.size(), 1u);
        EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(
            QStringLiteral("/Book/utilities_view_dicom_dictionary.html")));
        EXPECT_EQ(panel.getGroup(), 0x0008);
        EXPECT_EQ(panel.getElement(), 0x0060);
    }
    {
        // A choice in the table replaces the preselection; Cancel answers 0.
        NSTagDictionary panel;
        // The mode is not set in this block, and the panel still takes over the chosen row, so
        // selecting is what it does by default.
        panel.setSelectedGroup_andElement(0x0008, 0x0060);
        driver.answerModal(
            [&](QWidget*)
            {
                // Row 0 is the group length row of the first group, hence the (0002,0000) expected
                // below. The getters follow the selection even when the panel ends with Cancel, so
                // a caller must look at the result of runModal before using them.
                panel.tableView()->selectRowIndexes_byExtendingSelection({0}, false);
                NSMacTestDriver::click(panel.buttonCancelControl());
            });
        EXPECT_EQ(panel.runModal(), 0);
        EXPECT_EQ(panel.getGroup(), 0x0002);
        EXPECT_EQ(panel.getElement(), 0x0000);
    }
    {
        // View mode: no Cancel, OK at once, the given numbers kept even when a row is chosen.
        NSTagDictionary panel;
        panel.setViewMode(true);
        // No row has this tag, so nothing can be preselected. It also cannot be mistaken for a
        // number taken from the table when the getters are checked at the end.
        panel.setSelectedGroup_andElement(0x7777, 0x0001);
        driver.answerModal(
            [&](QWidget*)
            {
                EXPECT_EQ(SelectedTag(panel), QStringLiteral("none"));
                EXPECT_TRUE(panel.buttonCancelControl()->isHidden());
                EXPECT_TRUE(panel.buttonOKControl()->isEnabled());
                // In select mode this choice would replace the numbers; here the getters must
                // still give 0x7777 and 0x0001. Closing the window then answers 0.
                panel.tableView()->selectRowIndexes_byExtendingSelection({5}, false);
                panel.window()->close();
            });
        EXPECT_EQ(panel.runModal(), 0);
        EXPECT_EQ(panel.getGroup(), 0x7777);
        EXPECT_EQ(panel.getElement(), 0x0001);
    }
}

TEST(TagDictionaryTest, NewEntryPanelFiltersItsFieldsAndEnablesOKForACompleteEntry)
{
    NSMacTestDriver driver;
    NSAddDictionaryItem panel;
    driver.answerModal(
        [&](QWidget*)
        {
            QAbstractButton* ok = panel.outlet<QAbstractButton>("buttonOK");
            EXPECT_FALSE(ok->isEnabled());
            // The hexadecimal fields drop what is no hex digit, so the x goes and 0x10 leaves 010.
            // They also stop at four digits and turn letters into capitals: 1a2b3 becomes 1A2B.
            panel.textFieldGroup()->typeStringValue(QStringLiteral("0x10"));
            EXPECT_EQ(panel.textFieldGroup()->stringValue(), QStringLiteral("010"));
            panel.textFieldElement()->typeStringValue(QStringLiteral("1a2b3"));
            EXPECT_EQ(panel.textFieldElement()->stringValue(), QStringLiteral("1A2B"));
            // Group and element are already filled in, so only the VR can keep OK disabled. OV is
            // refused like the unknown XX although DICOM defines it, and getVR must stay empty for
            // each of the three.
            for (const char* vr : {"OV", "XX", ""})
            {
                panel.textFieldVR()->typeStringValue(QString::fromLatin1(vr));
                EXPECT_FALSE(ok->isEnabled()) << vr;
                EXPECT_TRUE(panel.getVR().isEmpty()) << vr;
            }
            panel.textFieldVR()->typeStringValue(QStringLiteral("lo"));
            EXPECT_EQ(panel.textFieldVR()->stringValue(), QStringLiteral("LO"));
            EXPECT_TRUE(ok->isEnabled());
            // OK has to be judged again after each change: it goes off when a field that was
            // complete is emptied, and comes back with a single digit, since 9 is read as 0x0009.
            panel.textFieldGroup()->typeStringValue(QString());
            EXPECT_FALSE(ok->isEnabled());
            panel.textFieldGroup()->typeStringValue(QStringLiteral("9"));
            // The description may stay empty.
            EXPECT_TRUE(ok->isEnabled());
            NSMacTestDriver::click(ok);
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.getGroup(), 0x0009);
    EXPECT_EQ(panel.getElement(), 0x1A2B);
    EXPECT_EQ(panel.getVR(), QStringLiteral("LO"));
    EXPECT_TRUE(panel.getDescription().isEmpty());

    NSAddDictionaryItem cancelled;
    driver.answerModal([&](QWidget* w) { w->close(); });
    EXPECT_EQ(cancelled.runModal(), 0);
}

TEST(TagDictionaryTest, SelectModeHandsTheChosenEntryToTheInsertPanel)
{
    NSMacTestDriver driver;
    NSInsertTag insert;
    // Filled inside the first answer, between the return of the browser and OK, and checked after
    // the insert panel has closed.
    QString groupField, elementField;
    // Two modal windows are nested in this test. Answers are registered in the order in which the
    // windows open: first the insert panel, then the browser that its button opens.
    driver.answerModal(
        [&](QWidget*)
        {
            insert.outlet<NSTextField>("textFieldGroup")->typeStringValue(QStringLiteral("10"));
            insert.outlet<NSTextField>("textFieldElement")->typeStringValue(QStringLiteral("10"));
            // The click runs the browser modally and returns when that has closed, so the two
            // fields read next already hold the entry chosen there.
            NSMacTestDriver::click(insert.outlet<QAbstractButton>("buttonFromList"));
            groupField = insert.outlet<NSTextField>("textFieldGroup")->stringValue();
            elementField = insert.outlet<NSTextField>("textFieldElement")->stringValue();
            NSMacTestDriver::click(insert.outlet<QAbstractButton>("buttonOK"));
        });
    driver.answerModal(
        [&](QWidget* browser)
        {
            // The browser opens on the insert panel's element; the user picks Modality instead.
            auto* table = browser->findChild<NSTableView*>(QStringLiteral("tableView"));
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->textAtColumn_row(1, NSInteger(table->selectedRowIndexes().firstIndex())),
                      QStringLiteral("0x0010"));
            // Column 0 is the group and column 1 the element. The row is searched by its text, so
            // the test does not depend on the place of the entry in the table.
            for (NSInteger r = 0; r < table->numberOfRows(); ++r)
                if (table->textAtColumn_row(0, r) == QStringLiteral("0x0008") &&
                    table->textAtColumn_row(1, r) == QStringLiteral("0x0060"))
                    table->selectRowIndexes_byExtendingSelection({NSUInteger(r)}, false);
            NSMacTestDriver::click(browser->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
    EXPECT_EQ(insert.runModal(), 1);
    // The fields show the numbers in hexadecimal without prefix or leading zeros: 0x0008 as 8 and
    // 0x0060 as 60.
    EXPECT_EQ(groupField, QStringLiteral("8"));
    EXPECT_EQ(elementField, QStringLiteral("60"));
    EXPECT_EQ(insert.group(), 0x0008);
    EXPECT_EQ(insert.element(), 0x0060);
    // The VR was not typed anywhere; it must arrive together with the entry chosen in the browser.
    EXPECT_EQ(insert.vr(), QStringLiteral("CS"));
    EXPECT_EQ(driver.unansweredModals, 0);
}
