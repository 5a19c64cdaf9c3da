// Stored series out of the database page and the series-of-study window: zip files read back with
// Python's zipfile (patient folders named safely, series folders numbered per patient), copies into a
// folder with what could not be copied reported, and the series window's list, selection and preview.
#include "DatabaseImport.h"
#include "DatabasePageTestSupport.h"
#include "DatabaseSchema.h"
#include "DicomNetSettings.h"
#include "NSFileManager.h"
#include "NSMacTestDriver.h"
#include "NSTableView.h"
#include "NSUserDefaults.h"
#include "NSViewDBSeries.h"
#include "NSViewDatabase.h"
#include "ViewerTestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <csignal>
#include <set>
#include <sys/resource.h>

namespace
{
// Stands in for the application: it keeps the last selection flags and the folders handed over for
// removal, and ignores the other calls. The removed list is also how a test learns where the
// staging folder was made.
class Delegate : public NSViewDatabaseDelegate
{
  public:
    void setDatabaseView(NSViewDatabase*) override {}
    void setDBHasSelectedResults(bool value) override { selected = value; }
    void setDBHasResults(bool value) override { results = value; }
    void openDatabaseDICOMDIR(CDicomDir*) override {}
    void addPathToRemove(const NSString& path) override { removed.push_back(path); }
    bool selected = false, results = false;
    std::vector<NSString> removed;
};

// One image file to generate: patient name, patient ID, Study UID and Series UID. Entries with
// equal UIDs become files of the same series.
struct Image
{
    const char *name, *id, *study, *series;
};

class Output : public DatabasePageTest<Delegate>
{
  protected:
    void SetUp() override
    {
        // An ASSERT inside the helper would leave only the helper; this wrapper stops SetUp too,
        // so that no page is made without its database folder.
        ASSERT_NO_FATAL_FAILURE(MakeDatabaseFolder());
        MakePage();
        // Off for every test of this fixture. The zip archive is nevertheless expected to carry a
        // DICOMDIR at its root.
        DNL_SetCreateDICOMDIR(false);
        // The application makes its data folder at launch; the staging folders go below it.
        QDir().mkpath(NSFileManager::pathForDirectory(NSDocumentDirectory) + QStringLiteral("/Kelmo Data"));
    }
    // One image per entry, filed into the database with copying, then every study listed and selected.
    void Seed(std::initializer_list<Image> images)
    {
        const QString source = m_dir.filePath(QStringLiteral("source"));
        QDir().mkpath(source);
        int n = 0;
        // The running number keeps the source files apart (1.dcm, 2.dcm and so on), so two entries
        // with the same UIDs do not overwrite each other.
        for (const Image& i : images)
            Fixture({QStringLiteral("image"), source + QStringLiteral("/%1.dcm").arg(++n),
                     QStringLiteral("name=%1").arg(QString::fromUtf8(i.name)), QStringLiteral("id=%1").arg(QString::fromLatin1(i.id)),
                     QStringLiteral("study=%1").arg(QString::fromLatin1(i.study)),
                     QStringLiteral("series=%1").arg(QString::fromLatin1(i.series))});
        ASSERT_TRUE(ImportFolderTreeToDatabase(source + QLatin1Char('/'), true));
        // The search has to come before the selection, because the number of results it lists sets
        // the range of rows selected next.
        page->outlet<QPushButton>("buttonSearchAll")->click();
        page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(
            NSIndexSet::indexSetWithIndexesInRange(0, page->tableDBStudy().results().size()), false);
    }
    std::vector<std::string> ZipNames(const QString& archive)
    {
        const std::string out = RunPython("import json,sys,zipfile\n"
                                          "print(json.dumps(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))",
                                          archive);
        std::vector<std::string> names;
        for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(out)).array())
            names.push_back(v.toString().toStdString());
        return names;
    }
};

// One patient with two studies of one and two series (the last with two files), and a patient named "..".
const std::initializer_list<Image> kTwoStudiesAndDots = {{"DOE^JANE", "P1", "1.2.1", "1.2.1.1"},
                                                         {"DOE^JANE", "P1", "1.2.2", "1.2.2.1"},
                                                         {"DOE^JANE", "P1", "1.2.2", "1.2.2.2"},
                                                         {"DOE^JANE", "P1", "1.2.2", "1.2.2.2"},
                                                         {"..", "P2", "1.2.3", "1.2.3.1"}};

