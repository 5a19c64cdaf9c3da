// The two search windows driven offscreen: enabling, the scan behind its wait window, and the four
// commands on the selected rows (file manager, copy with DICOMDIR, preview, open).
#include "MacTestSupport.h"
#include "SearchTestSupport.h"
#include "NSMacTestDriver.h"
#include "NSPreviewSeries.h"
#include "NSSearchForFiles.h"
#include "NSSearchForTags.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "NSWaitCancel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A name that finds no control gives false, just as a disabled control does, so it takes an
// expectation of true to prove that the control exists.
bool Enabled(const SearchWindow& w, const char* name)
{
    const auto* control = w.outlet<QWidget>(name);
    return control && control->isEnabled();
}

// ASSERT_NE returns from this helper alone, which is why the helper returns void; after a failure
// the calling test still goes on.
void Type(const SearchWindow& w, const char* field, const char* text)
{
    auto* f = w.outlet<NSTextField>(field);
    ASSERT_NE(f, nullptr) << field;
    f->typeStringValue(QString::fromUtf8(text));
}

// QPushButton::click() runs the connected handlers before it returns and does nothing on a
// disabled button. Answers and hooks that a command needs must therefore be in place before this
// call.
void Click(const SearchWindow& w, const char* button)
{
    auto* b = w.outlet<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

const char* const kCommands[] = {"buttonShowInFinder", "buttonCopyToFolder", "buttonPreviewFile",
                                 "buttonOpenFile"};

// A window whose folder was chosen through the panel.
template <class Window> void ChooseFolder(Window& w, NSMacTestDriver& driver, const QString& folder)
{
    ASSERT_NE(w.window(), nullptr);
    EXPECT_FALSE(Enabled(w, "buttonSearch"));
    // The panel opens and closes within the click below, so its answer has to be queued first.
    driver.panelAnswers.push_back(QStringList{folder});
    Click(w, "buttonBrowse");
    EXPECT_EQ(w.template outlet<NSTextField>("textFieldFolder")->stringValue(), folder);
    EXPECT_TRUE(Enabled(w, "buttonSearch"));
}

// Folders are dropped from the names, so sub/deep.dcm appears as deep.dcm.
QStringList FileNames(const SearchWindow& w)
{
    QStringList names;
    for (const auto& r : *w.results())
        names << QFileInfo(r->pathFile).fileName();
    // Sorting keeps the expectations independent of the order in which the scan met the files.
    names.sort();
    return names;
}

// The final false replaces the earlier selection instead of adding to it.
void SelectAll(SearchWindow& w)
{
    w.tableView()->selectRowIndexes_byExtendingSelection(
        NSIndexSet::indexSetWithIndexesInRange(0, NSUInteger(w.results()->size())), false);
}
} // namespace

class SearchWindows : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The values are chosen so that each filter splits the set. Three descriptions start with
        // "chest" in differing case and Head does not; three dates fall in 2023 and one in 2022;
        // 12345 and 1299 start with 12 while 0123 merely contains it. deep.dcm lies one level
        // down, so it shows whether subfolders were scanned.
        WriteSearchFiles(dir.path(), {"chest.dcm|StudyDescription=CHEST|StudyDate=20230105|PatientID=12345",
                                "ct.dcm|StudyDescription=Chest CT|StudyDate=20231231|PatientID=1299",
                                "head.dcm|StudyDescription=Head|StudyDate=20220101|PatientID=0123",
                                "sub/deep.dcm|StudyDescription=Chest|StudyDate=20230606"});
    }
    // Members are built in this order and destroyed in reverse, so the home scope spans the life
    // of the driver and the folder. A window local to a test body is gone before any of them.
    MacHomeScope home;
    HelpBookScope help;
    NSMacTestDriver driver;
    QTemporaryDir dir;
};

