// The disc contents panel's check boxes and the series-from-DICOMDIR panel with its copy to a folder,
// checked against cmp, DCMTK, pydicom and dciodvfy.
#include "CDicomDir.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSOutlineView.h"
#include "NSSelectCDContents.h"
#include "NSSelectSeriesFromDICOMDIR.h"
#include "NSTableView.h"
#include "NSUtilities.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace
{
// The check-box column's states of every row, top to bottom.
std::vector<int> Ticks(NSOutlineView* outline)
{
    std::vector<int> ticks;
    // The column is looked up by its title, so the helper depends on the heading "Selected" and
    // not on the column's position.
    const NSInteger column = outline->columnWithTitle(QStringLiteral("Selected"));
    for (NSInteger r = 0; r < outline->numberOfRows(); ++r)
        ticks.push_back(outline->checkStateAtColumn_row(column, r));
    return ticks;
}

void ClickBox(NSOutlineView* outline, NSInteger row)
{
    const QRect box =
        outline->checkBoxFrameAtColumn_row(outline->columnWithTitle(QStringLiteral("Selected")), row);
    // The click goes to the viewport at the centre of the box, so the state changes through the
    // outline's own mouse handling and not through a setter.
    NSMacTestDriver::click(outline->viewport(), box.center());
}

// A study of three series in subfolders with a DICOMDIR of its own, and on request a second patient.
struct Disc
{
    // The disc is a subfolder of the temporary folder, which leaves room for a test to put files
    // beside it.
    QTemporaryDir root;
    QString path;
    CDicomDir dir;
    explicit Disc(bool secondPatient = false)
    {
        path = root.filePath(QStringLiteral("disc"));
        // Each entry is a relative path followed by its attributes. SER1 holds two images and the
        // other two series one each, so copying the first series handles two files.
        QStringList specs = {
            QStringLiteral("SUB/SER1/IM1|Instance=1|SeriesUID=1.2.3.4.1|SeriesNumber=1|Rows=16|Columns=16"),
            QStringLiteral("SUB/SER1/IM2|Instance=2|SeriesUID=1.2.3.4.1|SeriesNumber=1|Rows=16|Columns=16"),
            QStringLiteral("SUB/SER2/IM1|Instance=1|SeriesUID=1.2.3.4.2|SeriesNumber=2|Rows=16|Columns=16"),
            QStringLiteral("SUB/SER3/IM1|Instance=1|SeriesUID=1.2.3.4.3|SeriesNumber=3|Rows=16|Columns=16")};
        if (secondPatient)
            specs << QStringLiteral(
                "OTHER/IM1|PatientID=P2|PatientName=Roe^Rick|StudyUID=1.2.9|SeriesUID=1.2.9.1");
        WriteFixtureFiles(path, specs);
        // The fixture files must exist before this call and the DICOMDIR before Read, so the three
        // steps cannot change places.
        EXPECT_TRUE(NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(path, false, true));
        Read();
    }
    void Read()
    {
        // Emptied first, so that Read can be called again after a test has rewritten the DICOMDIR
        // on disk.
        dir.Clear();
        EXPECT_TRUE(dir.CreateFromDICOMDIR(CStringA(QFile::encodeName(path + QLatin1Char('/')).constData()),
                                           CStringA("DICOMDIR")));
    }
};
} // namespace

