// The file comparison panel and the review of modifications: loading, the one-sided table after a
// failed open, Copy Values, nested comparisons reached by double click, and the report written through
// the save panel, with a failed write said instead of the success message.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "HeaderDump.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSCompareFiles.h"
#include "NSMacTestDriver.h"
#include "NSPopUpView.h"
#include "NSTableView.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace
{
// The pydicom plan and a copy with its name changed, one element removed and (0020,4000) added.
bool MakeEdited(const std::string& original, const std::string& edited)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/mac/framework/model/compare_files.py"), QStringLiteral("edit"),
             QString::fromStdString(original), QString::fromStdString(edited)});
    // Blocks for up to two minutes, since the edited copy must be complete on disk before a caller
    // opens it.
    p.waitForFinished(120000);
    return p.exitCode() == 0;
}

// The result of the row of an element; -1 when no row holds it.
int ResultOf(TableCompareFiles& table, unsigned short group, unsigned short element)
{
    // There is no row count here: the walk ends at the first row for which getSelectedItem gives
    // null, and the item pointer is the loop condition.
    for (NSInteger row = 0; const NSCompareItem* item = table.getSelectedItem(row); ++row)
    {
        // A one-sided row has one of its two tags null, so the element's number is taken from
        // whichever side exists.
        const CDicomTag* e = item->pTag1 ? item->pTag1 : item->pTag2;
        if (e && e->GetGroup() == group && e->GetElement() == element) return item->result;
    }
    return -1;
}

// Same walk as ResultOf, but it gives the row's index for use in a selection; -1 when the element
// has no row.
NSInteger RowOf(TableCompareFiles& table, unsigned short group, unsigned short element)
{
    for (NSInteger row = 0; const NSCompareItem* item = table.getSelectedItem(row); ++row)
    {
        const CDicomTag* e = item->pTag1 ? item->pTag1 : item->pTag2;
        if (e && e->GetGroup() == group && e->GetElement() == element) return row;
    }
    return -1;
}

// A file that cannot be opened reads as an empty string, so a missing report shows up as failed
// text checks in the caller.
QString Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(ComparePanelsTest, TwoFilesComparedCopiedAndReported)
{
    if (Corpus().isEmpty()) GTEST_SKIP() << "pydicom's test files are not installed";
    MacHomeScope home;
    QTemporaryDir dir;
    const std::string original = Corpus().toStdString() + "/test_files/rtplan.dcm",
                      edited = dir.filePath(QStringLiteral("edited.dcm")).toStdString();
    ASSERT_TRUE(MakeEdited(original, edited));
    // Declared before the panel and so destroyed after it; the driver's queued answers stand in
    // for the user in the open and save panels.
    NSMacTestDriver driver;
    NSCompareFiles panel;
    ASSERT_NE(panel.window(), nullptr);
    auto* copy = panel.outlet<QPushButton>("buttonCopyValues");
    auto* exportButton = panel.outlet<QPushButton>("buttonExportToHTML");
    // With no file loaded there is neither a row to copy nor a comparison to export.
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(exportButton->isEnabled());

    // One file: its elements alone, first-only; both: the comparison.
    driver.panelAnswers.push_back(QStringList{QString::fromStdString(original)});
    // The answer has to be queued before the click, because the click asks for the file and loads
    // it before it returns.
    panel.outlet<QPushButton>("buttonOpenFirstFile")->click();
    // Result codes as this test meets them: 0 for values that differ, 1 for equal ones, 2 for an
    // element found in the second file alone, 3 for one in the first alone. With no second file
    // loaded even Patient's Name is a 3.
    EXPECT_EQ(ResultOf(panel.tableCompareFiles(), 0x0010, 0x0010), 3);
    EXPECT_FALSE(exportButton->isEnabled());
    driver.panelAnswers.push_back(QStringList{QString::fromStdString(edited)});
    panel.outlet<QPushButton>("buttonOpenSecondFile")->click();
    EXPECT_TRUE(exportButton->isEnabled());
    // The same element goes from 3 to 0 once the second file supplies a different name;
    // (0020,4000) was added by the edit, hence 2, and (0008,0016) was left alone, hence 1.
    EXPECT_EQ(ResultOf(panel.tableCompareFiles(), 0x0010, 0x0010), 0);
    EXPECT_EQ(ResultOf(panel.tableCompareFiles(), 0x0020, 0x4000), 2);
    EXPECT_EQ(ResultOf(panel.tableCompareFiles(), 0x0008, 0x0016), 1);

    // Copy Values: both values with a tab, enabled only with a row selected.
    NSTableView* table = panel.tableView();
    // Needs an element that has a row: the cast would turn RowOf's -1 into the largest unsigned
    // long.
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{(unsigned long)RowOf(panel.tableCompareFiles(), 0x0010, 0x0010)},
                                                 false);
    EXPECT_TRUE(copy->isEnabled());
    copy->click();
    const QString copied = QGuiApplication::clipboard()->text();
    // The second file's value comes last, after the tab. The next check shows that the text before
    // the tab is not the changed name too, so the two sides are neither swapped nor doubled.
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\tChanged^Name"))) << copied.toStdString();
    EXPECT_FALSE(copied.startsWith(QStringLiteral("Changed"))) << copied.toStdString();

    // A one-sided row opens nothing on double click (no modal run is asked for).
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{(unsigned long)RowOf(panel.tableCompareFiles(), 0x0020, 0x4000)},
                                                 false);
    // The handler is called directly on a row whose first tag is missing. A modal run started here
    // would have no queued answer and would raise the driver's count above 0.
    panel.onViewTag();
    EXPECT_EQ(driver.unansweredModals, 0);

    // The report: proposed name, the file's headings, the success message; a full device is said.
    const QString report = dir.filePath(QStringLiteral("comparison.html"));
    driver.panelAnswers.push_back(QStringList{report});
    exportButton->click();
    // The two open panels came first, so the save panel is the third record, index 2.
    ASSERT_EQ(driver.panels.size(), 3u);
    // The proposed name carries no extension; html comes from the allowed file types.
    EXPECT_EQ(driver.panels[2].nameField, "comparison");
    EXPECT_EQ(driver.panels[2].allowedFileTypes, QStringList{"html"});
    const QString page = Read(report);
    EXPECT_TRUE(page.contains(QStringLiteral("Left File: ") + QString::fromStdString(original))) << page.left(600).toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Right File: ") + QString::fromStdString(edited)));
    // Events still queued are run before the message is read. The same call after the failed
    // export makes sure that a late success message would be noticed.
    NSApp->sendPendingEvents();
    EXPECT_EQ(thePopUpMessage, "The file was saved successfully");
    EXPECT_TRUE(driver.alerts.empty());
    // Emptied so that the check after the failed export can see nothing left over from this one.
    thePopUpMessage.clear();
    // On Linux /dev/full can be opened, but writes to it fail with "no space left", so the error
    // arises while writing and not while opening.
    driver.panelAnswers.push_back(QStringList{QStringLiteral("/dev/full")});
    exportButton->click();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be created.");
    NSApp->sendPendingEvents();
    EXPECT_TRUE(thePopUpMessage.isEmpty());

    // A second file that cannot be read: the warning, the first file alone, no export.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(WriteFileBytes(text, "not a DICOM file"));
    // The alert of the failed export is dropped, so the count of 1 below belongs to the unreadable
    // file.
    driver.alerts.clear();
    driver.panelAnswers.push_back(QStringList{text});
    panel.outlet<QPushButton>("buttonOpenSecondFile")->click();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, "The file could not be read!");
    EXPECT_FALSE(exportButton->isEnabled());
    // Back from 0 to 3: the earlier second file is no longer compared, and (0020,4000), which it
    // alone held, has lost its row.
    EXPECT_EQ(ResultOf(panel.tableCompareFiles(), 0x0010, 0x0010), 3);
    EXPECT_EQ(ResultOf(panel.tableCompareFiles(), 0x0020, 0x4000), -1);
    panel.close();
}

