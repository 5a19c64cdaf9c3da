// The database page over a study database seeded by sqlite3, on a fixed calendar day: the date buttons,
// the form's conditions, the lists and preview, and open, delete and status on the selected studies.
#include "CDicomDir.h"
#include "DatabaseImport.h"
#include "DatabasePageTestSupport.h"
#include "DatabaseSchema.h"
#include "DicomNetSettings.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSTableColumn.h"
#include "NSUserDefaults.h"
#include "NSViewDatabase.h"
#include "StudyQuery.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace
{
class Delegate : public NSViewDatabaseDelegate
{
  public:
    void setDatabaseView(NSViewDatabase* v) override { view = v; }
    void setDBHasSelectedResults(bool value) override { selected = value; }
    void openDatabaseDICOMDIR(CDicomDir* dir) override
    {
        unsigned long files = 0;
        for (unsigned long p = 0; p < dir->GetPatientCount(); ++p)
            for (unsigned long s = 0; s < dir->GetPatient(p)->GetStudyCount(); ++s)
                for (unsigned long r = 0; r < dir->GetPatient(p)->GetStudy(s)->GetSeriesCount(); ++r)
                    files += dir->GetPatient(p)->GetStudy(s)->GetSeries(r)->GetFileCount();
        opened.push_back(files);
    }
    NSViewDatabase* view = nullptr;
    bool selected = false;
    std::vector<unsigned long> opened;
};

// A database folder (also the image folder) that the page finds through its user default.
class Page : public DatabasePageTest<Delegate>
{
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakeDatabaseFolder());
        NSViewDatabase::setTodaySource([] { return CivilDate{2100, 3, 1}; });
    }
    void TearDown() override { NSViewDatabase::setTodaySource(nullptr); }

    std::string Sql(const QString& sql) const
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file(), sql});
        p.waitForFinished(30000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().trimmed().toStdString();
    }
    template <class T> T* Outlet(const char* name) { return page->outlet<T>(name); }
    void Click(const char* button) { Outlet<QPushButton>(button)->click(); }
    // The Study Instance UIDs of the rows, in order.
    std::string Rows() const
    {
        std::string uids;
        for (const NSDBStudy& study : page->tableDBStudy().results())
            uids += (uids.empty() ? "" : " ") + std::string(study.record.strStudyInstanceUID.GetString());
        return uids;
    }
    QString Cell(const char* column, NSInteger row)
    {
        NSTableColumn col(QString::fromLatin1(column));
        return page->tableDBStudy().tableView_objectValueForTableColumn_row(nullptr, &col, row).toString();
    }
    void SelectAll()
    {
        NSIndexSet all = NSIndexSet::indexSetWithIndexesInRange(0, page->tableDBStudy().results().size());
        page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(all, false);
    }
};

// Patients 1-3 and a study of a patient row that does not exist; 1 March 2100 is "today".
const char* kSearchSeed = R"SQL(
INSERT INTO PATIENT (PATIENT_PRKEY, PATIENT_ID, PATIENT_NAME, PATIENT_BIRTHDATE, PATIENT_SEX) VALUES
 (1, 'P1', 'SMITH^ANN', '19800101', 'F'), (2, 'P2', 'SMYTHE^BOB', '19700505', 'M'),
 (3, 'P3', 'JONES^CAT', '19600606', 'O');
INSERT INTO STUDY (STUDY_PRKEY, STUDY_STATUS, STUDY_INSTANCE_UID, STUDY_DATE, STUDY_TIME, MODALITIES_IN_STUDY,
 INSTITUTION_NAME, ACCESSION_NUMBER, PATIENT_PRKEY) VALUES
 (1, 0, '1.1', '21000228', '143005', 'CT', 'NORTH', 'A100', 1),
 (2, 1, '1.2', '21000301', '1430', 'MR', 'SOUTH', 'A200', 1),
 (3, 0, '1.3', '21000224', '', 'OCT', 'NORTH', 'B300', 2),
 (4, 0, '1.4', '21000222', '', 'CT\SR', 'EAST', 'A400', 3),
 (5, 0, '1.5', '21000228', '', 'CT', 'NORTH', 'A500', 99),
 (6, 0, '1.6', '21000301', '', '', 'WEST', 'C600', 3);