// The folders of the names (their part before the last "/"), each once, and the number of files.
std::pair<std::set<std::string>, size_t> Folders(const std::vector<std::string>& names)
{
    std::set<std::string> folders;
    size_t files = 0;
    for (const std::string& name : names)
    {
        const size_t slash = name.rfind('/');
        // A name without a slash, such as the DICOMDIR at the root, belongs to no folder and is
        // not counted as a file either.
        if (slash == std::string::npos) continue;
        // The set keeps a folder once however many files it has: the five seeded images give four
        // folders and a count of five.
        folders.insert(name.substr(0, slash));
        ++files;
    }
    return {folders, files};
}

const std::set<std::string> kFolders = {"DOE JANE/Series0001", "DOE JANE/Series0002", "DOE JANE/Series0003",
                                        "No patient name/Series0001"};
} // namespace

TEST_F(Output, ZipHoldsOnePatientFolderPerPatientAndNothingOutsideIt)
{
    Seed(kTwoStudiesAndDots);
    // Five images but four series, since two of the files share series 1.2.2.2.
    ASSERT_EQ(page->gatherSelectedSeries().size(), 4u);
    NSMacTestDriver driver;
    const QString archive = m_dir.filePath(QStringLiteral("out.zip"));
    // The answer is queued first because the save panel opens and is answered within the click
    // below.
    driver.panelAnswers.push_back(QStringList{archive});
    page->outlet<QPushButton>("buttonCreateZip")->click();
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].nameField, QStringLiteral("Compressed.zip"));
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("zip")});
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("The zip file was created successfully"));
    // The stored name's "^" is no folder separator; ".." would name the staging folder's parent.
    const std::vector<std::string> names = ZipNames(archive);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "DICOMDIR");
    EXPECT_EQ(Folders(names), std::make_pair(kFolders, size_t(5)));
    // Files in the archive carry generated names beginning with File000, not the names they have
    // in the database's folders.
    for (const std::string& name : names)
        EXPECT_TRUE(name == "DICOMDIR" || name.find("/File000") != std::string::npos) << name;
    // The staging folder stays until the application quits; its DICOMDIR lists every file.
    ASSERT_EQ(delegate.removed.size(), 1u);
    EXPECT_TRUE(QFileInfo(delegate.removed[0]).fileName().startsWith(QStringLiteral("Zip")));
    const QJsonArray counts = QJsonDocument::fromJson(QByteArray::fromStdString(
        Fixture({QStringLiteral("counts"), delegate.removed[0] + QStringLiteral("/DICOMDIR")}))).array();
    // Four entries match the four series, not the five files.
    EXPECT_EQ(counts.size(), 4);
    // Used as a folder name, ".." would have put its Series0001 beside the staging folder instead
    // of inside it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(delegate.removed[0]).absolutePath() + QStringLiteral("/Series0001")));

    // Cancelling the save panel leaves no staging folder behind.
    const QStringList before = QDir(QFileInfo(delegate.removed[0]).absolutePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The one queued answer was used up by the first click, so this panel is cancelled.
    page->outlet<QPushButton>("buttonCreateZip")->click();
    EXPECT_EQ(QDir(QFileInfo(delegate.removed[0]).absolutePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    // A cancelled run must not hand over another path for removal either.
    EXPECT_EQ(delegate.removed.size(), 1u);
}

TEST_F(Output, CopiesTakeTheNextFreeSeriesFolderAndReportFilesNotCopied)
{
    Seed(kTwoStudiesAndDots);
    NSMacTestDriver driver;
    const QString target = m_dir.filePath(QStringLiteral("target"));
    // The first number is taken for this patient only, so her three series move on to 0002 to 0004
    // while the other patient still starts at 0001.
    QDir().mkpath(target + QStringLiteral("/DOE JANE/Series0001"));
    driver.panelAnswers.push_back(QStringList{target});
    page->outlet<QPushButton>("buttonCopyToFolder")->click();
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select Destination Folder"));
    EXPECT_TRUE(driver.panels[0].canCreateDirectories);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The series was copied successfully!"));
    // Each copy keeps the stored file names of its series folder; Series0001 was taken already.
    std::vector<std::string> copied;
    for (const QString& name : FilesBelow(target)) copied.push_back(name.toStdString());
    const std::set<std::string> expected = {"DOE JANE/Series0002", "DOE JANE/Series0003", "DOE JANE/Series0004",
                                            "No patient name/Series0001"};
    EXPECT_EQ(Folders(copied), std::make_pair(expected, size_t(5)));

    // Files that cannot be written (a file size limit) are counted instead of a success message.
    const QString second = m_dir.filePath(QStringLiteral("second"));
    QDir().mkpath(second);
    driver.panelAnswers.push_back(QStringList{second});
    {
        // The braces lift the limit as soon as the copy returns; left in place, it would also hit
        // the files written later in this test.
        FileSizeLimit limit(16);
        page->onButtonCopyToFolder();
    }
    ASSERT_EQ(driver.alerts.size(), 2u);
    // All five files are counted, so one that fails does not end the copy; the rest are still
    // tried.
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("5 of 5 files could not be copied!"));
    EXPECT_EQ(driver.alerts[1].style, NSAlertStyleWarning);

    // A patient folder that cannot be made stops the copy with the Part's warning.
    const QString third = m_dir.filePath(QStringLiteral("third"));
    QDir().mkpath(third);
    // A plain file that already has the patient folder's name makes creating that folder fail.
    // Unlike a single file that fails, this ends the copy with a warning that names the patient.
    QFile blocker(third + QStringLiteral("/DOE JANE"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    driver.panelAnswers.push_back(QStringList{third});
    page->onButtonCopyToFolder();
    // The driver keeps the alerts of the whole test in order, so each copy is checked at the next
    // index.
    ASSERT_EQ(driver.alerts.size(), 3u);
    EXPECT_EQ(driver.alerts[2].messageText, QStringLiteral("The folder for patient DOE JANE could not be created"));
}

TEST_F(Output, SeriesWindowListsEverySeriesOfTheStudiesAndFollowsTheSelection)
{
    Seed(kTwoStudiesAndDots);
    NSMacTestDriver driver;
    NSViewDBSeries window(page.get());
    // The studies are assigned before window() is called, since the list of four series checked
    // below comes from them.
    window.vcResultsStudy = page->tableDBStudy().results();
    ASSERT_NE(window.window(), nullptr);
    EXPECT_EQ(window.closeCode, 1);
    ASSERT_EQ(window.vcResultsSeries.size(), 4u);
    NSTableView* table = window.getTableDBSeries().getTableView();
    ASSERT_NE(table, nullptr);
    // The window opens with its first row already selected, which is why a preview is shown and
    // the controls are enabled without a click.
    EXPECT_EQ(table->selectedRowIndexes().count(), 1u);
    EXPECT_EQ(table->selectedRowIndexes().firstIndex(), 0u);
    EXPECT_NE(window.shownImage(), window.stopImage());
    EXPECT_TRUE(delegate.selected && delegate.results);
    // The names come from the window's own list, so a control added there is checked both here and
    // after the selection is cleared.
    for (const char* name : NSViewDBSeries::selectionControls())
        EXPECT_TRUE(window.outlet<QWidget>(name)->isEnabled()) << name;

    // The copy counts the series it copied.
    const QString target = m_dir.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    // Rows count from zero, so these are the second and third series; false replaces the row
    // selected at opening.
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{1, 2}, false);
    driver.panelAnswers.push_back(QStringList{target});
    window.outlet<QPushButton>("buttonCopyToFolder")->click();
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Series were copied successfully!"));

    // Clearing the selection must reset everything that follows it: the preview goes back to the
    // stop image, the controls are disabled, and both delegate flags turn false although the table
    // still lists its series.
    table->deselectAll();
    EXPECT_EQ(window.shownImage(), window.stopImage());
    EXPECT_FALSE(delegate.selected || delegate.results);
    for (const char* name : NSViewDBSeries::selectionControls())
        EXPECT_FALSE(window.outlet<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(window.selectedSeries().empty());
}

TEST_F(Output, SeriesWindowRunsFromThePageAndDeletesTheChosenSeries)
{
    Seed(kTwoStudiesAndDots);
    NSMacTestDriver driver;
    // -1 cannot be a row count, so a handler that never ran shows up in the checks at the end.
    long rows = -1, afterDelete = -1;
    // The handler is registered beforehand because the page's call below does not return until the
    // modal window has closed; every step inside the window has to happen here.
    driver.answerModal(
        [&](QWidget* window)
        {
            auto* table = window->findChild<NSTableView*>(QStringLiteral("tableDBSeries"));
            rows = long(table->numberOfRows());
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
            window->findChild<QPushButton*>(QStringLiteral("buttonDelete"))->click();
            // The click returns only after the confirmation has been answered and the series
            // deleted, so the table can be counted at once.
            afterDelete = long(table->numberOfRows());
            // Ends the modal run; without it the page's call would not come back.
            window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    page->onButtonViewAllSeriesOfStufy();
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(rows, 4);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Are you sure?"));
    EXPECT_EQ(afterDelete, 3);
}