TEST(NSSelectCDContentsTest, TicksRunDownAndAreRecomputedUpwards)
{
    Disc disc(true);
    HelpBookScope book;
    NSMacTestDriver driver;
    NSSelectCDContents panel;
    panel.setDICOMDIR(&disc.dir);
    // Three snapshots of all the boxes: as opened, after ticking the root, and after unticking one
    // series.
    std::vector<std::vector<int>> seen;
    NSString firstLabel;
    std::vector<CDicomDirSeries*> ticked; // in tree order, without the unticked one
    // The lambda runs inside runModal below, so it may only collect; the collected states are
    // checked once the run has ended.
    driver.answerModal(
        [&](QWidget*)
        {
            auto* outline = panel.outlet<NSOutlineView>("outlineView");
            // Root, two patients, their studies and the three plus one series, all expanded.
            firstLabel = outline->textAtColumn_row(outline->columnWithIdentifier(QStringLiteral("Name")), 0);
            seen.push_back(Ticks(outline));
            ClickBox(outline, 0); // the root ticks everything
            seen.push_back(Ticks(outline));
            // Unticking one series unticks its study, its patient and the root.
            NSInteger seriesRow = -1;
            // The seriesRow < 0 test keeps the first match while the loop runs on. With everything
            // expanded that is row 3, after root, patient and study.
            for (NSInteger r = 0; r < outline->numberOfRows(); ++r)
                if (dynamic_cast<NSSeriesNode*>(outline->itemAtRow(r)) && seriesRow < 0) seriesRow = r;
            ClickBox(outline, seriesRow);
            seen.push_back(Ticks(outline));
            // Starting one row further leaves out the unticked series, so three of the four are
            // collected.
            for (NSInteger r = seriesRow + 1; r < outline->numberOfRows(); ++r)
                if (auto* node = dynamic_cast<NSSeriesNode*>(outline->itemAtRow(r)))
                {
                    const NSTreeContent* c = node->getContent();
                    // The node holds indices, not the series. They are resolved in the same
                    // directory object the panel was given, so the pointers can be compared with
                    // the panel's result.
                    ticked.push_back(disc.dir.GetSeries(c->nPatient, c->nStudy, c->nSeries));
                }
            panel.outlet<QPushButton>("buttonHelp")->click();
            panel.outlet<QPushButton>("buttonCreateCD")->click();
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(firstLabel, QStringLiteral("DICOMDIR"));
    ASSERT_EQ(seen.size(), 3u);
    const size_t rows = seen[0].size();
    EXPECT_EQ(rows, 9u); // root, 2 patients, 2 studies, 4 series
    EXPECT_EQ(seen[0], std::vector<int>(rows, 0));
    EXPECT_EQ(seen[1], std::vector<int>(rows, 1));
    // Rows: root, the first patient, its study and its first series (unticked), then the rest, which
    // stay ticked (whichever patient the directory lists first).
    EXPECT_EQ(seen[2], (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1}));
    ASSERT_EQ(ticked.size(), 3u);
    // Compares pointers and their order, so the panel must list the ticked series in tree order.
    EXPECT_EQ(panel.vcSeries, ticked);
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/Book/file_open_range.html")));

    // Close leaves an empty list; so does Create with nothing ticked.
    NSSelectCDContents closed, none;
    closed.setDICOMDIR(&disc.dir);
    none.setDICOMDIR(&disc.dir);
    driver.answerModal(
        [&](QWidget*)
        {
            // Everything is ticked before Close, so the empty list shows that ticks alone select
            // nothing for the caller.
            ClickBox(closed.outlet<NSOutlineView>("outlineView"), 0);
            closed.outlet<QPushButton>("buttonClose")->click();
        });
    EXPECT_EQ(closed.runModal(), 0);
    EXPECT_TRUE(closed.vcSeries.empty());
    driver.answerModal([&](QWidget*) { none.outlet<QPushButton>("buttonCreateCD")->click(); });
    // Create returns 1 even with nothing ticked, so a caller has to look at vcSeries as well as at
    // the return value.
    EXPECT_EQ(none.runModal(), 1);
    EXPECT_TRUE(none.vcSeries.empty());
}

TEST(NSSelectSeriesFromDICOMDIRTest, ChoosesASeriesAndCopiesSeriesWithTheirSubfolders)
{
    Disc disc;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(dest));
    NSMacTestDriver driver;
    NSSelectSeriesFromDICOMDIR panel;
    panel.setDICOMDIR(&disc.dir);
    struct State
    {
        NSInteger rows, selected;
        bool ok;
        // The address of the picture on show, used just to tell which picture it is.
        const void* picture;
    };
    std::vector<State> states;
    const auto state = [&]
    {
        auto* table = panel.outlet<NSTableView>("tableView");
        states.push_back({table->numberOfRows(), table->selectedRow(),
                          panel.outlet<QPushButton>("buttonOK")->isEnabled(),
                          panel.outlet<QLabel>("viewImage")->property("shownImage").value<const void*>()});
    };
    // Queued ahead of the run; the Copy to Folder click inside it takes this answer.
    driver.panelAnswers.push_back(QStringList{dest});
    driver.answerModal(
        [&](QWidget*)
        {
            auto* table = panel.outlet<NSTableView>("tableView");
            state();
            // Row indices start at 0, so this is the second series.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
            state();
            // Copy the first and the last series.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{0, 2}, false);
            panel.outlet<QPushButton>("buttonCopyToFolder")->click();
            // Goes back to a single row, because OK returns the selected series and the copy had
            // two selected.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
            panel.outlet<QCheckBox>("buttonImageEnabled")->click(); // off: the denied picture
            state();
            panel.outlet<QPushButton>("buttonOK")->click();
            panel.close(); // ends the run even when OK was disabled
        });
    EXPECT_EQ(panel.runModal(), 1);
    ASSERT_EQ(states.size(), 3u);
    // Nothing is selected at the start, so OK is disabled and the stop picture is shown.
    EXPECT_EQ(states[0].rows, 3);
    EXPECT_EQ(states[0].selected, -1);
    EXPECT_FALSE(states[0].ok);
    EXPECT_EQ(states[0].picture, static_cast<const void*>(panel.imageStop.get()));
    EXPECT_TRUE(states[1].ok);
    // With a row selected and images on, the picture is neither missing nor the stop picture.
    EXPECT_NE(states[1].picture, nullptr);
    EXPECT_NE(states[1].picture, static_cast<const void*>(panel.imageStop.get()));
    // The same row is selected as in the second state, so the denied picture comes from the check
    // box alone.
    EXPECT_EQ(states[2].picture, static_cast<const void*>(panel.imageDenied.get()));
    // First patient, first study, second series: the row selected when OK was pressed, not one of
    // the copied series.
    EXPECT_EQ(panel.getDicomDirSeries(), disc.dir.GetSeries(0, 0, 1));
    ASSERT_EQ(driver.panels.size(), 1u);
    EXPECT_EQ(driver.panels[0].title, QStringLiteral("Select Destination Folder"));
    EXPECT_TRUE(driver.panels[0].canCreateDirectories);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The series was copied successfully!"));

    // The copies equal their sources; the new DICOMDIR lists exactly them, for DCMTK and pydicom.
    const QStringList copied = {"SUB/SER1/IM1", "SUB/SER1/IM2", "SUB/SER3/IM1"};
    for (const QString& name : copied)
    {
        // Starts at a value that does not mean "equal", so the check cannot pass on an exit code
        // that was never set.
        int code = -1;
        RunMerged(QStringLiteral("cmp"), {disc.path + QLatin1Char('/') + name, dest + QLatin1Char('/') + name},
             &code);
        EXPECT_EQ(code, 0) << name.toStdString();
    }
    // The series that was not selected leaves not even an empty folder behind.
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/SUB/SER2")));
    const QString dicomdir = dest + QStringLiteral("/DICOMDIR");
    // This list is compared in order, while the pydicom script sorts the names itself before
    // printing them.
    EXPECT_EQ(DcmtkFileIDs(dicomdir), copied);
    EXPECT_EQ(RunPython(R"(import sys, pydicom
ds = pydicom.dcmread(sys.argv[1])
print(' '.join(sorted('/'.join(r.ReferencedFileID) for r in ds.DirectoryRecordSequence if r.DirectoryRecordType == 'IMAGE')))
)",
                        dicomdir),
              "SUB/SER1/IM1 SUB/SER1/IM2 SUB/SER3/IM1");
    ExpectDicomdirErrorsOnlyInFileIDs(dicomdir);
}