INSERT INTO SERIES (SERIES_PRKEY, SERIES_INSTANCE_UID, SERIES_DESCRIPTION, MODALITY, STUDY_INSTANCE_UID,
 STUDY_PRKEY, PATH_IS_LINK) VALUES
 (1, '1.1.1', 'Head', 'CT', '1.1', 1, 0), (2, '1.1.2', '', 'SR', '1.1', 1, 0),
 (3, '1.2.1', '', 'MR', '1.2', 2, 0), (4, '1.2.2', '', 'MR', '1.2', 2, 0), (5, '1.2.3', 'Late', 'MR', '1.2', 2, 0);
)SQL";
} // namespace

TEST_F(Page, DateButtonsNamesAndModalitiesListTheExpectedStudies)
{
    Sql(QString::fromLatin1(kSearchSeed));
    NSMacTestDriver driver;
    MakePage();
    struct Case
    {
        const char* button;
        const char* name;
        const char* modalities; // ticked boxes; null: filter off
        const char* expected;
    };
    const Case cases[] = {
        // 2100 is no leap year: the day before 1 March is 28 February.
        {"buttonYesterday", "", nullptr, "1.1"},
        {"buttonToday", "", nullptr, "1.2 1.6"},
        // Seven days, today included: 23 February to 1 March.
        {"buttonLast7Days", "", nullptr, "1.1 1.2 1.3 1.6"},
        // Every study whose patient row exists, in patient order.
        {"buttonSearchAll", "", nullptr, "1.1 1.2 1.3 1.4 1.6"},
        {"buttonSearchAll", "sm", nullptr, "1.1 1.2 1.3"},
        {"buttonSearchAll", "SMY", nullptr, "1.3"},
        {"buttonSearchAll", "S*M*I", nullptr, "1.1 1.2"},
        {"buttonSearchAll", "x' OR '1'='1", nullptr, ""},
        {"buttonSearchAll", "%", nullptr, ""},
        // Whole codes: "OCT" holds no "CT"; an empty modalities text passes.
        {"buttonSearchAll", "", "CT", "1.1 1.4 1.6"},
        {"buttonSearchAll", "", "", "1.6"},
        {"buttonSearchAll", "", "MR SC", "1.2 1.6"},
    };
    for (const Case& c : cases)
    {
        Outlet<QLineEdit>("editPatientName")->setText(QString::fromLatin1(c.name));
        Outlet<QCheckBox>("checkModalityFilter")->setChecked(c.modalities != nullptr);
        for (const char* box : {"checkCT", "checkMR", "checkSC"})
            Outlet<QCheckBox>(box)->setChecked(c.modalities && QString::fromLatin1(c.modalities).contains(QString::fromLatin1(box + 5)));
        Click(c.button);
        EXPECT_EQ(Rows(), c.expected) << c.button << " " << c.name;
    }
    EXPECT_TRUE(driver.alerts.empty());

    // The date pickers in their order, both ends included; the birth date only while its box is on.
    Outlet<QLineEdit>("editPatientName")->clear();
    Outlet<QCheckBox>("checkModalityFilter")->setChecked(false);
    Outlet<QDateEdit>("dateStudyFrom")->setDate(QDate(2100, 2, 24));
    Outlet<QDateEdit>("dateStudyTo")->setDate(QDate(2100, 2, 28));
    Outlet<QDateEdit>("dateBirthdate")->setDate(QDate(1970, 5, 5));
    Click("buttonSearchDates");
    EXPECT_EQ(Rows(), "1.1 1.3");
    Outlet<QCheckBox>("checkBirthdate")->setChecked(true);
    Click("buttonSearchDates");
    EXPECT_EQ(Rows(), "1.3");

    // refind repeats the last date search with the study conditions read afresh.
    Outlet<QCheckBox>("checkBirthdate")->setChecked(false);
    Click("buttonSearchAll");
    Outlet<QCheckBox>("checkUnreadStudies")->setChecked(true);
    EXPECT_EQ(Rows(), "1.1 1.2 1.3 1.4 1.6");
    page->refind();
    EXPECT_EQ(Rows(), "1.1 1.3 1.4 1.6");
    Outlet<QCheckBox>("checkUnreadStudies")->setChecked(false);
    Outlet<QLineEdit>("editInstitutionName")->setText(QStringLiteral("nor"));
    page->refind();
    EXPECT_EQ(Rows(), "1.1 1.3");
}