TEST(ComparePanelsTest, ReviewShowsTheEditAndProposesItsReportName)
{
    if (Corpus().isEmpty()) GTEST_SKIP() << "pydicom's test files are not installed";
    MacHomeScope home;
    QTemporaryDir dir;
    // The base name matters: the proposed report name and the report's heading are both expected
    // to be built from IMG001.
    const std::string original = dir.filePath(QStringLiteral("IMG001.dcm")).toStdString(),
                      edited = dir.filePath(QStringLiteral("edited.dcm")).toStdString();
    ASSERT_TRUE(QFile::copy(Corpus() + QStringLiteral("/test_files/rtplan.dcm"), QString::fromStdString(original)));
    ASSERT_TRUE(MakeEdited(original, edited));
    auto* unedited = new CDicomFile();
    ASSERT_TRUE(unedited->ReadFile(CStringA(original.c_str()), false));
    // Only the unedited file is given its path strings, and the name and heading expected below
    // are its own, not those of edited.dcm.
    unedited->CreatePathStrings(CStringA(original.c_str()));
    auto* changed = new CDicomFile();
    ASSERT_TRUE(changed->ReadFile(CStringA(edited.c_str()), false));

    NSMacTestDriver driver;
    NSReviewModifications review;
    // Both files are handed over before the window is first asked for, so the export button is
    // expected to be enabled without any open button being pressed.
    review.setFirstFile(unedited);
    review.setSecondFile(changed);
    ASSERT_NE(review.window(), nullptr);
    EXPECT_TRUE(review.outlet<QPushButton>("buttonExportToHTML")->isEnabled());
    EXPECT_EQ(ResultOf(review.tableCompareFiles(), 0x0010, 0x0010), 0);
    EXPECT_EQ(ResultOf(review.tableCompareFiles(), 0x0020, 0x4000), 2);
    EXPECT_EQ(ResultOf(review.tableCompareFiles(), 0x0008, 0x0016), 1);

    const QString report = dir.filePath(QStringLiteral("IMG001-changes.html"));
    driver.panelAnswers.push_back(QStringList{report});
    review.onButtonExportToHTMLFile();
    // One panel in all, the save panel, since the files came through the setters.
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, "IMG001-changes");
    const QString page = Read(report);
    // The heading shows the file name without its folder, in place of the Left File and Right File
    // lines that the comparison panel writes.
    EXPECT_TRUE(page.contains(QStringLiteral("Changes of file: IMG001.dcm</font></H3>"))) << page.left(600).toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Left File")));
    review.close();
}
