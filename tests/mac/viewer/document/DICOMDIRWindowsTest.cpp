// The DICOMDIR windows over a small disc made by pydicom: the study and series dialogs ask the shell
// to open what is chosen and stay open, the contents panel opens the series row clicked; the series
// dialog previews protected files with the DICOMDIR's password and copies a whole study (checked with
// cmp, pydicom's FileSet and dciodvfy), and a copy that fails leaves the old target as it was.
#include "CDicomDir.h"
#include "DICOMDIRWindows.h"
#include "DICOMDocument.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSMacTestDriver.h"
#include "NSOutlineView.h"
#include "NSTableView.h"
#include "NSUtilities.h"
#include "PasswordContainer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace
{
// Records what the windows ask the shell to open.
struct Opener : NSObject, DICOMDocumentDelegate
{
    // The object registers itself as the application's delegate for exactly its own lifetime. The
    // tests declare it before the dialog or panel, so it outlives them and takes their open
    // requests until they are gone.
    Opener() { NSApp->setDelegate(this); }
    ~Opener() override { NSApp->setDelegate(nullptr); }
    void updateFrameSlider() override {}
    int getSelectedTab() override { return 0; }
    void redrawPane() override {}
    void openStudyFromDICOMDIR_ofPatient_andStudy(CDicomDir* dir, unsigned long p, unsigned long s) override
    {
        // Each request becomes one line of text, so a test can check the kind of call, its indices
        // and the order of calls with plain string comparisons, such as "study 1 0" for patient 1,
        // study 0.
        calls.push_back(QStringLiteral("study %1 %2").arg(p).arg(s));
        // The directory is compared by address. A test sets expectedDir before anything is opened,
        // since the initial null would not match a real directory.
        EXPECT_EQ(dir, expectedDir);
    }
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(CDicomDir* dir, unsigned long p, unsigned long s,
                                                                  const NSIndexSet& rows) override
    {
        QStringList list;
        // The selected rows are joined in the order the index set yields them, so rows 0 and 2 of
        // patient 0, study 0 are recorded as "series 0 0 {0,2}".
        for (NSUInteger r : rows)
            list << QString::number(r);
        calls.push_back(QStringLiteral("series %1 %2 {%3}").arg(p).arg(s).arg(list.join(QLatin1Char(','))));
        EXPECT_EQ(dir, expectedDir);
    }
    void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long p, unsigned long s,
                                                             unsigned long n) override
    {
        // The prefix differs from the "series" of the index set call, so a test also sees which of
        // the two ways of opening a series was used.
        calls.push_back(QStringLiteral("one %1 %2 %3").arg(p).arg(s).arg(n));
        EXPECT_EQ(dir, expectedDir);
    }
    QStringList calls;
    CDicomDir* expectedDir = nullptr;
};

int RunTool(const QString& program, const QStringList& args, std::string* output = nullptr)
{
    // Starts as a failure value, so a run that sets no exit code is not taken for success, which
    // is 0.
    int code = -1;
    const std::string out = RunMerged(program, args, &code);
    if (output) *output = out;
    return code;
}

// Two patients: the first with a study of three series in subfolders, the second with one file.
struct Disc
{
    // Declared first and therefore destroyed last: the directory object goes before the temporary
    // folder is removed from under it.
    QTemporaryDir root;
    QString path;
    CDicomDir dir;
    Disc()
    {
        path = root.filePath(QStringLiteral("disc"));
        // Each entry is a relative path followed by settings split by "|". The first four name no
        // patient or study and so share the script's own, with three series UIDs: series 1 holds
        // two files, series 2 and 3 one each. The last entry names its own patient and study.
        const QStringList specs = {
            QStringLiteral("SUB/SER1/IM1|Instance=1|SeriesUID=1.2.3.4.1|SeriesNumber=1|Rows=16|Columns=16"),
            QStringLiteral("SUB/SER1/IM2|Instance=2|SeriesUID=1.2.3.4.1|SeriesNumber=1|Rows=16|Columns=16"),
            QStringLiteral("SUB/SER2/IM1|Instance=1|SeriesUID=1.2.3.4.2|SeriesNumber=2|Rows=16|Columns=16"),
            QStringLiteral("SUB/SER3/IM1|Instance=1|SeriesUID=1.2.3.4.3|SeriesNumber=3|Rows=16|Columns=16"),
            QStringLiteral("OTHER/IM1|PatientID=P2|PatientName=Roe^Rick|StudyUID=1.2.9|SeriesUID=1.2.9.1")};
        // The checks in this constructor are EXPECT ones because googletest's ASSERT macros return
        // from the function, which a constructor does not allow. The steps build on each other:
        // files first, then the DICOMDIR that lists them, then reading it.
        EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/python3"),
                      QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), path} +
                          specs),
                  0);
        EXPECT_TRUE(NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(path, false, true));
        EXPECT_TRUE(dir.CreateFromDICOMDIR(CStringA(QFile::encodeName(path + QLatin1Char('/')).constData()),
                                           CStringA("DICOMDIR")));
    }
    QString file(const char* name) const { return path + QLatin1Char('/') + QString::fromLatin1(name); }
};