TEST_F(Page, TheListsShowTheSelectedStudiesAndTheirSeries)
{
    Sql(QString::fromLatin1(kSearchSeed));
    NSMacTestDriver driver;
    MakePage();
    Click("buttonSearchAll");
    EXPECT_EQ(Cell("#", 0), QStringLiteral("   1"));
    EXPECT_EQ(Cell("Study Date", 0), QStringLiteral("2100/02/28"));
    EXPECT_EQ(Cell("Study Time", 0), QStringLiteral("14:30:05"));
    EXPECT_EQ(Cell("Study Time", 1), QStringLiteral("14:30"));
    EXPECT_EQ(Cell("Birth Date", 0), QStringLiteral("1980/01/01"));
    EXPECT_EQ(Cell("Status", 0), QStringLiteral("Unread"));
    EXPECT_EQ(Cell("Status", 1), QStringLiteral("Read"));
    EXPECT_EQ(Cell("Unknown", 0), QString());

    // Row 0 is selected: its two series, numbered within the study when they have no description.
    auto* combo = Outlet<NSComboBox>("comboSeries");
    EXPECT_TRUE(delegate.selected);
    ASSERT_EQ(combo->numberOfItems(), 2);
    EXPECT_EQ(combo->itemObjectValueAtIndex(0), QStringLiteral("Head"));
    EXPECT_EQ(combo->itemObjectValueAtIndex(1), QStringLiteral("Series 2"));
    page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 1}, false);
    ASSERT_EQ(combo->numberOfItems(), 5);
    EXPECT_EQ(combo->itemObjectValueAtIndex(2), QStringLiteral("Series 1"));
    EXPECT_EQ(combo->itemObjectValueAtIndex(4), QStringLiteral("Late"));
    EXPECT_EQ(page->seriesResults().size(), 5u);
    for (const char* name : NSViewDatabase::resultButtons())
        EXPECT_TRUE(Outlet<QPushButton>(name)->isEnabled()) << name;

    // Only the MR series of the chosen studies while the filter ticks MR alone.
    Outlet<QCheckBox>("checkModalityFilter")->setChecked(true);
    Outlet<QCheckBox>("checkMR")->setChecked(true);
    page->fillSeriesList();
    EXPECT_EQ(combo->numberOfItems(), 3);

    // Studies of the selected patients: row 0's patient, SMITH^ANN, with both studies; the filter on MR
    // leaves out the study with no MR series.
    page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
    Click("buttonSelectedPatientStudies");
    EXPECT_EQ(Rows(), "1.2");

    // Nothing selected: the list stays, every result control is off, the stop picture shows.
    page->tableDBStudy().getTableView()->deselectAll();
    EXPECT_EQ(Rows(), "1.2");
    EXPECT_FALSE(delegate.selected);
    EXPECT_FALSE(combo->isEnabled());
    for (const char* name : NSViewDatabase::resultButtons())
        EXPECT_FALSE(Outlet<QPushButton>(name)->isEnabled()) << name;
    EXPECT_EQ(page->shownImage(), page->stopImage());
    EXPECT_TRUE(driver.alerts.empty());
}