TEST_F(SearchWindows, TagSearchEnablingAndResultsThatFollowTheSelection)
{
    NSSearchForTags w;
    ChooseFolder(w, driver, dir.path());
    for (const char* name : {"textFieldValue", "buttonValue", "buttonClear"})
        EXPECT_FALSE(Enabled(w, name)) << name;
    for (const char* name : kCommands)
        EXPECT_FALSE(Enabled(w, name)) << name;

    // Group 8 and element 1030 together name Study Description (0008,1030). The group alone is not
    // enough to open the value field.
    Type(w, "textFieldGroup", "8");
    EXPECT_FALSE(Enabled(w, "textFieldValue"));
    Type(w, "textFieldElement", "1030");
    EXPECT_TRUE(Enabled(w, "textFieldValue"));
    EXPECT_TRUE(Enabled(w, "buttonValue"));
    Type(w, "textFieldValue", "ch*");
    EXPECT_FALSE(Enabled(w, "buttonClear")); // only a value made in the editor can be cleared

    // deep.dcm matches "ch*" too, so leaving out the subfolder is what keeps it from the result.
    // CHEST and Chest CT both match, which shows that the comparison ignores case.
    w.outlet<QCheckBox>("checkIncludeSubdirectories")->setChecked(false);
    Click(w, "buttonSearch");
    EXPECT_EQ(FileNames(w), (QStringList{"chest.dcm", "ct.dcm"}));
    // The value column shows the description as stored.
    NSTableView* table = w.tableView();
    ASSERT_EQ(table->numberOfRows(), 2);
    QStringList values;
    for (NSInteger row = 0; row < 2; ++row)
        values << w.table()
                      .tableView_objectValueForTableColumn_row(
                          table, table->tableColumnWithIdentifier(QStringLiteral("Value")), row)
                      .toString();
    values.sort();
    EXPECT_EQ(values, (QStringList{"CHEST", "Chest CT"}));
    // With no row selected the field shows the path of the last result; once a row is selected it
    // shows that row's path.
    EXPECT_EQ(w.outlet<NSTextField>("textFieldResult")->stringValue(), w.results()->back()->pathFile);

    // The commands follow the selection, here as in the file search.
    for (const char* name : kCommands)
        EXPECT_FALSE(Enabled(w, name)) << name;
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
    for (const char* name : kCommands)
        EXPECT_TRUE(Enabled(w, name)) << name;
    EXPECT_EQ(w.outlet<NSTextField>("textFieldResult")->stringValue(), (*w.results())[1]->pathFile);
    table->deselectAll();
    for (const char* name : kCommands)
        EXPECT_FALSE(Enabled(w, name)) << name;

    // A new element empties the value.
    Type(w, "textFieldElement", "");
    EXPECT_FALSE(Enabled(w, "textFieldValue"));
    EXPECT_TRUE(w.outlet<NSTextField>("textFieldValue")->stringValue().isEmpty());

    Click(w, "buttonHelp");
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toString().contains(QStringLiteral("file_search_for_tags")));
}

TEST_F(SearchWindows, FileSearchShowsOpensAndScansBehindACancellableWait)
{
    NSSearchForFiles w;
    ChooseFolder(w, driver, dir.path());
    // The typed dates carry dashes while the files store 20230105 and the like. ct.dcm is dated
    // 20231231, exactly the upper limit, so its presence shows that the limit is inclusive.
    Type(w, "textFieldStudyDate", "2023-01-01");
    Type(w, "textFieldStudyDateTo", "2023-12-31");
    int waitWindows = 0;
    driver.onSession = [&](QWidget* window) {
        // The cast gives null for a window of another kind, which adds 0; a wait window adds 1.
        waitWindows += dynamic_cast<NSWaitCancel*>(NSWindowController::controllerOfWindow(window)) != nullptr;
    };
    Click(w, "buttonSearch");
    EXPECT_EQ(FileNames(w), (QStringList{"chest.dcm", "ct.dcm", "deep.dcm"}));
    EXPECT_EQ(waitWindows, 1);
    EXPECT_TRUE(w.outlet<NSTextField>("textFieldResult")->stringValue().isEmpty());

    // Show in the file manager: each folder once.
    SelectAll(w);
    Click(w, "buttonShowInFinder");
    QStringList shown;
    for (const QUrl& url : driver.openedURLs)
        shown << url.toLocalFile();
    // The three selected files lie in two folders, so two URLs are expected, compared in sorted
    // order.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{dir.path(), dir.filePath(QStringLiteral("sub"))}));

    // Open Files hands the selected paths, in row order, to the viewer.
    QStringList opened;
    w.setFileOpener([&](const QStringList& paths) { opened = paths; });
    // Rows 0 and 2 leave a gap, so an opener given a continuous range or just the first row would
    // fail here.
    w.tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 2}, false);
    Click(w, "buttonOpenFile");
    EXPECT_EQ(opened, (QStringList{(*w.results())[0]->pathFile, (*w.results())[2]->pathFile}));

    // Cancel pressed as the wait window comes up: the walk stops with nothing found.
    driver.onSession = [](QWidget* window)
    {
        if (auto* wait = dynamic_cast<NSWaitCancel*>(NSWindowController::controllerOfWindow(window)))
            wait->onButtonCancel();
    };
    // With both dates empty no filter is left and the four files would match, so the empty result
    // can come from the cancel alone. It also shows that the three earlier results were dropped.
    Type(w, "textFieldStudyDate", "");
    Type(w, "textFieldStudyDateTo", "");
    Click(w, "buttonSearch");
    EXPECT_TRUE(w.results()->empty());
    EXPECT_EQ(w.tableView()->numberOfRows(), 0);
}