TEST(NSSelectSeriesFromDICOMDIRTest, CopyAnswersFailuresLinksAndNamesOutsideTheFolder)
{
    Disc disc;
    QTemporaryDir out;
    const QString dest = out.filePath(QStringLiteral("copy"));
    // The target folder is made in advance so that both files of the first series already exist
    // there and each can raise the replace question.
    ASSERT_TRUE(QDir().mkpath(dest + QStringLiteral("/SUB/SER1")));
    const auto write = [](const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failed assertion leaves the lambda and not the test, which then goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(dest + QStringLiteral("/SUB/SER1/IM1"), "old one");
    write(dest + QStringLiteral("/SUB/SER1/IM2"), "old two");
    const QString link = out.filePath(QStringLiteral("link"));
    // The link has a different path but leads to the source folder, so comparing the two paths as
    // text would not find them equal.
    ASSERT_TRUE(QFile::link(disc.path, link));

    NSMacTestDriver driver;
    NSSelectSeriesFromDICOMDIR panel;
    panel.setDICOMDIR(&disc.dir);
    // Asks for whatever folder and replies are queued at the moment, so each use must queue its
    // own first.
    const auto copyFirstSeries = [&]
    {
        auto* table = panel.outlet<NSTableView>("tableView");
        table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
        panel.outlet<QPushButton>("buttonCopyToFolder")->click();
    };
    driver.answerModal(
        [&](QWidget*)
        {
            // The source folder through a link: refused before anything is copied.
            driver.panelAnswers.push_back(QStringList{link});
            copyFirstSeries();
            // "NO" keeps the first target, "YES" replaces the second; the DICOMDIR follows.
            driver.panelAnswers.push_back(QStringList{dest});
            // The return codes follow the order of the buttons, YES, NO, CANCEL. IM1 therefore
            // gets NO and keeps "old one", and IM2 gets YES.
            driver.alertAnswers = {NSAlertSecondButtonReturn, NSAlertFirstButtonReturn};
            copyFirstSeries();
            // "CANCEL" ends it at once: no DICOMDIR, no message.
            QFile::remove(dest + QStringLiteral("/DICOMDIR"));
            // The DICOMDIR written by the copy before has just been removed, so the check for its
            // absence at the end speaks for the cancelled and the failed copy.
            driver.panelAnswers.push_back(QStringList{dest});
            // One answer is enough, as the question about IM2 is no longer asked after CANCEL.
            driver.alertAnswers = {NSAlertThirdButtonReturn};
            copyFirstSeries();
            // A forced failure half way through a write leaves the old target as it was.
            write(dest + QStringLiteral("/SUB/SER1/IM1"), "old one");
            driver.panelAnswers.push_back(QStringList{dest});
            // Two YES are queued, but the messages expected below hold one question for this
            // round: the failed write of IM1 ends the copy before IM2 is reached.
            driver.alertAnswers = {NSAlertFirstButtonReturn, NSAlertFirstButtonReturn};
            {
                // Limits files to 4 bytes, less than the image needs. The block ends the limit
                // before the panel goes on.
                FileSizeLimit limit(4);
                copyFirstSeries();
            }
            panel.outlet<QPushButton>("buttonCancel")->click();
            panel.close();
        });
    // Cancel gives 0 and no series, although a row is still selected.
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_EQ(panel.getDicomDirSeries(), nullptr);
    QStringList messages;
    for (const auto& a : driver.alerts)
        messages << a.messageText + QLatin1Char('|') + a.informativeText;
    // The list follows the four rounds: the refused link; two questions and the success message;
    // one question, cancelled; one question and the message about files not copied. An alert
    // without further text ends in the bar.
    EXPECT_EQ(
        messages,
        (QStringList{
            QStringLiteral(
                "The selected folder could not be used|The source and the destination folders are the same."),
            QStringLiteral("Replace the existing file?|The file SUB/SER1/IM1 already exists."),
            QStringLiteral("Replace the existing file?|The file SUB/SER1/IM2 already exists."),
            QStringLiteral("The series was copied successfully!|"),
            QStringLiteral("Replace the existing file?|The file SUB/SER1/IM1 already exists."),
            QStringLiteral("Replace the existing file?|The file SUB/SER1/IM1 already exists."),
            QStringLiteral("Some series/files were not copied!|")}));
    // Index 1 is the first replace question, after the refusal at index 0.
    EXPECT_EQ(driver.alerts[1].buttons, (QStringList{"YES", "NO", "CANCEL"}));
    EXPECT_EQ(driver.alerts[1].style, NSAlertStyleInformational);
    // IM1 went through NO, CANCEL and a failed YES, and still has its old content.
    QFile kept(dest + QStringLiteral("/SUB/SER1/IM1"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old one"));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/DICOMDIR")));
    int code = -1;
    // IM2 was replaced in the second round, and the two rounds after it must have left that copy
    // whole.
    RunMerged(QStringLiteral("cmp"),
         {disc.path + QStringLiteral("/SUB/SER1/IM2"), dest + QStringLiteral("/SUB/SER1/IM2")}, &code);
    EXPECT_EQ(code, 0);
    // Nothing was left beside the targets.
    EXPECT_EQ(
        QDir(dest + QStringLiteral("/SUB/SER1")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
        2);
}

TEST(NSSelectSeriesFromDICOMDIRTest, ARecordNamingAFileOutsideTheDiscChangesNothingOutsideTheDestination)
{
    Disc disc;
    // Point one image record of the first series above the disc.
    RunPython(R"(import sys, pydicom
ds = pydicom.dcmread(sys.argv[1])
for r in ds.DirectoryRecordSequence:
    if r.DirectoryRecordType == 'IMAGE' and list(r.ReferencedFileID) == ['SUB', 'SER1', 'IM2']:
        r.ReferencedFileID = ['..', 'X']
ds.save_as(sys.argv[1])
)",
              disc.path + QStringLiteral("/DICOMDIR"));
    // "../X" seen from the disc folder is X in the folder above it. The file really exists there,
    // so the copy cannot be stopped merely by a missing source.
    ASSERT_TRUE(WriteFileBytes(disc.root.filePath(QStringLiteral("X")), "outside"));
    // The directory object still holds the records read before the script changed the file.
    disc.Read();
    QTemporaryDir out;
    // The extra level "in" gives "../X" a place to land that the test can list: from in/copy it
    // would be in/X.
    const QString dest = out.filePath(QStringLiteral("in/copy"));
    ASSERT_TRUE(QDir().mkpath(dest));
    NSMacTestDriver driver;
    NSSelectSeriesFromDICOMDIR panel;
    panel.setDICOMDIR(&disc.dir);
    driver.panelAnswers.push_back(QStringList{dest});
    driver.answerModal(
        [&](QWidget*)
        {
            panel.outlet<NSTableView>("tableView")
                ->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
            panel.outlet<QPushButton>("buttonCopyToFolder")->click();
            panel.outlet<QPushButton>("buttonCancel")->click();
            panel.close();
        });
    panel.runModal();
    // The listing covers files and folders, so anything new beside the destination would show,
    // whatever its name.
    EXPECT_EQ(QDir(out.filePath(QStringLiteral("in"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("copy")});
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("X"))));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("in/X"))));
    // The other image of the same series is still copied, so one bad record does not stop the
    // whole series.
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/SUB/SER1/IM1")));
}