TEST_F(Page, ThePreviewShowsTheChosenSeriesAndTheStopPictureForNone)
{
    auto disc = MakeSampleDisc();
    QString image;
    // The disc also holds broken files on purpose: take one whose picture dcm2pnm can make.
    for (QDirIterator it(disc->path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext() && image.isEmpty();)
    {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("DICOMDIR"))) continue;
        QProcess p;
        p.start(QStringLiteral("dcm2pnm"), {QStringLiteral("--quiet"), path, m_dir.filePath(QStringLiteral("probe.pnm"))});
        p.waitForFinished(30000);
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) image = path;
    }
    ASSERT_FALSE(image.isEmpty());
    Sql(QString::fromLatin1(kSearchSeed) +
        QStringLiteral("INSERT INTO IMAGE (SOP_INSTANCE_UID, IMAGE_NUMBER, IMAGE_PATH_NAME, SERIES_PRKEY) VALUES "
                       "('9.1', 1, '%1', 1), ('9.2', 1, '%2/missing', 2);")
            .arg(image, folder));
    NSMacTestDriver driver;
    MakePage();
    Click("buttonSearchAll");
    auto* combo = Outlet<NSComboBox>("comboSeries");
    ASSERT_EQ(combo->indexOfSelectedItem(), 0);
    ASSERT_NE(page->shownImage(), nullptr);
    EXPECT_NE(page->shownImage(), page->stopImage());
    // A missing first file, and no chosen item at all, show the stop picture.
    combo->selectItemAtIndex(1);
    page->onComboSeries();
    EXPECT_EQ(page->shownImage(), page->stopImage());
    combo->selectItemAtIndex(0);
    page->onComboSeries();
    EXPECT_NE(page->shownImage(), page->stopImage());
    combo->setCurrentIndex(-1);
    page->onComboSeries();
    EXPECT_EQ(page->shownImage(), page->stopImage());
    EXPECT_TRUE(driver.alerts.empty());

    // Open: every series of the selected study through a directory of its own; a series whose first
    // file is gone is reported and the others still open.
    page->onButtonOpen();
    ASSERT_EQ(delegate.opened.size(), 1u);
    EXPECT_EQ(delegate.opened[0], 1u);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The series could not be found!"));
}

TEST_F(Page, DeleteRemovesRowsAndOnlyTheFoldersThatAreTheDatabasesOwn)
{
    QTemporaryDir outside;
    const QString F = folder, O = outside.path();
    const auto touch = [](const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    for (const QString& path : {F + "/p1/st1/se1/a", O + "/linked/b", F + "/p3/st3/shared/c", O + "/p4/st4/se5/d"})
        touch(path);
    Sql(QStringLiteral(R"SQL(
INSERT INTO PATIENT (PATIENT_PRKEY, PATIENT_ID, PATIENT_NAME, PATIENT_PATH) VALUES
 (1, 'D1', 'DEL^ONE', '%1/p1'), (2, 'D2', 'DEL^TWO', '%1/p2'), (3, 'D3', 'DEL^THREE', '%1/p3'),
 (4, 'D4', 'DEL^FOUR', '%2/p4');
INSERT INTO STUDY (STUDY_PRKEY, STUDY_INSTANCE_UID, STUDY_DATE, STUDY_PATH, PATIENT_PRKEY) VALUES
 (1, '2.1', '21000301', '%1/p1/st1', 1), (2, '2.2', '21000301', '%1/p2/st2', 2),
 (3, '2.3', '21000301', '%1/p3/st3', 3), (4, '2.4', '21000301', '%2/p4/st4', 4);
INSERT INTO SERIES (SERIES_PRKEY, SERIES_INSTANCE_UID, MODALITY, STUDY_INSTANCE_UID, STUDY_PRKEY, SERIES_PATH,
 PATH_IS_LINK) VALUES
 (1, '2.1.1', 'CT', '2.1', 1, '%1/p1/st1/se1', 0), (2, '2.2.1', 'CT', '2.2', 2, '%2/linked', 1),
 (3, '2.3.1', 'CT', '2.3', 3, '%1/p3/st3/shared', 0), (4, '2.3.2', 'MR', '2.3', 3, '%1/p3/st3/shared', 0),
 (5, '2.4.1', 'CT', '2.4', 4, '%2/p4/st4/se5', 0);
INSERT INTO IMAGE (SOP_INSTANCE_UID, IMAGE_NUMBER, IMAGE_PATH_NAME, SERIES_PRKEY) VALUES
 ('3.1', 1, '%1/p1/st1/se1/a', 1), ('3.2', 1, '%2/linked/b', 2), ('3.3', 1, '%1/p3/st3/shared/c', 3),
 ('3.4', 1, '%1/p3/st3/shared/c', 4), ('3.5', 1, '%2/p4/st4/se5/d', 5);
)SQL")
            .arg(F, O));
    NSMacTestDriver driver;
    MakePage();
    // With the filter on CT, study 2.3 loses its CT series only.
    Outlet<QCheckBox>("checkModalityFilter")->setChecked(true);
    Outlet<QCheckBox>("checkCT")->setChecked(true);
    Click("buttonToday");
    ASSERT_EQ(Rows(), "2.1 2.2 2.3 2.4");
    SelectAll();

    // "CANCEL" deletes nothing.
    driver.alertAnswers.push_back(NSAlertSecondButtonReturn);
    Click("buttonDelete");
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM SERIES")), "5");
    Click("buttonDelete");
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("Are you sure?"));

    EXPECT_EQ(Sql(QStringLiteral("SELECT group_concat(SERIES_INSTANCE_UID) FROM SERIES")), "2.3.2");
    EXPECT_EQ(Sql(QStringLiteral("SELECT group_concat(STUDY_INSTANCE_UID) FROM STUDY")), "2.3");
    EXPECT_EQ(Sql(QStringLiteral("SELECT group_concat(PATIENT_ID) FROM PATIENT")), "D3");
    EXPECT_EQ(Sql(QStringLiteral("SELECT group_concat(SOP_INSTANCE_UID) FROM IMAGE")), "3.4");
    // A study's own folders go, series folder first and the patient's last.
    EXPECT_FALSE(QFileInfo::exists(F + "/p1"));
    // Files registered where they lie stay.
    EXPECT_TRUE(QFileInfo::exists(O + "/linked/b"));
    // A folder another row still names stays.
    EXPECT_TRUE(QFileInfo::exists(F + "/p3/st3/shared/c"));
    // A folder outside the image folder is never removed.
    EXPECT_TRUE(QFileInfo::exists(O + "/p4/st4/se5/d"));
    // The search ran again: 2.3 now holds only its MR series, which the CT filter leaves out.
    EXPECT_EQ(Sql(QStringLiteral("SELECT MODALITIES_IN_STUDY FROM STUDY")), "MR");
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(driver.alerts.size(), 2u);
}