// Selects the tree row of the first patient's study that has three series (the order of patients is
// the DICOMDIR's).
void SelectTheStudyOfThreeSeries(NSOpenSeries& window, CDicomDir& dir)
{
    NSOutlineView* outline = window.outlet<NSOutlineView>("outlineView");
    for (NSInteger r = 0; r < outline->numberOfRows(); ++r)
        if (auto* study = dynamic_cast<NSStudyNode*>(outline->itemAtRow(r)))
        {
            // Rows that are not studies fail the cast above and are passed over. Series index 2
            // exists just where a study has at least three series, so on this disc one study
            // matches, whichever patient the DICOMDIR lists first.
            const NSTreeContent* c = study->getContent();
            if (c && dir.GetSeries(c->nPatient, c->nStudy, 2))
                outline->selectRowIndexes_byExtendingSelection({NSUInteger(r)}, false);
        }
}

const void* ShownPicture(NSOpenSeries& window)
{
    // The label carries the address of the image it shows. It is used for identity alone and
    // compared with the dialog's own images, never dereferenced here.
    return window.outlet<QLabel>("viewImage")->property("shownImage").value<const void*>();
}
} // namespace

TEST(DICOMDIRWindowsTest, TheStudyDialogOpensTheChosenStudyAndStaysOpen)
{
    Disc disc;
    Opener opener;
    opener.expectedDir = &disc.dir;
    HelpBookScope book;
    NSMacTestDriver driver;
    NSOpenStudy dialog;
    dialog.setDICOMDIR(&disc.dir);
    // The answer is queued before runModal, which blocks until the dialog ends. The lambda runs
    // inside that session, and its last click, on Cancel, is what lets runModal return.
    driver.answerModal(
        [&](QWidget* window)
        {
            auto* open = dialog.outlet<QPushButton>("buttonOpen");
            // Nothing has been selected by the test yet: the dialog starts with a study already
            // chosen, so Open works at once and gives the first recorded call.
            EXPECT_TRUE(open->isEnabled());
            EXPECT_NE(dialog.selectedStudy, nullptr);
            NSMacTestDriver::click(open);
            EXPECT_TRUE(window->isVisible());
            // The other patient's study; then a patient row keeps that study chosen.
            NSOutlineView* outline = dialog.outlineView();
            // The search compares with the current choice, which moves with the selection, so it
            // stops at the first study row that differs from it.
            for (NSInteger r = 0; r < outline->numberOfRows(); ++r)
                if (dynamic_cast<NSStudyNode*>(outline->itemAtRow(r)) &&
                    outline->itemAtRow(r) != dialog.selectedStudy.get())
                {
                    outline->selectRowIndexes_byExtendingSelection({NSUInteger(r)}, false);
                    break;
                }
            // Row 0 is the root and row 1 the first patient, which is not the parent of the study
            // just chosen. The second call must still name patient 1, so a choice that followed
            // the patient row would show up as "study 0 0".
            outline->selectRowIndexes_byExtendingSelection({1}, false);
            NSMacTestDriver::click(open);
            NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonHelp"));
            NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonCancel"));
        });
    // The result is that of Cancel. The two clicks on Open before it did not end the session or
    // leave a result of their own.
    EXPECT_EQ(dialog.runModal(), 0);
    ASSERT_EQ(opener.calls.size(), 2);
    EXPECT_EQ(opener.calls[0], QStringLiteral("study 0 0"));
    EXPECT_EQ(opener.calls[1], QStringLiteral("study 1 0"));
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/file_open_study.html")));
}

