/*
 * Works the spacing, delta and selection panels as a user would and checks what reaches the
 * screen, the series and the files written. Fixtures has a Python script make DICOM files in a
 * temporary folder, and OpenFiles turns them into a series for a panel. The button presses sit in
 * handlers queued with answerModal, which run while runModal or applyToSeries waits, so a handler
 * must be queued before the call that opens its panel. Saved DICOM files are read back with
 * dcmdump and exported text with ReadText. Steps within a handler build on each other, so their
 * order matters.
 */
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSColorPanel.h"
#include "NSColorWell.h"
#include "NSComboBox.h"
#include "NSCurrentSelectionInformation.h"
#include "NSKeptSelectionInformation.h"
#include "NSUSROIInfo.h"
#include "NSUSSelectionInfo.h"
#include "NSUserDefaults.h"
#include "NSMacTestDriver.h"
#include "NSPhysicalDelta.h"
#include "NSPixelSpacing.h"
#include "NSTextField.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace
{
// QM_SOURCE_DIR is joined to the path by the preprocessor, so the build has to define it as a
// quoted string.
const QString kScript = QStringLiteral(QM_SOURCE_DIR "/tests/mac/framework/model/selection_files.py");

// The selection fixtures: "wide" and "tall" series folders and "us.dcm".
class Fixtures
{
  public:
    // Runs the script with "make" and the target folder and waits up to two minutes for it. A
    // failure is recorded together with the script's error output, but the test goes on. The files
    // live only as long as this object, so a test keeps it until it is done with them.
    Fixtures()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("make"), m_dir.path()});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

  private:
    QTemporaryDir m_dir;
};

// Takes the list by value in order to sort it, so the files are handed to the series in path order
// whatever order the caller used. The CDicomFile objects are made with new and passed on as
// pointers; nothing here deletes them. A file that fails to read is reported but still goes into
// the series.
std::unique_ptr<CDicomSeries> OpenFiles(QStringList paths)
{
    paths.sort();
    std::vector<CDicomFile*> files;
    for (const QString& path : paths)
    {
        auto* file = new CDicomFile;
        const CStringA p(QFile::encodeName(path).constData());
        EXPECT_TRUE(file->ReadFile(p, false)) << path.toStdString();
        file->CreatePathStrings(p);
        files.push_back(file);
    }
    return std::make_unique<CDicomSeries>(files);
}

// Gives full paths sorted by name and leaves subfolders out, so two calls on an unchanged folder
// return the same list.
QStringList FilesIn(const QString& folder)
{
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    return paths;
}

// One hash over the contents of all files in the order given. Names do not enter into it and a
// file that cannot be opened adds nothing, so two digests are comparable only for the same list of
// paths.
QByteArray Digest(const QStringList& paths)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& path : paths)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
    }
    return hash.result();
}

// Limits dcmdump to Pixel Spacing (0028,0030) and Slice Thickness (0018,0050). If the tool does
// not start, the text is empty and the searches in it fail, so a missing tool cannot pass as a
// good result.
std::string Dump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0028,0030"),
                                        QStringLiteral("+P"), QStringLiteral("0018,0050"), path});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

// Types into a field as the user would and leaves it.
void Type(QLineEdit* line, const QString& text)
{
    // The callers look the field up as a plain QLineEdit, but typing is a method of NSTextField,
    // hence the cast.
    auto* field = dynamic_cast<NSTextField*>(line);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->typeStringValue(text)) << text.toStdString();
    // Typing alone does not leave the field, so the signal Qt sends on leaving is emitted by hand.
    emit field->editingFinished();
}

// Writes each file of the series into the folder under its own name.
void WriteAll(CDicomSeries& series, const QString& folder)
{
    for (unsigned long i = 0; i < series.GetDicomFileCount(); ++i)
    {
        CDicomFile* file = series.GetDicomFile(i);
        // The name is decoded from UTF-8 and the whole path encoded again for the file system.
        // Writing to a separate folder keeps the originals as they were, which the digest
        // comparison relies on.
        const QString path = QDir(folder).filePath(QString::fromUtf8(file->GetFileName().GetString()));
        ASSERT_TRUE(file->WriteFile(CStringA(QFile::encodeName(path).constData()))) << path.toStdString();
    }
}
} // namespace

