// The series preview (plain and password-protected files), the series choice and order panels, driven
// offscreen with files written by pydicom.
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSMacTestDriver.h"
#include "NSPreviewSeries.h"
#include "NSSelectSeries.h"
#include "NSSlider.h"
#include "NSSortSeries.h"
#include "NSStepper.h"
#include "NSTableView.h"
#include "NSWindow.h"
#include "PasswordContainer.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace
{
// Tests the series preview, choice and order panels on DICOM files written into a temporary
// folder. The helpers turn those files into the two inputs the panels take: series listed by a
// DICOMDIR tree, and open series read file by file. Panels that run modally are answered by a
// callback queued on the driver beforehand, which records what it sees and clicks a button; the
// checks follow after the run. The others are loaded with window() and driven through their
// outlets.
QStringList SeriesSpecs(const QString& folder, int count, const QString& extra = QString())
{
    // Numbering starts at 1, and one arg call fills both places of %2: folder S1 and i = 3 give
    // "S1/IM3|Instance=3|Rows=16|Columns=16". The extra text is appended as it stands, so it must
    // bring its own leading bar.
    QStringList specs;
    for (int i = 1; i <= count; ++i)
        specs << QStringLiteral("%1/IM%2|Instance=%2|Rows=16|Columns=16%3").arg(folder).arg(i).arg(extra);
    return specs;
}

// A DICOMDIR tree of the folder's files.
std::unique_ptr<CDicomDir> TreeOf(const QString& folder)
{
    auto dir = std::make_unique<CDicomDir>();
    dir->CreateFromPath(CStringA(QFile::encodeName(folder + QLatin1Char('/')).constData()), true, CStringA(),
                        false);
    return dir;
}

// One open series per file.
struct OpenSeries
{
    // Owns the series, while list holds the same pointers in the same order for the panels. Each
    // series is a separate heap object, so growth of the vector leaves the pointers in list valid;
    // they end with this struct.
    std::vector<std::unique_ptr<CDicomSeries>> owned;
    std::vector<CDicomSeries*> list;
    void Add(const QString& path)
    {
        auto* file = new CDicomFile;
        const CStringA p(QFile::encodeName(path).constData());
        // A failed read is reported with its path, but the series is still added, so list indexes
        // stay in step with the order of the Add calls.
        EXPECT_TRUE(file->ReadFile(p, false)) << path.toStdString();
        file->CreatePathStrings(p);
        // A list of one file makes each Add a series of its own, even for files that share a
        // series UID.
        std::vector<CDicomFile*> files{file};
        owned.push_back(std::make_unique<CDicomSeries>(files));
        list.push_back(owned.back().get());
    }
};
} // namespace

