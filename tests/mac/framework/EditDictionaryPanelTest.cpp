// The dictionary file editor: the entries of a file in its table, what it could not read announced, Insert
// through the new-entry panel, Delete, OK writing the file back, and a write that fails.
#include "MacTestSupport.h"
#include "NSAddDictionaryItem.h"
#include "NSBox.h"
#include "NSEditDictionary.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "PanelTestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// The text "<missing>" stands in for a file that cannot be opened, so a comparison can tell a
// vanished file from an empty one, which gives an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A function of its own because ASSERT_TRUE needs a void function. On failure it leaves this
// function only, and the calling test goes on with the failure recorded.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

// Answers the next new-entry panel with the texts typed and OK.
void AnswerNewEntry(NSMacTestDriver& driver, const char* group, const char* element, const char* vr,
                    const char* description)
{
    // Queues an answer and returns at once; the typing happens later, when the panel opens. The
    // lambda copies the char pointers, not the texts, so callers must pass strings that still
    // exist then, as literals do.
    driver.answerModal(
        [=](QWidget* window)
        {
            ASSERT_NE(window->findChild<NSTextField*>(QStringLiteral("textFieldGroup")), nullptr);
            window->findChild<NSTextField*>(QStringLiteral("textFieldGroup"))
                ->typeStringValue(QString::fromLatin1(group));
            window->findChild<NSTextField*>(QStringLiteral("textFieldElement"))
                ->typeStringValue(QString::fromLatin1(element));
            window->findChild<NSTextField*>(QStringLiteral("textFieldVR"))
                ->typeStringValue(QString::fromLatin1(vr));
            window->findChild<NSTextField*>(QStringLiteral("textFieldDescription"))
                ->typeStringValue(QString::fromLatin1(description));
            NSMacTestDriver::click(window->findChild<QAbstractButton*>(QStringLiteral("buttonOK")));
        });
}
} // namespace

TEST(NSEditDictionaryTest, ListsTheFileSaysWhatItCouldNotReadAndWritesTheEditedList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.dic"));
    // Of these six lines only Study Date and Patient's Name become rows, in tag order although the
    // file has them the other way round. The Group Length entry is not listed.
    WriteAll(path, "0010 0010 PN Patient's Name\n"
                   "# comment\n"
                   "0008 0000 UL Group Length\n"
                   "\n"
                   "0008 0020 DA Study Date\n"
                   "zz 10 LO Not a number\n");
    NSMacTestDriver driver;
    NSEditDictionary panel;
    panel.setPathName(path);
    driver.answerModal(
        [&](QWidget*)
        {
            // The alert is already recorded when the editor's own answer runs, so the user is told
            // about the file before working in the panel.
            ASSERT_EQ(driver.alerts.size(), 1u);
            EXPECT_TRUE(driver.alerts[0].messageText.startsWith(QStringLiteral("2 lines")))
                << driver.alerts[0].messageText.toStdString();
            auto* table = panel.outlet<NSTableView>("tableView");
            EXPECT_EQ(panel.outlet<NSBox>("boxDictionary")->title(), QStringLiteral("site.dic"));
            ASSERT_EQ(table->numberOfRows(), 2); // the entry after the blank line is kept
            EXPECT_EQ(table->textAtColumn_row(table->columnWithIdentifier(QStringLiteral("Group")), 0),
                      QStringLiteral("0x0008"));
            EXPECT_EQ(table->selectedRow(), 0);
            EXPECT_TRUE(Enabled(panel, "buttonDeleteRow"));
            // The click opens the new-entry panel as a nested modal run and comes back when that
            // run has ended, so the new row can be counted on the next line.
            Click(panel, "buttonInsertRow");
            ASSERT_EQ(table->numberOfRows(), 3);
            // Group 0009 sorts between 0008 and 0010, which puts the new entry in row 1. Its VR
            // was typed as "lo" and is held in upper case.
            EXPECT_EQ(table->textAtColumn_row(table->columnWithIdentifier(QStringLiteral("VR")), 1),
                      QStringLiteral("LO"));
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{2}, false);
            Click(panel, "buttonDeleteRow"); // Patient's Name
            EXPECT_EQ(table->numberOfRows(), 2);
            Click(panel, "buttonOK");
        });
    // Answers are used in the order in which panels open. The editor opens first, so its answer
    // has to be queued before this one.
    AnswerNewEntry(driver, "0009", "1001", "lo", "Private Value"); // the run inside the editor's
    EXPECT_EQ(panel.runModal(), 1);
    // The file is rewritten from the table, not patched: comment, blank line and unreadable line
    // are gone, leading zeros are dropped (0008 0020 becomes 8 20), and each line ends with CR LF.
    EXPECT_EQ(ReadAll(path), QByteArray("8 20 DA Study Date\r\n9 1001 LO Private Value\r\n"));
}

TEST(NSEditDictionaryTest, AFailedWriteIsReportedAndThePanelStaysOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.dic"));
    WriteAll(path, "");
    NSMacTestDriver driver;
    NSEditDictionary panel;
    panel.setPathName(path);
    driver.answerModal(
        [&](QWidget*)
        {
            EXPECT_TRUE(driver.alerts.empty()); // an empty file reads without a word
            EXPECT_FALSE(Enabled(panel, "buttonDeleteRow"));
            Click(panel, "buttonInsertRow");
            // The first inserted row is selected without a click, and that selection is what
            // enables Delete.
            EXPECT_EQ(panel.outlet<NSTableView>("tableView")->selectedRow(), 0);
            EXPECT_TRUE(Enabled(panel, "buttonDeleteRow"));
            QFile::remove(path); // the file is gone before OK: it is not made anew, and the user is told
            Click(panel, "buttonOK");
            // Nothing was reported on loading, so this single alert can only come from the failed
            // write.
            ASSERT_EQ(driver.alerts.size(), 1u);
            EXPECT_EQ(driver.alerts[0].style, NSAlertStyleWarning);
            EXPECT_TRUE(panel.window()->isVisible());
            // The refused OK did not end the run. Cancel does, which is why runModal answers 0
            // below.
            Click(panel, "buttonCancel");
        });
    AnswerNewEntry(driver, "0011", "0010", "LO", "Creator");
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_FALSE(QFile::exists(path));
}