TEST(DICOMDIRWindowsTest, TheContentsPanelOpensTheSeriesRowClickedAndShowsNothingWithoutADicomdir)
{
    Disc disc;
    Opener opener;
    opener.expectedDir = &disc.dir;
    NSDICOMDIRContents panel;
    // A null directory is given before the window is first asked for, so the panel has to build
    // its tree without any records.
    panel.setDICOMDIR(nullptr);
    panel.window();
    EXPECT_EQ(panel.outlineView()->numberOfRows(), 1); // the empty root
    panel.setDICOMDIR(&disc.dir);
    NSOutlineView* outline = panel.outlineView();
    // Root, 2 patients, 2 studies, 4 series, all expanded.
    ASSERT_EQ(outline->numberOfRows(), 9);
    // The loop also selects the root, patient and study rows. They must add no call, so nine
    // selections leave four entries in the list.
    for (NSInteger r = 0; r < outline->numberOfRows(); ++r)
        outline->selectRowIndexes_byExtendingSelection({NSUInteger(r)}, false);
    // Every series once, as its indices in the DICOMDIR.
    QStringList expected;
    // The expected list is read from the directory itself, because the order of patients is not
    // fixed here. Each patient has one study, hence the constant 0, and the inner loop ends at the
    // first index without a series. With the larger patient first it is "one 0 0 0", "one 0 0 1",
    // "one 0 0 2", "one 1 0 0".
    for (unsigned long p = 0; p < disc.dir.GetPatientCount(); ++p)
        for (unsigned long n = 0; disc.dir.GetSeries(p, 0, n); ++n)
            expected << QStringLiteral("one %1 0 %2").arg(p).arg(n);
    EXPECT_EQ(opener.calls, expected);
}

TEST(DICOMDIRWindowsTest, TheSeriesDialogOpensTheSelectedSeriesAndCopiesAStudyAsDcmtkAndPydicomReadIt)
{
    Disc disc;
    Opener opener;
    opener.expectedDir = &disc.dir;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(dest));
    NSMacTestDriver driver;
    NSOpenSeries dialog;
    dialog.setDICOMDIR(&disc.dir);
    // The folder panel's answer has to be waiting before Copy is clicked, as the panel comes up
    // inside the modal session.
    driver.panelAnswers.push_back(QStringList{dest});
    driver.answerModal(
        [&](QWidget* window)
        {
            SelectTheStudyOfThreeSeries(dialog, disc.dir);
            auto* table = dialog.outlet<NSTableView>("tableView");
            EXPECT_EQ(table->numberOfRows(), 3);
            // A selection with a gap shows that the row indices themselves reach the shell, not a
            // first row and a count.
            table->selectRowIndexes_byExtendingSelection({0, 2}, false);
            NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonOK"));
            EXPECT_TRUE(window->isVisible());
            // All three series are selected for the copy, because the records of the whole study
            // are compared with the source's further down.
            table->selectRowIndexes_byExtendingSelection({0, 1, 2}, false);
            NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonCopyToFolder"));
            NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonCancel"));
        });
    EXPECT_EQ(dialog.runModal(), 0);
    ASSERT_EQ(opener.calls.size(), 1);
    // The patient index is left out of the check, since it depends on the order in the DICOMDIR.
    // Study 0 and rows {0,2} are fixed and are checked at the end of the text.
    EXPECT_TRUE(opener.calls[0].startsWith(QStringLiteral("series "))) << opener.calls[0].toStdString();
    EXPECT_TRUE(opener.calls[0].endsWith(QStringLiteral(" 0 {0,2}"))) << opener.calls[0].toStdString();
    // The target folder was empty, so no question about replacing files comes up and the report of
    // success is the one alert.
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The series was copied successfully!"));

    const QStringList names = {"SUB/SER1/IM1", "SUB/SER1/IM2", "SUB/SER2/IM1", "SUB/SER3/IM1"};
    // cmp exits with 0 only for files that are equal byte for byte, so the copy may not rewrite
    // even a header.
    for (const QString& name : names)
        EXPECT_EQ(RunTool(QStringLiteral("cmp"), {disc.path + QLatin1Char('/') + name, dest + QLatin1Char('/') + name}),
                  0)
            << name.toStdString();
    // pydicom's file-set reader finds the same records in the copy as in the source's DICOMDIR.
    const std::string records = R"(import sys, pydicom
from pydicom.fileset import FileSet
def records(path, study):
    fs = FileSet(pydicom.dcmread(path + '/DICOMDIR'))
    return sorted((i.PatientID, i.StudyInstanceUID, i.SeriesInstanceUID, i.SOPInstanceUID,
                   '/'.join(i.ReferencedFileID)) for i in fs if i.StudyInstanceUID == study)