TEST(NSPreviewSeriesTest, EncryptedFilesShowPicturesWithTheRightPasswordOnly)
{
    QTemporaryDir folder;
    WriteFixtureFiles(folder.path(), SeriesSpecs(QStringLiteral("S1"), 3));
    // The tree must be built before the encryption below, while the files can still be read as
    // DICOM.
    const auto dir = TreeOf(folder.path());
    CDicomDirSeries* series = dir->GetSeries(0);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->GetFileCount(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        const CStringA path = series->GetPath() + series->GetFileName(i);
        // Encrypts in place: source and target are the same path, so the names held by the series
        // still lead to the files.
        ASSERT_TRUE(EncryptFile(path.GetString(), path.GetString(), "secret"));
    }

    // Scripted as the callers show it: a sheet over their window, run modally, closed with OK.
    NSMacTestDriver driver;
    QWidget owner;
    struct Seen
    {
        bool picture;
        NSInteger rows;
        QWidget* parent;
    };
    // Filled while each sheet is up and compared after the loop, one entry per password in the
    // order they are tried.
    std::vector<Seen> seen;
    const auto look = [&](QWidget* w)
    {
        auto* image = w->findChild<QLabel*>(QStringLiteral("imageView"));
        auto* table = w->findChild<NSTableView*>(QStringLiteral("tableView"));
        seen.push_back({!image->pixmap().isNull(), table->numberOfRows(), NSWindow::sheetParent(w)});
        w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
    };
    for (const char* password : {"secret", "wrong", ""})
    {
        // One queued answer serves one modal run, so the callback is queued again for each
        // password.
        driver.answerModal(look);
        NSPreviewSeries::runAsSheet(&owner, CStringA(password),
                                    [&](NSPreviewSeries& p) { p.initWithDicomDirSeries(series); });
    }
    // Without three entries the indexes below would run past the end.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].picture);
    EXPECT_GT(seen[0].rows, 10);
    EXPECT_EQ(seen[0].parent, &owner);
    EXPECT_FALSE(seen[1].picture);
    EXPECT_EQ(seen[1].rows, 0);
    EXPECT_FALSE(seen[2].picture); // read as it is, the container is no DICOM file

    // Moving on with the right password reads each file; the listing follows it.
    NSPreviewSeries preview;
    // The password has to be set before the series is handed over: pDicomFile is expected as soon
    // as initWithDicomDirSeries returns, so the first file is read within that call.
    preview.setPassword(CStringA("secret"));
    preview.window();
    preview.initWithDicomDirSeries(series);
    ASSERT_NE(preview.pDicomFile, nullptr);
    // File indexes start at 0, so index 2 is IM3, written with Instance=3.
    preview.setActiveFile(2);
    ASSERT_NE(preview.pDicomFile, nullptr);
    EXPECT_EQ(preview.pDicomFile->GetInstanceNumber(), 3);
    EXPECT_NE(preview.imageDicom, nullptr);
    // A DICOMDIR series prints no patient name, whatever the file holds.
    EXPECT_EQ(preview.getPatientName(), QStringLiteral("No patient name"));
    EXPECT_EQ(preview.getPatientSex(), QString());
    // Out of range: no file, no picture, no rows.
    preview.setActiveFile(7);
    EXPECT_EQ(preview.pDicomFile, nullptr);
    EXPECT_EQ(preview.imageDicom, nullptr);
    EXPECT_EQ(preview.outlet<NSTableView>("tableView")->numberOfRows(), 0);
}