TEST_F(Page, AStatusTheDatabaseDidNotStoreIsPutBack)
{
    Sql(QString::fromLatin1(kSearchSeed));
    NSMacTestDriver driver;
    MakePage();
    Click("buttonSearchAll");
    page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 1}, false);
    const auto choose = [&](const char* radio, const char* button)
    {
        driver.answerModal(
            [=](QWidget* window)
            {
                window->findChild<QAbstractButton*>(QString::fromLatin1(radio))->click();
                window->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
            });
    };
    // Only the first selected study changes.
    choose("radioButton2", "buttonOK");
    Click("buttonSetStudyStatus");
    EXPECT_EQ(Sql(QStringLiteral("SELECT group_concat(STUDY_STATUS) FROM STUDY ORDER BY STUDY_PRKEY")), "1,1,0,0,0,0");
    EXPECT_EQ(Cell("Status", 0), QStringLiteral("Read"));
    // Cancel writes nothing.
    choose("radioButton1", "buttonCancel");
    Click("buttonSetStudyStatus");
    EXPECT_EQ(Cell("Status", 0), QStringLiteral("Read"));

    // The row went meanwhile: nothing was stored, the table shows the old status again.
    Sql(QStringLiteral("DELETE FROM STUDY WHERE STUDY_PRKEY = 1"));
    choose("radioButton1", "buttonOK");
    Click("buttonSetStudyStatus");
    EXPECT_EQ(Cell("Status", 0), QStringLiteral("Read"));
    EXPECT_TRUE(driver.alerts.empty());

    // No database: the warning, and the old status stays shown.
    DNL_InitDBase((folder + "/gone.db").toUtf8().constData(), folder.toUtf8().constData());
    choose("radioButton1", "buttonOK");
    Click("buttonSetStudyStatus");
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Cannot connect with sql database!"));
    EXPECT_EQ(Cell("Status", 0), QStringLiteral("Read"));

    // A search without a database leaves an empty list and the result buttons off, with one warning.
    Click("buttonSearchAll");
    EXPECT_EQ(Rows(), "");
    EXPECT_FALSE(Outlet<QPushButton>("buttonOpen")->isEnabled());
    EXPECT_FALSE(delegate.selected);
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Cannot connect with sql database!"));
}