// "From Header" is off while the three values are those read, on once any differs, and brings them all back.
TEST(NSPixelSpacingTest, FromHeaderFollowsTheValuesAndRestoresThem)
{
    HelpBookScope help;
    NSMacTestDriver driver;
    NSPixelSpacing panel;
    // The current and the original values start out equal, which is the state where "From Header"
    // has nothing to restore.
    panel.dPixelSpacingX = panel.dOrgPixelSpacingX = 0.5;
    panel.dPixelSpacingY = panel.dOrgPixelSpacingY = 1.0;
    panel.dSliceThickness = panel.dOrgSliceThickness = 2.5;
    driver.answerModal(
        [&](QWidget*)
        {
            auto* fromHeader = panel.outlet<QPushButton>("buttonFromHeader");
            ASSERT_NE(fromHeader, nullptr);
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldPixelSpacingX")->text(), QStringLiteral("0.5"));
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldPixelSpacingY")->text(), QStringLiteral("1"));
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldSliceThickness")->text(), QStringLiteral("2.5"));
            EXPECT_FALSE(fromHeader->isEnabled());
            for (const char* name :
                 {"textFieldPixelSpacingX", "textFieldPixelSpacingY", "textFieldSliceThickness"})
            {
                // Each field is changed and put back on its own, so a comparison that left out one
                // of the three values would fail under that field's name. The typed number differs
                // from all three starting values.
                QLineEdit* field = panel.outlet<QLineEdit>(name);
                const QString old = field->text();
                Type(field, QStringLiteral("0.123456789"));
                EXPECT_TRUE(fromHeader->isEnabled()) << name;
                Type(field, old);
                EXPECT_FALSE(fromHeader->isEnabled()) << name;
            }
            // Two fields are changed before the click, so restoring only the last one edited would
            // not be enough.
            Type(panel.outlet<QLineEdit>("textFieldSliceThickness"), QStringLiteral("3"));
            Type(panel.outlet<QLineEdit>("textFieldPixelSpacingX"), QStringLiteral("0.7"));
            fromHeader->click();
            EXPECT_FALSE(fromHeader->isEnabled());
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldPixelSpacingX")->text(), QStringLiteral("0.5"));
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldSliceThickness")->text(), QStringLiteral("2.5"));
            panel.outlet<QPushButton>("buttonHelp")->click();
            panel.outlet<QPushButton>("buttonCancel")->click();
        });
    EXPECT_EQ(panel.runModal(), 0);
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(
        driver.helpPages[0].toString().endsWith(QStringLiteral("pixel_spacing_slice_thickness_setup.html")));
}