source = records(sys.argv[1].split('|')[0], '%s')
copy = records(sys.argv[1].split('|')[1], '%s')
print(len(copy), source == copy)
)";
    // The file list gives no study UID for this study, so it is read back from one of the source
    // files and then put into the script.
    const std::string study = RunPython(
        "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1] + '/SUB/SER1/IM1').StudyInstanceUID)", disc.path);
    std::string script = records;
    // The script holds two placeholders. The first replacement removes the first one, so the same
    // search then finds the second.
    script.replace(script.find("%s"), 2, study);
    script.replace(script.find("%s"), 2, study);
    // Both folders travel in one argument, joined by "|" and split again in the script. The copy
    // must list four instances, 2 + 1 + 1 over the three series, and its sorted records must equal
    // those of the same study in the source.
    EXPECT_EQ(RunPython(script, disc.path + QLatin1Char('|') + dest), "4 True");
    ExpectDicomdirErrorsOnlyInFileIDs(dest + QStringLiteral("/DICOMDIR"));
}

TEST(DICOMDIRWindowsTest, AFailedCopyLeavesTheOldTargetAndWritesNoDicomdir)
{
    Disc disc;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(dest + QStringLiteral("/SUB/SER1")));
    // The old target of the second file, and a source that cannot be read as a file.
    QFile old(dest + QStringLiteral("/SUB/SER1/IM2"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    ASSERT_TRUE(QFile::remove(disc.file("SUB/SER1/IM2")));
    // A folder takes over the file's name, so the path exists but has no bytes to read. This is
    // done after Disc has read the DICOMDIR, whose record still names IM2, so the copy does try
    // it.
    ASSERT_TRUE(QDir().mkpath(disc.file("SUB/SER1/IM2")));
    NSMacTestDriver driver;
    driver.alertAnswers = {NSAlertFirstButtonReturn}; // "YES": replace the old file
    NSOpenSeries dialog;
    dialog.setDICOMDIR(&disc.dir);
    driver.panelAnswers.push_back(QStringList{dest});
    driver.answerModal(
        [&](QWidget*)
        {
            SelectTheStudyOfThreeSeries(dialog, disc.dir);
            dialog.outlet<NSTableView>("tableView")->selectRowIndexes_byExtendingSelection({0, 1}, false);
            NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonCopyToFolder"));
            NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonCancel"));
        });
    dialog.runModal();
    // The question about replacing the old file may come first, so the outcome is looked for in
    // the last alert rather than by a fixed count.
    ASSERT_FALSE(driver.alerts.empty());
    EXPECT_EQ(driver.alerts.back().messageText, QStringLiteral("Some series/files were not copied!"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The user agreed to the replacement, yet the old bytes must survive: the target may be given
    // up only once the new contents have been read in full.
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/DICOMDIR")));
    // Nothing is left beside the target under a temporary name.
    EXPECT_EQ(QDir(dest + QStringLiteral("/SUB/SER1")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("IM1"), QStringLiteral("IM2")}));
}

TEST(DICOMDIRWindowsTest, PreviewsOfAProtectedDicomdirAreDecryptedWithItsPassword)
{
    Disc disc;
    // The first file of the first series goes into the password container.
    const QByteArray first = QFile::encodeName(disc.file("SUB/SER1/IM1"));
    // Input and output are the same path, so the record in the DICOMDIR now leads to the container
    // without any change to the directory.
    ASSERT_TRUE(EncryptFile(first.constData(), first.constData(), "secret"));
    const struct
    {
        const char* password;
        bool picture;
    } cases[] = {{"secret", true}, {"wrong", false}, {"", false}};
    for (const auto& c : cases)
    {
        // One directory object serves all three cases, so each sets its own password, the empty
        // one included, before the dialog is made. Otherwise the right password of the first case
        // would carry over.
        disc.dir.SetPassword(CStringA(c.password));
        NSMacTestDriver driver;
        NSOpenSeries dialog;
        dialog.setDICOMDIR(&disc.dir);
        const void* shown = nullptr;
        driver.answerModal(
            [&](QWidget*)
            {
                SelectTheStudyOfThreeSeries(dialog, disc.dir);
                dialog.outlet<NSTableView>("tableView")->selectRowIndexes_byExtendingSelection({0}, false);
                // Read while the dialog is still open and the row selected, then compared after
                // the session with the images the dialog owns.
                shown = ShownPicture(dialog);
                NSMacTestDriver::click(dialog.outlet<QPushButton>("buttonCancel"));
            });
        dialog.runModal();
        // A failed preview must show the stop image itself, so for "wrong" and the empty password
        // the two addresses are equal.
        EXPECT_EQ(shown != static_cast<const void*>(dialog.imageStop.get()), c.picture) << c.password;
        // The second half guards against a null image: with no picture made and nothing shown, two
        // null pointers would compare equal and pass for a preview.
        EXPECT_EQ(shown == static_cast<const void*>(dialog.imageDicom) && dialog.imageDicom, c.picture)
            << c.password;
    }
}