TEST_F(SearchWindows, CopyToFolderWritesADICOMDIRAndReportsSameFolder)
{
    NSSearchForFiles w;
    ChooseFolder(w, driver, dir.path());
    w.outlet<QCheckBox>("checkIncludeSubdirectories")->setChecked(false);
    Type(w, "textFieldPatientID", "12*");
    Click(w, "buttonSearch");
    ASSERT_EQ(FileNames(w), (QStringList{"chest.dcm", "ct.dcm"}));
    SelectAll(w);

    QTemporaryDir out;
    driver.panelAnswers.push_back(QStringList{out.path()});
    Click(w, "buttonCopyToFolder");
    // back() on an empty list is undefined, hence the assertion before it.
    ASSERT_FALSE(driver.panels.empty());
    EXPECT_EQ(driver.panels.back().title, QStringLiteral("Select Destination Folder"));
    EXPECT_TRUE(driver.panels.back().canCreateDirectories);
    EXPECT_TRUE(driver.alerts.empty());
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("chest.dcm"))));
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {out.filePath(QStringLiteral("DICOMDIR"))});
    dump.waitForFinished(60000);
    EXPECT_EQ(dump.exitCode(), 0);
    // A DICOMDIR holds one IMAGE record for each file it refers to, so two copies give a count of
    // 2.
    EXPECT_EQ(QString::fromUtf8(dump.readAllStandardOutput()).count(QStringLiteral("CS [IMAGE]")), 2);

    // Again into the same folder: the overwrite question for each file; No To All skips both.
    driver.panelAnswers.push_back(QStringList{out.path()});
    driver.alertAnswers.push_back(1003);
    Click(w, "buttonCopyToFolder");
    // Both files exist already, yet one alert is recorded: the answer for chest.dcm also settled
    // ct.dcm.
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].informativeText, QStringLiteral("The file chest.dcm already exists!"));

    // Into the files' own folder: nothing is copied and no DICOMDIR written.
    driver.alerts.clear();
    driver.panelAnswers.push_back(QStringList{dir.path()});
    Click(w, "buttonCopyToFolder");
    ASSERT_EQ(driver.alerts.size(), 1u);
    // Joining the two texts keeps the check independent of which of them carries the sentence.
    EXPECT_EQ(driver.alerts[0].messageText + driver.alerts[0].informativeText,
              QStringLiteral("Files with the same source and destination were not copied!"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("DICOMDIR"))));
}

TEST_F(SearchWindows, PreviewShowsTheFirstSelectedFileOrWarns)
{
    NSSearchForFiles w;
    ChooseFolder(w, driver, dir.path());
    Click(w, "buttonSearch");
    // Four results include sub/deep.dcm, so this window scans subfolders unless told otherwise.
    ASSERT_EQ(w.results()->size(), 4u);
    w.tableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{1, 2}, false);
    NSPreviewSeries* shown = nullptr;
    // The preview runs modally inside the click, so the handler that closes it must be set
    // beforehand.
    driver.answerModal(
        [&](QWidget* window)
        {
            shown = dynamic_cast<NSPreviewSeries*>(NSWindowController::controllerOfWindow(window));
            if (shown) shown->buttonOK();
        });
    Click(w, "buttonPreviewFile");
    // The pointer is compared with null and not followed, since the controller may be gone once
    // the click has returned.
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(driver.unansweredModals, 0);

    // Row 1 is the first selected row. Row 2 is still readable, so the warning shows that the
    // preview does not move on to the next file.
    QFile::remove((*w.results())[1]->pathFile);
    Click(w, "buttonPreviewFile");
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText + driver.alerts.back().informativeText,
              QStringLiteral("The file could not be read!"));
}
