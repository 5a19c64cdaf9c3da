// The tag picker over pydicom's corpus files: the element picked under a subset is the one its row
// shows (checked against dcmdump's order), OK without a row keeps the panel open, Cancel answers 0,
// a sequence row gives the sequence, and help and export reach their page and file.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "HeaderDump.h"
#include "NSBundle.h"
#include "NSMacTestDriver.h"
#include "NSSegmentedControl.h"
#include "NSSelectTagFromHeader.h"
#include "NSTableView.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace
{
// Members are destroyed in reverse order: first the driver, then the panel, then the file. The
// panel is given a pointer to the file, so the file must stay declared before it.
struct Picker
{
    explicit Picker(const char* name)
    {
        // An ASSERT cannot be used in a constructor because it returns from the function, so a
        // failed read is only recorded here.
        EXPECT_TRUE(file.ReadFile(
            CStringA((Corpus() + QStringLiteral("/") + QString::fromLatin1(name)).toUtf8().constData()),
            false));
        panel.setDicomFile(&file);
    }
    void Click(const char* button) { NSMacTestDriver::click(panel.outlet<QPushButton>(button)); }
    CDicomFile file;
    NSSelectTagFromHeader panel;
    NSMacTestDriver driver;
};
} // namespace

// The expected rows come from dcmdump's top-level elements, cut down by InSubset with the same
// number, 1, as the segment clicked. Without the tool there is nothing to compare with and the
// test is skipped.
TEST(SelectTagFromHeaderTest, PatientFilterPicksTheSecondPatientElement)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dcmdump")).isEmpty()) GTEST_SKIP() << "no dcmdump";
    const char* name = "test_files/CT_small.dcm";
    std::vector<DumpLine> patient;
    for (const DumpLine& d : DcmdumpTopLevel(Corpus() + QStringLiteral("/") + QString::fromLatin1(name)))
        if (InSubset(1, d)) patient.push_back(d);
    // The test picks row 1, so the subset needs two elements before patient[1] may be read.
    ASSERT_GE(patient.size(), 2u);

    Picker p(name);
    bool stayedOpen = false;
    p.driver.answerModal(
        [&](QWidget* window)
        {
            NSMacTestDriver::click(p.panel.tabContent()->buttonForSegment(1));
            NSTableView* table = p.panel.tableView();
            EXPECT_EQ(size_t(table->numberOfRows()), patient.size());
            // OK without a row does nothing.
            table->deselectAll();
            p.Click("buttonOK");
            // Noted inside the handler, since the window is closed by the time runModal returns.
            stayedOpen = window->isVisible();
            // A click in the middle of a real cell goes through the table's own hit testing. Row 1
            // must be looked up in the filtered list; in the full list the same number would be
            // another element.
            NSMacTestDriver::click(table->viewport(), table->frameOfCellAtColumn_row(2, 1).center());
            p.Click("buttonOK");
        });
    EXPECT_EQ(p.panel.runModal(), 1);
    EXPECT_TRUE(stayedOpen);
    CDicomTag* tag = p.panel.getSelectedTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetGroup(), patient[1].group);
    EXPECT_EQ(tag->GetElement(), patient[1].element);
    // Comparing pointers shows that the panel hands out the file's own element, not a copy, so the
    // result is valid only as long as the file is.
    EXPECT_EQ(tag, p.file.GetTag((unsigned short)patient[1].group, (unsigned short)patient[1].element));
}