// OK writes the typed values into every file: DCMTK reads them back from the saved files. Cancel, and the
// close box, write nothing: the files saved afterwards hold the old values and the originals are untouched.
TEST(NSPixelSpacingTest, OkWritesEveryFileAndCancelNone)
{
    Fixtures fixtures;
    const QStringList originals = FilesIn(fixtures.path(QStringLiteral("wide")));
    const QByteArray before = Digest(originals);
    NSMacTestDriver driver;
    // Round 0 leaves by the close box and round 1 by Cancel. Each round opens a new series, so
    // nothing can carry over from the one before.
    for (int how = 0; how < 2; ++how)
    {
        auto series = OpenFiles(originals);
        series->SetActiveFrame(1);
        driver.answerModal(
            [&](QWidget* window)
            {
                Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingX")),
                     QStringLiteral("0.3"));
                Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingY")),
                     QStringLiteral("0.4"));
                Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldSliceThickness")),
                     QStringLiteral("1.25"));
                if (how == 0)
                    window->close();
                else
                    window->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
            });
        EXPECT_FALSE(NSPixelSpacing::applyToSeries(series.get()));
        QTemporaryDir saved;
        WriteAll(*series, saved.path());
        for (const QString& path : FilesIn(saved.path()))
        {
            const std::string dump = Dump(path);
            // Pixel Spacing stores the row spacing first, which is Y here, and then the column
            // spacing X. The untouched files therefore read 1.0 and then 0.5, and the doubled
            // backslash in the literal is the single one DICOM puts between values.
            EXPECT_NE(dump.find("[1.0\\0.5]"), std::string::npos) << dump;
            EXPECT_NE(dump.find("[2.5]"), std::string::npos) << dump;
        }
    }
    // The saved copies went to other folders; the digest shows that the files they were read from
    // have not changed by a byte.
    EXPECT_EQ(Digest(originals), before);

    auto series = OpenFiles(originals);
    driver.answerModal(
        [&](QWidget* window)
        {
            Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingX")),
                 QStringLiteral("0.3"));
            Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingY")),
                 QStringLiteral("0.4"));
            // This field is set without the leaving signal, as when OK is pressed while it is
            // still being edited. OK has to read the field's text itself, or the thickness would
            // stay at 2.5.
            window->findChild<QLineEdit*>(QStringLiteral("textFieldSliceThickness"))
                ->setText(QStringLiteral("1.25"));
            window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    EXPECT_TRUE(NSPixelSpacing::applyToSeries(series.get()));
    QTemporaryDir saved;
    WriteAll(*series, saved.path());
    const QStringList written = FilesIn(saved.path());
    // The count is checked first, because the loop below would pass without checking anything if
    // no file had been written.
    ASSERT_EQ(written.size(), 3);
    for (const QString& path : written)
    {
        const std::string dump = Dump(path);
        // X was typed as 0.3 and Y as 0.4, so the file must hold Y before X, with six decimals
        // each.
        EXPECT_NE(dump.find("(0028,0030) DS [0.400000\\0.300000]"), std::string::npos) << dump;
        EXPECT_NE(dump.find("(0018,0050) DS [1.250000]"), std::string::npos) << dump;
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    // A series without files and a null pointer are both answered with false.
    CDicomSeries empty;
    EXPECT_FALSE(NSPixelSpacing::applyToSeries(&empty));
    EXPECT_FALSE(NSPixelSpacing::applyToSeries(nullptr));
}