TEST_F(Page, TheSetUpFindsOrMakesTheFolderAndItsDatabase)
{
    NSMacTestDriver driver;
    // Without a stored folder: "Kelmo Data/Database" in the Documents folder, the empty database the
    // application carries copied there, both handed to the services.
    NSUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("Kelmo Database Folder"));
    QTemporaryDir bundle;
    QDir().mkpath(bundle.filePath(QStringLiteral("Contents/Resources")));
    const QString carried = bundle.filePath(QStringLiteral("Contents/Resources/KelmoDBv3.db"));
    ASSERT_TRUE(DatabaseSchema::CreateMainDatabase(carried.toUtf8().constData()));
    NSBundle::setMainBundlePath(bundle.path());
    MakePage();
    NSBundle::setMainBundlePath(QString());
    const QString made = home.path() + QStringLiteral("/Documents/Kelmo Data/Database/KelmoDBv3.db");
    QFile a(carried), b(made);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(QString::fromUtf8(DNL_GetDBFile().GetString()), made);
    EXPECT_TRUE(QString::fromUtf8(DNL_GetImageFolder().GetString()).endsWith(QStringLiteral("/Database/")));
    EXPECT_TRUE(driver.alerts.empty());

    // A stored folder that is a file: the warning, and the services keep their database.
    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(plain),
                                                         QStringLiteral("Kelmo Database Folder"));
    EXPECT_FALSE(page->setupLocalStoreFolder());
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The database folder could not be created!"));
    EXPECT_EQ(QString::fromUtf8(DNL_GetDBFile().GetString()), made);
}

TEST_F(Page, TheExportAndAttachButtonsWorkOnTheSelectedStudies)
{
    Sql(QString::fromLatin1(kSearchSeed));
    NSMacTestDriver driver;
    MakePage();
    Click("buttonSearchAll");
    SelectAll();
    ASSERT_GT(page->tableDBStudy().results().size(), 1u);
    const QString csv = m_dir.filePath(QStringLiteral("results.csv"));
    driver.panelAnswers.push_back(QStringList{csv});
    Click("buttonExport");
    EXPECT_EQ(RunPython("import csv,sys\n"
                        "r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig')))\n"
                        "print(len(r), sorted(set(len(x) for x in r)))",
                        csv),
              std::to_string(page->tableDBStudy().results().size() + 1) + " [17]");
    // The attachment asks for several studies first; a missing PDF is told and touches nothing.
    driver.alertAnswers.push_back(NSAlertFirstButtonReturn);
    driver.panelAnswers.push_back(QStringList{m_dir.filePath(QStringLiteral("missing.pdf"))});
    Click("buttonAttachPDF");
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("You have selected multiple studies"));
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("The file could not be opened"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM SERIES")), "5");
}