// Row 3 is selected before each way of leaving, so a null answer comes from cancelling and not
// from an empty selection.
TEST(SelectTagFromHeaderTest, CancelAfterASelectionAnswersNothingAndASequenceRowGivesTheSequence)
{
    {
        Picker p("test_files/CT_small.dcm");
        p.driver.answerModal(
            [&](QWidget*)
            {
                p.panel.tableView()->selectRowIndexes_byExtendingSelection({3}, false);
                p.Click("buttonCancel");
            });
        EXPECT_EQ(p.panel.runModal(), 0);
        EXPECT_EQ(p.panel.getSelectedTag(), nullptr);
    }
    {
        // The close box is Cancel too.
        Picker p("test_files/CT_small.dcm");
        p.driver.answerModal(
            [&](QWidget* window)
            {
                p.panel.tableView()->selectRowIndexes_byExtendingSelection({3}, false);
                window->close();
            });
        EXPECT_EQ(p.panel.runModal(), 0);
        EXPECT_EQ(p.panel.getSelectedTag(), nullptr);
    }
    Picker p("test_files/rtplan.dcm");
    p.driver.answerModal(
        [&](QWidget*)
        {
            NSTableView* table = p.panel.tableView();
            // The empty and private switches narrow the list, the sequence stays.
            NSMacTestDriver::click(p.panel.outlet<QCheckBox>("hideZeroLengthFields"));
            NSMacTestDriver::click(p.panel.outlet<QCheckBox>("hidePrivateFields"));
            for (NSInteger r = 0; r < table->numberOfRows(); ++r)
            {
                // Column 4 is the length, so no row may show 0 once empty elements are hidden.
                EXPECT_NE(table->textAtColumn_row(4, r), QStringLiteral("0"));
                // Private elements have an odd group number, and its last hex digit is enough to
                // tell: 300A ends in A, which is 10 and even, while 0009 would give 1.
                EXPECT_EQ(table->textAtColumn_row(0, r).right(1).toUInt(nullptr, 16) % 2, 0u);
            }
            // Takes the first sequence row wherever the filters have left it, so the test does not
            // depend on a fixed row number.
            for (NSInteger r = 0; r < table->numberOfRows(); ++r)
                if (table->textAtColumn_row(3, r) == QStringLiteral("SQ"))
                {
                    table->selectRowIndexes_byExtendingSelection({NSUInteger(r)}, false);
                    break;
                }
            p.Click("buttonOK");
        });
    EXPECT_EQ(p.panel.runModal(), 1);
    ASSERT_NE(p.panel.getSelectedTag(), nullptr);
    EXPECT_EQ(p.panel.getSelectedTag()->GetVR(), CStringA("SQ"));
    // No parent means that the sequence was taken from the top level of the data set.
    EXPECT_EQ(p.panel.getSelectedTag()->GetParentTag(), nullptr);
}

// Uses a small bundle in a temporary folder whose Info.json names the help book; that name becomes
// the folder in the help page's path.
TEST(SelectTagFromHeaderTest, HelpOpensItsAnchorAndExportWritesTheListing)
{
    QTemporaryDir bundle;
    QDir().mkpath(bundle.filePath(QStringLiteral("Contents")));
    ASSERT_TRUE(WriteFileBytes(bundle.filePath(QStringLiteral("Contents/Info.json")),
                               R"({"CFBundleHelpBookName": "Help"})"));
    // The main bundle path is shared by the whole process, so it is set back after the run, before
    // the temporary folder goes away.
    NSBundle::setMainBundlePath(bundle.path());
    Picker p("test_files/CT_small.dcm");
    const QString out = bundle.filePath(QStringLiteral("header.txt"));
    // The answer for the save panel is queued before the run, because the export button asks for
    // it in the middle of the handler.
    p.driver.panelAnswers.push_back(QStringList{out});
    p.driver.answerModal(
        [&](QWidget*)
        {
            p.Click("buttonHelp");
            p.Click("buttonExport");
            p.Click("buttonCancel");
        });
    EXPECT_EQ(p.panel.runModal(), 0);
    NSBundle::setMainBundlePath(QString());
    ASSERT_EQ(p.driver.helpPages.size(), 1u);
    EXPECT_TRUE(p.driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/Help/view_file_header.html")))
        << p.driver.helpPages[0].toString().toStdString();
    ASSERT_EQ(p.driver.panels.size(), 1u);
    EXPECT_EQ(p.driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("txt")});
    QFile text(out);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The listing starts with the UTF-8 byte order mark, followed directly by the first element of
    // the file meta group.
    EXPECT_TRUE(text.readAll().startsWith("\xEF\xBB\xBF(0002,0000)"));
}