TEST(NSPhysicalDeltaTest, FieldsShowSixDecimalsAndKeepOnlyNumberCharacters)
{
    NSMacTestDriver driver;
    NSPhysicalDelta panel;
    ASSERT_NE(panel.window(), nullptr);
    auto* x = panel.outlet<QLineEdit>("textFieldDeltaX");
    auto* y = panel.outlet<QLineEdit>("textFieldDeltaY");
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->text(), QStringLiteral("0.0"));
    // The fields start with the text "0.0". Setting zero must still rewrite them as "0.000000", so
    // zero is not treated as nothing to show.
    panel.setDeltaX_andY(0, 0);
    EXPECT_EQ(x->text(), QStringLiteral("0.000000"));
    EXPECT_EQ(y->text(), QStringLiteral("0.000000"));
    panel.setDeltaX_andY(0.01, -0.5);
    EXPECT_EQ(y->text(), QStringLiteral("-0.500000"));

    // Letters go, while digits, point, comma, plus and minus stay in their order: a, b, c, d and e
    // drop out and 1.2,+3-4 is left. The filter looks at single characters only and does not ask
    // whether the rest is a number. With e removed, an exponent cannot be typed either.
    x->setText(QStringLiteral("a1b.2,c+3-d4e"));
    // The change notification is sent by hand and carries the field as its object, which tells the
    // panel which of the two to filter.
    panel.controlTextDidChange(NSNotification(NSControlTextDidChangeNotification, x));
    EXPECT_EQ(x->text(), QStringLiteral("1.2,+3-4"));
    y->setText(QStringLiteral("abc"));
    panel.controlTextDidChange(NSNotification(NSControlTextDidChangeNotification, y));
    EXPECT_EQ(y->text(), QString());
    // The backspace character passes the filter along with the digits.
    EXPECT_EQ(NSPhysicalDelta::FilterDeltaText(QStringLiteral("\b9x")), QStringLiteral("\b9"));

    driver.answerModal(
        [&](QWidget*)
        {
            x->setText(QStringLiteral("0.02"));
            y->setText(QStringLiteral("0.03"));
            panel.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(panel.runModal(), 1);
    double dx = 0, dy = 0;
    panel.getDeltaX_andY(dx, dy);
    EXPECT_DOUBLE_EQ(dx, 0.02);
    EXPECT_DOUBLE_EQ(dy, 0.03);
    // An earlier OK does not make the close box count as OK.
    driver.answerModal([](QWidget* w) { w->close(); });
    // The result belongs to a single run: the 1 from the run above must not still be there when
    // the window is merely closed.
    EXPECT_EQ(panel.runModal(), 0);
}

namespace
{
// Reads the file without text translation, so the \r\n line ends the tests look for are kept. An
// unreadable file gives an empty string, which the checks on its contents then reject.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Finds the column by its identifier, so the tests do not depend on the order in which a panel
// lays out its columns.
QString Cell(NSTableView* view, const char* identifier, NSInteger row)
{
    return view->textAtColumn_row(view->columnWithIdentifier(QString::fromLatin1(identifier)), row);
}
} // namespace

// The current panel lists the frames with pixels, shows the calibration it measures with, exports the
// selections file, warns when the file cannot be created, and measures anew after the spacing changes.
TEST(NSCurrentSelectionInformationTest, ListsExportsAndRecalibrates)
{
    // The first panel is run before any region or calculator is set up, and the second after both.
    // The same buttons can so be seen disabled and then enabled.
    MacHomeScope home;
    HelpBookScope help;
    Fixtures fixtures;
    auto series = OpenFiles(FilesIn(fixtures.path(QStringLiteral("tall"))));
    NSMacTestDriver driver;
    {
        // Nothing selected: no rows, nothing to export, no calculator configured.
        NSCurrentSelectionInformation panel;
        panel.setSeries(series.get());
        driver.answerModal([&](QWidget*) { panel.window()->close(); });
        EXPECT_EQ(panel.runModal(), 0);
        EXPECT_EQ(panel.tableSelectionInformation()->count(), 0);
        EXPECT_FALSE(panel.outlet<QPushButton>("buttonExportToTextFile")->isEnabled());
        EXPECT_FALSE(panel.outlet<QPushButton>("buttonCalculator")->isEnabled());
    }
    // The corners are inclusive: 0 to 11 by 1 to 3 is 12 x 3 = 36 pixels, and 3 to 9 by 2 to 7 is
    // 7 x 6 = 42.
    CRect first(0, 1, 11, 3), last(3, 2, 9, 7);
    series->NewRegion(0, first);
    // The region goes on frame 2 and frame 1 gets none, so the second row has to show frame 0002
    // and not its own row number.
    series->NewRegion(2, last);
    NSUserDefaults::standardUserDefaults().setObject_forKey(QJsonArray{QStringLiteral("/bin/true")},
                                                            QStringLiteral("Calculator"));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("Selections.txt"));
    NSCurrentSelectionInformation panel;
    panel.setSeries(series.get());
    driver.answerModal(
        [&](QWidget*)
        {
            auto* view = panel.outlet<NSTableView>("tableView");
            ASSERT_EQ(view->numberOfRows(), 2);
            EXPECT_EQ(view->selectedRow(), 0);
            EXPECT_EQ(Cell(view, "Frame", 1), QStringLiteral("0002"));
            EXPECT_EQ(Cell(view, "Voxels", 0), QStringLiteral("36"));
            // Areas are in square centimetres while the spacing is in millimetres: 36 x 0.05 x
            // 0.05 = 0.09. Times the thickness of 0.05 cm that makes a volume of 0.0045.
            EXPECT_EQ(Cell(view, "Area", 0), QStringLiteral("0.0900"));
            EXPECT_EQ(Cell(view, "Volume", 0), QStringLiteral("0.0045"));
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldPixelSpacingX")->stringValue(),
                      QStringLiteral("0.5"));
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldPixelSpacingY")->stringValue(),
                      QStringLiteral("0.5"));
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldSliceThickness")->stringValue(),
                      QStringLiteral("0.5"));
            EXPECT_TRUE(panel.outlet<QPushButton>("buttonCalculator")->isEnabled());
            auto* exportButton = panel.outlet<QPushButton>("buttonExportToTextFile");
            ASSERT_TRUE(exportButton->isEnabled());
            // Queued just before each click, because the export button asks for its path at once.
            driver.panelAnswers.push_back(QStringList{file});
            exportButton->click();
            // Folders nothing can be created in, root included: a file, and /proc.
            for (const QString& refused : {file + QStringLiteral("/Selections.txt"),
                                           QStringLiteral("/proc/Selections.txt")})
            {
                // The first of these paths uses the file just exported as if it were a folder, so
                // nothing can be created below it.
                driver.panelAnswers.push_back(QStringList{refused});
                exportButton->click();
                EXPECT_FALSE(QFileInfo::exists(refused));
            }
            // The spacing panel: new values, written, and the table measures with them.
            driver.answerModal(
                [&](QWidget* spacing)
                {
                    // These are the spacings to be stored in the files; the fields in the panel
                    // behind show those of the displayed image, which come out different for X.
                    spacing->findChild<NSTextField*>(QStringLiteral("textFieldPixelSpacingX"))
                        ->setStringValue("0.2");
                    spacing->findChild<NSTextField*>(QStringLiteral("textFieldPixelSpacingY"))
                        ->setStringValue("0.2");
                    spacing->findChild<NSTextField*>(QStringLiteral("textFieldSliceThickness"))
                        ->setStringValue("4");
                    spacing->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
                });
            panel.outlet<QPushButton>("buttonSetPixelSpacingAndSliceThickness")->click();
            // The shown image stays stretched twice sideways: a shown pixel is 0.1 wide and 0.2 high.
            EXPECT_EQ(Cell(view, "Area", 0), QStringLiteral("0.0072"));
            // In centimetres a shown pixel is now 0.01 x 0.02, so the area is 36 x 0.0002 =
            // 0.0072. With a thickness of 0.4 cm the volume is 0.00288, shown as 0.0029.
            EXPECT_EQ(Cell(view, "Volume", 0), QStringLiteral("0.0029"));
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldPixelSpacingX")->stringValue(),
                      QStringLiteral("0.1"));
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldSliceThickness")->stringValue(),
                      QStringLiteral("4"));
            // Measuring anew must not lose the row the user had selected.
            EXPECT_EQ(view->selectedRow(), 0);
            panel.outlet<QPushButton>("buttonHelp")->click();
            panel.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
    // One save panel for the export that worked and one for each of the two refused paths.
    ASSERT_EQ(driver.panels.size(), 3u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("txt")});
    const QStringList lines = ReadText(file).split(QStringLiteral("\r\n"));
    // A heading, two rows and the empty piece after the last line end make four.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0000\t36\t")));
    // The export ran before the spacing was changed, so the file holds the first measurements.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t0.0900\t0.0045"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("0002\t42\t")));
    ASSERT_EQ(driver.alerts.size(), 2u);
    for (const auto& alert : driver.alerts)
        EXPECT_EQ(alert.messageText, QStringLiteral("The file could not be created"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    // Hidden files are counted too, so a temporary file left under a dotted name would be noticed.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(
        driver.helpPages[0].toString().endsWith(QStringLiteral("selection_current_selection_info.html")));
}