TEST(NSPreviewSeriesTest, TickMarksFollowTheFileCountAndTheControlsMoveTogether)
{
    QTemporaryDir folder;
    // B needs its own UID and number to become a second series beside A. The counts lie on both
    // sides of the 20 tick marks expected below: 25 files are too many for one mark each, 5 are
    // not.
    WriteFixtureFiles(folder.path(),
              SeriesSpecs(QStringLiteral("A"), 25) +
                  SeriesSpecs(QStringLiteral("B"), 5, QStringLiteral("|SeriesUID=1.2.3.4.2|SeriesNumber=2")));
    const auto dir = TreeOf(folder.path());
    CDicomDirSeries* many = nullptr;
    CDicomDirSeries* few = nullptr;
    // GetSeries returns null past the last index, which ends the loop. The conditional picks the
    // variable to assign, so the order of the two series in the tree does not matter.
    for (unsigned long k = 0; dir->GetSeries(k); ++k)
        (dir->GetSeries(k)->GetFileCount() == 25 ? many : few) = dir->GetSeries(k);
    ASSERT_TRUE(many && few);

    NSPreviewSeries preview;
    preview.window();
    auto* slider = preview.outlet<NSSlider>("slider");
    auto* stepper = preview.outlet<NSStepper>("stepperFile");
    auto* field = preview.outlet<QLineEdit>("editFile");
    preview.initWithDicomDirSeries(many);
    // With 20 marks over the values 0 to 24, the marks lie 24/19, about 1.26, apart. A slider held
    // to its marks could not stop at every file, so it has to move freely. The short series below
    // gets one mark per file and may snap to them.
    EXPECT_EQ(slider->numberOfTickMarks(), 20);
    EXPECT_FALSE(slider->allowsTickMarkValuesOnly());
    // The controls hold the zero-based file index, so 25 files end at 24.
    EXPECT_EQ(slider->maxValue(), 24);
    EXPECT_EQ(stepper->maxValue(), 24);
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); // moves freely to 1
    EXPECT_EQ(slider->intValue(), 1);
    EXPECT_EQ(stepper->intValue(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    EXPECT_EQ(preview.theActiveFile, 1u);
    stepper->stepUp();
    EXPECT_EQ(slider->intValue(), 2);
    EXPECT_EQ(field->text(), QStringLiteral("2"));
    EXPECT_EQ(preview.theActiveFile, 2u);
    EXPECT_NE(preview.imageDicom, nullptr); // read without a password

    // The slider stood at 2; a new series must take it back to the first file.
    preview.initWithDicomDirSeries(few);
    EXPECT_EQ(slider->numberOfTickMarks(), 5);
    EXPECT_TRUE(slider->allowsTickMarkValuesOnly());
    EXPECT_EQ(slider->intValue(), 0);

    // A null series is valid input: the controls are disabled and the range shrinks to 0.
    preview.initWithDicomDirSeries(nullptr);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(stepper->isEnabled());
    EXPECT_EQ(slider->maxValue(), 0);
    EXPECT_EQ(field->text(), QStringLiteral("0"));

    // An open series prints the file's own patient name.
    OpenSeries open;
    // The spec for this file sets no patient, so the name and sex expected below are the defaults
    // of the fixture writer.
    open.Add(folder.filePath(QStringLiteral("A/IM1")));
    preview.initWithDicomSeries(open.list[0]);
    EXPECT_EQ(preview.getPatientName(), QStringLiteral("Doe^Jane"));
    EXPECT_EQ(preview.getPatientSex(), QStringLiteral("F"));
}

TEST(NSSelectSeriesTest, OpensWithEverySeriesChosenAndReportsTheChosenRowsInOrder)
{
    QTemporaryDir folder;
    QStringList specs;
    // One arg call fills every %1, so each file gets its own series UID and number. The two
    // escaped bytes are a u with umlaut in UTF-8, which checks that names beyond ASCII reach the
    // table intact.
    for (int i = 1; i <= 6; ++i)
        specs << QString::fromUtf8("F%1|SeriesUID=1.2.3.4.%1|SeriesNumber=%1|PatientName=M\xc3\xbcller^Hans")
                     .arg(i);
    WriteFixtureFiles(folder.path(), specs);
    OpenSeries open;
    for (int i = 1; i <= 6; ++i)
        open.Add(folder.filePath(QStringLiteral("F%1").arg(i)));

    NSMacTestDriver driver;
    NSSelectSeries select;
    select.setSeries(&open.list);
    std::vector<NSUInteger> atStart;
    QStringList cells;
    int sheets = 0;
    driver.answerModal(
        [&](QWidget*)
        {
            auto* table = select.outlet<NSTableView>("tableView");
            // Copied before the callback changes the selection, to show what the panel chose by
            // itself.
            for (NSUInteger r : table->selectedRowIndexes())
                atStart.push_back(r);
            // Row 1 is the second series, hence the 2 in the expected cells, padded with blanks to
            // four characters.
            for (NSInteger c = 0; c < table->numberOfColumns(); ++c)
                cells << table->textAtColumn_row(c, 1);
            // The first call replaces the selection and the next two extend it: all six rows, then
            // {3}, {0, 3} and {0, 3, 5}. Row 3 is picked before row 0 so that vSelected proves to
            // follow the row order, not the order of picking.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{3}, false);
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, true);
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{5}, true);
            // The preview opens its sheet while this panel is still running modally, so its answer
            // is queued from inside the first callback, before the click that opens it.
            driver.answerModal(
                [&](QWidget* sheet)
                {
                    // The comparison adds 1 only if the sheet hangs on this panel's window, so a
                    // preview with another parent leaves the count at 0.
                    sheets += NSWindow::sheetParent(sheet) == select.window();
                    sheet->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
                });
            select.outlet<QPushButton>("buttonPreview")->click();
            select.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(select.runModal(), 1);
    EXPECT_EQ(atStart, (std::vector<NSUInteger>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(select.vSelected, (std::vector<long>{0, 3, 5}));
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(cells, (QStringList{QStringLiteral("   2"), QString::fromUtf8("M\xc3\xbcller^Hans"),
                                  QStringLiteral("Study"), QStringLiteral("20240102"),
                                  QStringLiteral("Series 2"), QString(), QString()}));

    // One series at a time: the first row is selected at the start.
    NSImportSeries import;
    import.setSeries(&open.list);
    driver.answerModal([&](QWidget*) { import.outlet<QPushButton>("buttonOK")->click(); });
    EXPECT_EQ(import.runModal(), 1);
    EXPECT_EQ(import.vSelected, std::vector<long>{0});

    // An empty list: nothing to preview or select; OK chooses nothing; the close box is Cancel.
    std::vector<CDicomSeries*> none;
    NSSelectSeries empty;
    empty.setSeries(&none);
    std::vector<bool> enabled;
    driver.answerModal(
        [&](QWidget*)
        {
            enabled = {empty.outlet<QPushButton>("buttonPreview")->isEnabled(),
                       empty.outlet<QPushButton>("buttonSelectAll")->isEnabled()};
            empty.outlet<QPushButton>("buttonOK")->click();
        });
    // The result is 1 even with nothing chosen; a caller must look at vSelected as well as the
    // return value.
    EXPECT_EQ(empty.runModal(), 1);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(empty.vSelected.empty());
    NSSelectSeries closed;
    closed.setSeries(&open.list);
    driver.answerModal([&](QWidget* w) { w->close(); });
    EXPECT_EQ(closed.runModal(), 0);
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(NSSortSeriesTest, MovesKeepTheListInStepWithTheButtons)
{
    QTemporaryDir folder;
    WriteFixtureFiles(folder.path(),
              {QStringLiteral("F1|SeriesUID=1.2.3.4.1"), QStringLiteral("F2|SeriesUID=1.2.3.4.2"),
               QStringLiteral("F3|SeriesUID=1.2.3.4.3")});
    OpenSeries open;
    for (int i = 1; i <= 3; ++i)
        open.Add(folder.filePath(QStringLiteral("F%1").arg(i)));
    // Names for the starting order, kept apart from sort.vcSeries, which the moves rearrange.
    CDicomSeries *a = open.list[0], *b = open.list[1], *c = open.list[2];

    NSSortSeries sort;
    // The list is set before window() loads the panel, and the first row is expected to be
    // selected straight after.
    sort.vcSeries = open.list;
    sort.window();
    auto* table = sort.outlet<NSTableView>("tableView");
    // Reads the buttons afresh on each call, in the order First, Previous, Next, Last.
    const auto buttons = [&]
    {
        std::vector<bool> on;
        for (const char* name : {"buttonFirst", "buttonPrevious", "buttonNext", "buttonLast"})
            on.push_back(sort.outlet<QPushButton>(name)->isEnabled());
        return on;
    };
    EXPECT_EQ(table->selectedRow(), 0);
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, true, true}));
    sort.outlet<QPushButton>("buttonPrevious")->click(); // disabled: nothing moves
    // Called directly because a click on the disabled button would not reach the method; it has to
    // cope with the first row itself.
    sort.buttonMoveFirst();                              // the first row stays
    EXPECT_EQ(sort.vcSeries, (std::vector<CDicomSeries*>{a, b, c}));

    table->selectRowIndexes_byExtendingSelection(NSIndexSet{2}, false);
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, false, false}));
    // The selection travels with the moved series, so the three clicks all act on c: row 2 to 1,
    // then to 0, then back to 2.
    sort.outlet<QPushButton>("buttonPrevious")->click();
    EXPECT_EQ(sort.vcSeries, (std::vector<CDicomSeries*>{a, c, b}));
    EXPECT_EQ(table->selectedRow(), 1);
    sort.outlet<QPushButton>("buttonFirst")->click();
    EXPECT_EQ(sort.vcSeries, (std::vector<CDicomSeries*>{c, a, b}));
    EXPECT_EQ(table->selectedRow(), 0);
    // Moving to the end shifts the others up and keeps their order: c, a, b becomes a, b, c. A
    // plain swap of first and last would give b, a, c.
    sort.outlet<QPushButton>("buttonLast")->click();
    EXPECT_EQ(sort.vcSeries, (std::vector<CDicomSeries*>{a, b, c}));
    EXPECT_EQ(table->selectedRow(), 2);
    table->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
    sort.outlet<QPushButton>("buttonNext")->click();
    EXPECT_EQ(sort.vcSeries, (std::vector<CDicomSeries*>{b, a, c}));
    EXPECT_EQ(table->selectedRow(), 1);
    // Clearing the selection also updates the buttons, which then read the same as for the last
    // row.
    table->deselectAll();
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, false, false}));
}