// Two patients whose IDs differ only in a character the database cleans ("/" became a blank) are two
// rows: the page shows, finds, exports and follows each by the ID its files have, and a row filed before
// the ID as sent was kept shows and finds its cleaned ID.
TEST_F(Page, PatientsAreShownAndFoundByTheIdTheirFilesHave)
{
    // One folder each, filed in this order: the patients' row keys follow it.
    QTemporaryDir source;
    const struct
    {
        const char *file, *id, *study;
    } files[] = {{"slash", "12/34", "1.2.826.0.1.3680043.10.963.84.1"},
                 {"blank", "12 34", "1.2.826.0.1.3680043.10.963.84.2"},
                 {"older", "56:78", "1.2.826.0.1.3680043.10.963.84.3"}};
    NSMacTestDriver driver;
    MakePage();
    DNL_SetCreateDICOMDIR(false);
    for (const auto& f : files)
    {
        const QString dir = source.filePath(QString::fromLatin1(f.file));
        QDir().mkpath(dir);
        Fixture({QStringLiteral("image"), dir + QStringLiteral("/IM1"), QStringLiteral("name=DOE^JOHN"),
                 QStringLiteral("id=") + QString::fromLatin1(f.id),
                 QStringLiteral("study=") + QString::fromLatin1(f.study),
                 QStringLiteral("series=%1.1").arg(QString::fromLatin1(f.study)),
                 QStringLiteral("sop=%1.1.1").arg(QString::fromLatin1(f.study))});
        ASSERT_TRUE(ImportFolderTreeToDatabase(dir, true));
    }
    // The third patient as a database filed before the ID as sent was kept has it.
    Sql(QStringLiteral("DELETE FROM PATIENT_ID_AS_SENT WHERE PATIENT_ID = '56:78'"));
    const QString stored = QStringLiteral(
        "SELECT group_concat(P.PATIENT_PRKEY || '|' || P.PATIENT_ID || '|' || IFNULL(N.PATIENT_ID, '-'), "
        "';') "
        "FROM PATIENT P LEFT JOIN PATIENT_ID_AS_SENT N USING (PATIENT_PRKEY) ORDER BY P.PATIENT_PRKEY");
    const std::string before = Sql(stored);
    ASSERT_EQ(Sql(QStringLiteral("SELECT COUNT(DISTINCT PATIENT_ID) || ' ' || COUNT(*) FROM PATIENT")), "2 3")
        << before;

    // What the table shows is what pydicom reads in the files, save the older row's cleaned ID.
    const std::string read = Python3Output(
        {QStringLiteral("-c"),
         QStringLiteral(
             "import pydicom,sys\nprint('|'.join(str(pydicom.dcmread(p).PatientID) for p in sys.argv[1:]))"),
         source.filePath(QStringLiteral("slash/IM1")), source.filePath(QStringLiteral("blank/IM1"))});
    Click("buttonSearchAll");
    ASSERT_EQ(
        Rows(),
        "1.2.826.0.1.3680043.10.963.84.1 1.2.826.0.1.3680043.10.963.84.2 1.2.826.0.1.3680043.10.963.84.3");
    EXPECT_EQ((Cell("Patient ID", 0) + QLatin1Char('|') + Cell("Patient ID", 1)).toStdString(), read);
    EXPECT_EQ(Cell("Patient ID", 0), QStringLiteral("12/34"));
    EXPECT_EQ(Cell("Patient ID", 2), QStringLiteral("56 78"));

    // The ID field finds the patients by the IDs shown; the older row by its cleaned ID.
    const struct
    {
        const char *id, *expected;
    } searches[] = {
        {"12/34", "1.2.826.0.1.3680043.10.963.84.1"},
        {"12 34", "1.2.826.0.1.3680043.10.963.84.2"},
        {"12", "1.2.826.0.1.3680043.10.963.84.1 1.2.826.0.1.3680043.10.963.84.2"},
        {"56 78", "1.2.826.0.1.3680043.10.963.84.3"},
        {"12/34' OR '1'='1", ""},
    };
    for (const auto& s : searches)
    {
        Outlet<QLineEdit>("editPatientID")->setText(QString::fromLatin1(s.id));
        Click("buttonSearchAll");
        EXPECT_EQ(Rows(), s.expected) << s.id;
    }

    // The studies of the selected patient are that patient's, not those of the other with the same
    // cleaned ID.
    Outlet<QLineEdit>("editPatientID")->clear();
    Click("buttonSearchAll");
    page->tableDBStudy().getTableView()->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
    Click("buttonSelectedPatientStudies");
    EXPECT_EQ(Rows(), "1.2.826.0.1.3680043.10.963.84.1");

    // Both exports carry the IDs shown.
    Click("buttonSearchAll");
    SelectAll();
    const QString csv = m_dir.filePath(QStringLiteral("results.csv")),
                  xls = m_dir.filePath(QStringLiteral("results.xls"));
    driver.panelAnswers.push_back(QStringList{csv});
    Click("buttonExport");
    driver.panelAnswers.push_back(QStringList{xls});
    page->exportToXLSFile();
    EXPECT_EQ(
        Python3Output({QStringLiteral("-c"),
                       QStringLiteral("import csv,sys\n"
                                      "c=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig')))\n"
                                      "t=[l.split('\\t') for l in open(sys.argv[2],encoding='utf-8',"
                                      "newline='').read().split('\\r\\n') if l]\n"
                                      "print('|'.join(r[2] for r in c[1:]), '|'.join(r[2] for r in t[1:]))"),
                       csv, xls}),
        "12/34|12 34|56 78 12/34|12 34|56 78");
    EXPECT_TRUE(driver.alerts.empty());
    // Looking changed nothing stored.
    EXPECT_EQ(Sql(stored), before);
}