// Kept selections: the buttons follow the table's selection, the colour well shows and sets the chosen
// selection's colour, a kept selection goes back to being the current one, and both exports write.
TEST(NSKeptSelectionInformationTest, RemovesRestoresRecoloursAndExports)
{
    HelpBookScope help;
    Fixtures fixtures;
    auto series = OpenFiles(FilesIn(fixtures.path(QStringLiteral("wide"))));
    series->SetActiveFrame(1);
    CDicomFrame* frame = series->GetFrame(1);
    // With inclusive corners these hold 2 x 2 = 4, 4 x 4 = 16 and 8 x 12 = 96 pixels. The sizes
    // all differ, so a count is enough to tell which selection a row stands for.
    const CRect rects[3] = {CRect(0, 0, 1, 1), CRect(2, 2, 5, 5), CRect(0, 0, 7, 11)};
    for (CRect rc : rects)
    {
        series->NewRegion(1, rc);
        unsigned int colour = 0x102030;
        frame->KeepSelection(&colour);
    }
    CRect none(0, 0, 0, 0);
    // Replaces the current region, which was still the last rectangle kept, before the panel
    // opens.
    series->NewRegion(1, none);
    QTemporaryDir out;
    NSMacTestDriver driver;
    NSKeptSelectionInformation panel;
    panel.setSeries(series.get());
    driver.answerModal(
        [&](QWidget*)
        {
            auto* view = panel.outlet<NSTableView>("tableView");
            auto* well = panel.outlet<NSColorWell>("colorWell");
            ASSERT_TRUE(view && well);
            ASSERT_EQ(view->numberOfRows(), 3);
            // All three selections lie on frame 1, yet the third row reads 0002: in this panel the
            // column numbers the kept selections from zero.
            EXPECT_EQ(Cell(view, "Frame", 2), QStringLiteral("0002"));
            EXPECT_EQ(Cell(view, "Voxels", 1), QStringLiteral("16"));
            EXPECT_TRUE(panel.outlet<QPushButton>("buttonRemove")->isEnabled());
            EXPECT_TRUE(well->isEnabled());
            // The well shows the colour of the selected row. Colours are packed as 0xRRGGBB, so
            // the green part of 0x102030 is 0x20.
            EXPECT_NEAR(well->color().greenComponent(), 0x20 / 255.0, 1e-9);
            // Without a row the actions on a single selection have no target. The table export
            // stays on because it writes the whole list.
            view->deselectAll();
            for (const char* name : {"buttonRemove", "buttonRemoveAll", "buttonExportToTextFile",
                                     "buttonSetAsSelection", "buttonChangeColor"})
                EXPECT_FALSE(panel.outlet<QPushButton>(name)->isEnabled()) << name;
            EXPECT_FALSE(well->isEnabled());
            EXPECT_TRUE(panel.outlet<QPushButton>("buttonExportTableToTextFile")->isEnabled());

            view->selectRowIndexes_byExtendingSelection(NSIndexSet{1}, false);
            panel.outlet<QPushButton>("buttonChangeColor")->click();
            // The colour panel is shared, so the pick reaches this selection only because Change
            // Color has made the panel's well the active one.
            NSColorPanel::sharedColorPanel().pickColor(
                NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0.5, 0, 1));
            MCRegion* second = nullptr;
            ASSERT_TRUE(series->GetSelection(1, &second));
            // Red 1 becomes FF, green 0.5 x 255 = 127.5 rounds up to 128, which is 80 in hex, and
            // blue 0 stays 00.
            EXPECT_EQ(second->GetColor(), 0xFF8000);

            driver.panelAnswers.push_back(QStringList{out.filePath(QStringLiteral("pixels.txt"))});
            panel.outlet<QPushButton>("buttonExportToTextFile")->click();
            driver.panelAnswers.push_back(QStringList{out.filePath(QStringLiteral("table.txt"))});
            panel.outlet<QPushButton>("buttonExportTableToTextFile")->click();

            panel.outlet<QPushButton>("buttonSetAsSelection")->click();
            // The restored selection leaves the kept list, so the 2 x 2 and 8 x 12 ones remain and
            // the first of them is selected. Remove then takes the 2 x 2 one, which leaves 96
            // pixels in the only row.
            EXPECT_EQ(view->numberOfRows(), 2);
            EXPECT_EQ(view->selectedRow(), 0);
            EXPECT_EQ(frame->GetRegion()->GetPixelNumber(), 16);
            panel.outlet<QPushButton>("buttonRemove")->click();
            EXPECT_EQ(view->numberOfRows(), 1);
            EXPECT_EQ(Cell(view, "Voxels", 0), QString::number(8 * 12));
            panel.outlet<QPushButton>("buttonRemoveAll")->click();
            EXPECT_EQ(view->numberOfRows(), 0);
            EXPECT_FALSE(panel.outlet<QPushButton>("buttonSetAsSelection")->isEnabled());
            panel.outlet<QPushButton>("buttonHelp")->click();
            panel.window()->close();
        });
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_EQ(series->GetSelectionCount(), 0u);
    // The colour panel outlives this one, so closing must detach the well; otherwise a later pick
    // would go to a well that no longer exists.
    EXPECT_EQ(NSColorPanel::sharedColorPanel().activeWell(), nullptr);
    ASSERT_EQ(driver.panels.size(), 2u);
    EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("txt")});
    const QStringList pixels =
        ReadText(out.filePath(QStringLiteral("pixels.txt"))).split(QStringLiteral("\r\n"));
    // The shown 4 x 4 rectangle holds the centres of 4 x 2 stored pixels (rows are shown doubled): the
    // listing lists those, at their stored positions.
    ASSERT_EQ(pixels.size(), 10);
    // Ten pieces are the heading, eight pixels and the empty end. Shown rows 2 to 5 halve to
    // stored rows 1 and 2 while the columns stay 2 to 5, so the listing runs from 2,1 to 5,2.
    EXPECT_EQ(pixels[0], QStringLiteral("XPos\tYPos\tLuminance"));
    EXPECT_TRUE(pixels[1].startsWith(QStringLiteral("2\t1\t")));
    EXPECT_TRUE(pixels[8].startsWith(QStringLiteral("5\t2\t")));
    const QStringList table =
        ReadText(out.filePath(QStringLiteral("table.txt"))).split(QStringLiteral("\r\n"));
    // The table was exported before anything was removed: a heading, three rows and the empty
    // piece after the last line end.
    ASSERT_EQ(table.size(), 5);
    EXPECT_TRUE(table[0].startsWith(QStringLiteral("ROI\t")));
    EXPECT_TRUE(table[2].startsWith(QStringLiteral("0001\t16\t")));
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toString().endsWith(QStringLiteral("/selection_info.html")));
}

// One region in centimetres with deltas of 0.01 is chosen at load; 1000 pixels measure 0.1000 in the table
// and 0.10 in the file. New deltas from the sheet change the areas at once and stay with the open file.
TEST(NSUSSelectionInfoTest, RegionChoiceDeltaSheetAndExport)
{
    Fixtures fixtures;
    auto series = OpenFiles({fixtures.path(QStringLiteral("us.dcm"))});
    // Inclusive corners again: 40 x 25 = 1000 pixels, and 1000 x 0.01 x 0.01 gives the area of 0.1
    // square centimetres.
    CRect rc(0, 0, 39, 24);
    series->NewRegion(0, rc);
    QTemporaryDir out;
    NSMacTestDriver driver;
    NSUSSelectionInfo panel;
    panel.setSeries(series.get());
    driver.answerModal(
        [&](QWidget*)
        {
            auto* view = panel.outlet<NSTableView>("tableView");
            auto* combo = panel.outlet<NSComboBox>("comboRegion");
            ASSERT_TRUE(view && combo);
            ASSERT_EQ(combo->numberOfItems(), 2);
            EXPECT_EQ(combo->itemObjectValueAtIndex(0), QStringLiteral("None"));
            EXPECT_EQ(combo->itemObjectValueAtIndex(1), QStringLiteral("1: Tissue"));
            EXPECT_EQ(combo->indexOfSelectedItem(), 1);
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldPhysicalDeltaX")->stringValue(),
                      QStringLiteral("0.010000"));
            // This table opens without a selected row, and the export below works all the same.
            EXPECT_EQ(view->selectedRow(), -1);
            EXPECT_EQ(Cell(view, "Area", 0), QStringLiteral("0.1000"));
            EXPECT_EQ(Cell(view, "Units X", 0), QStringLiteral("cm"));
            EXPECT_EQ(Cell(view, "Units Y", 0), QStringLiteral("cm"));
            driver.panelAnswers.push_back(QStringList{out.filePath(QStringLiteral("us.txt"))});
            panel.outlet<QPushButton>("buttonExportToTextFile")->click();

            // Without a region there is no physical scale, so area and units become empty and the
            // delta fields return to "0.0". Choosing the region again brings the values back,
            // which the sheet steps below need.
            combo->clickItemAtIndex(0);
            EXPECT_EQ(Cell(view, "Area", 0), QString());
            EXPECT_EQ(Cell(view, "Units X", 0), QString());
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldPhysicalDeltaY")->stringValue(),
                      QStringLiteral("0.0"));
            combo->clickItemAtIndex(1);

            // Cancel and the sheet's close box change no delta, whatever the fields hold.
            for (int ending = 0; ending < 2; ++ending)
            {
                // Ending 0 is Cancel and ending 1 the close box. Only the X field is changed; had
                // 0.5 been taken over, the area would come out at 5 instead of 0.1.
                driver.answerModal(
                    [&](QWidget* sheet)
                    {
                        sheet->findChild<NSTextField*>(QStringLiteral("textFieldDeltaX"))->setStringValue("0.5");
                        if (ending == 0)
                            sheet->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
                        else
                            sheet->close();
                    });
                panel.outlet<QPushButton>("buttonSetPhysicalDeltaXandY")->click();
                EXPECT_EQ(Cell(view, "Area", 0), QStringLiteral("0.1000"));
            }

            driver.answerModal(
                [&](QWidget* sheet)
                {
                    // The sheet opens with the deltas in force, so nothing of the abandoned 0.5
                    // may be left in the field.
                    EXPECT_EQ(
                        sheet->findChild<NSTextField*>(QStringLiteral("textFieldDeltaX"))->stringValue(),
                        QStringLiteral("0.010000"));
                    sheet->findChild<NSTextField*>(QStringLiteral("textFieldDeltaX"))->setStringValue("0.02");
                    sheet->findChild<NSTextField*>(QStringLiteral("textFieldDeltaY"))
                        ->setStringValue("-0.03");
                    sheet->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
                });
            panel.outlet<QPushButton>("buttonSetPhysicalDeltaXandY")->click();
            // 1000 x 0.02 x 0.03 = 0.6. The minus sign of the Y delta stays in its field but does
            // not make the area negative.
            EXPECT_EQ(Cell(view, "Area", 0), QStringLiteral("0.6000"));
            EXPECT_EQ(panel.outlet<NSTextField>("textFieldPhysicalDeltaY")->stringValue(),
                      QStringLiteral("-0.030000"));
            panel.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(panel.runModal(), 1);
    const QString text = ReadText(out.filePath(QStringLiteral("us.txt")));
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Frame\tVoxels\tMin\tMax\tMean\tStdDev\tArea\tUnits (X)\tUnits (Y)\r\n0000\t1000\t")));
    // The file gives the area with two decimals where the table shows four. It was written before
    // the deltas were changed, so it still holds 0.10.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\t0.10\tcm\tcm\t\t\r\n"))) << text.toStdString();

    // The kept form opened again on the same file measures with the corrected deltas.
    series->GetFrame(0)->KeepSelection(nullptr);
    // This is a different panel object on the same series, so the area of 0.6000 can come only
    // from deltas stored outside the first panel.
    NSUSROIInfo kept;
    kept.setSeries(series.get());
    driver.answerModal(
        [&](QWidget*)
        {
            auto* view = kept.outlet<NSTableView>("tableView");
            ASSERT_EQ(view->numberOfRows(), 1);
            EXPECT_EQ(Cell(view, "Area", 0), QStringLiteral("0.6000"));
            EXPECT_FALSE(kept.outlet<QPushButton>("buttonRemove")->isEnabled());
            driver.panelAnswers.push_back(QStringList{out.filePath(QStringLiteral("kept.txt"))});
            kept.outlet<QPushButton>("buttonExportTableToTextFile")->click();
            kept.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(kept.runModal(), 1);
    const QString table = ReadText(out.filePath(QStringLiteral("kept.txt")));
    EXPECT_TRUE(table.startsWith(QStringLiteral("ROI\tVoxels\t")));
    // The kept table, too, is written with two decimals, now from the corrected deltas.
    EXPECT_TRUE(table.endsWith(QStringLiteral("\t0.60\tcm\tcm\t\t\r\n"))) << table.toStdString();
    EXPECT_EQ(driver.unansweredModals, 0);
}
