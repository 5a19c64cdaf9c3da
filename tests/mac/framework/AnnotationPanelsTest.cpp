// The annotation dialogs driven offscreen: colours through the well and the shared colour panel, the
// font pop-up against fc-list, the text converted through the file's character set (pydicom writes
// it), the enabling rules, the overlay choices and the close box as Cancel.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "MacTestSupport.h"
#include "NSAddAnnotation.h"
#include "NSAnnotationProperties.h"
#include "NSButtonColor.h"
#include "NSColorPanel.h"
#include "NSColorWell.h"
#include "NSMacTestDriver.h"
#include "NSSelectAnnotations.h"
#include "NSPopUpButton.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "PanelTestSupport.h"

#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace
{
// One file written by pydicom (ISO_IR 100) opened as a series.
struct SeriesFixture
{
    // Runs the script to write a file IM1 into the temporary folder, reads it and wraps it in a
    // series. The spec is a list of Name=value parts joined by "|", for example
    // "Rows=8|Columns=16". Failures are recorded with EXPECT because the fatal ASSERT macros
    // return from the function and cannot be used in a constructor; the remaining steps still run
    // after one.
    explicit SeriesFixture(const QString& spec)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), folder.path(),
                 QStringLiteral("IM1|") + spec});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        auto* file = new CDicomFile;
        const CStringA path(QFile::encodeName(folder.filePath(QStringLiteral("IM1"))).constData());
        EXPECT_TRUE(file->ReadFile(path, false));
        file->CreatePathStrings(path);
        std::vector<CDicomFile*> files{file};
        series = std::make_unique<CDicomSeries>(files);
    }
    // Declared before the series, so the series is destroyed first and its file stays on disk as
    // long as it lives.
    QTemporaryDir folder;
    std::unique_ptr<CDicomSeries> series;
};

// Takes the colour as 0xRRGGBB and fills the struct from the lowest byte up, blue first: 0x336699
// gives 0x99, 0x66, 0x33 and a zero fourth byte.
CAnnotation TextAnnotation(uint32_t color, const char* font)
{
    CAnnotation a(_MANNOTATION::TEXT);
    a.SetText("note");
    a.SetFontName(font);
    a.SetColor(_MRGBQUAD{uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), 0});
    return a;
}
} // namespace

TEST(AnnotationPanelsTest, TheWellShowsTheAnnotationColourAndPicksAreStoredRounded)
{
    const struct
    {
        // Colours whose channels are plain fractions of 255: 0x33 is 51, or 0.2, 0x66 is 102, or
        // 0.4, and 0x99 is 153, or 0.6.
        uint32_t stored;
        double r, g, b;
    } shown[] = {{0x0000FF, 0, 0, 1}, {0xFF0000, 1, 0, 0}, {0x336699, 0.2, 0.4, 0.6}};
    const struct
    {
        // The values tell rounding from truncation: 0.5 * 255 = 127.5 is stored as 0x80, 0.998 *
        // 255 = 254.49 as 0xFE, 0.003 * 255 = 0.765 as 1 and 0.001 * 255 = 0.255 as 0.
        double r, g, b;
        uint32_t stored;
    } picked[] = {
        {1, 0, 0, 0xFF0000}, {0, 0, 1, 0x0000FF}, {0.5, 0.2, 0.998, 0x8033FE}, {0.001, 0.003, 0, 0x000100}};
    NSMacTestDriver driver;
    for (const auto& s : shown)
    {
        const CAnnotation a = TextAnnotation(s.stored, "DejaVu Sans");
        NSAnnotationProperties panel;
        panel.setAnnotation(&a);
        ASSERT_NE(panel.window(), nullptr);
        EXPECT_EQ(panel.colorWell()->color(),
                  NSColor::colorWithCalibratedRed_green_blue_alpha(s.r, s.g, s.b, 1))
            << std::hex << s.stored;
    }
    for (const auto& p : picked)
    {
        const CAnnotation a = TextAnnotation(0x0000FF, "DejaVu Sans");
        NSAnnotationProperties panel;
        panel.setAnnotation(&a);
        // The answer is queued before runModal(), which returns only when the dialog has been
        // closed; the clicks run inside that call.
        driver.answerModal(
            [&](QWidget*)
            {
                // The click makes this well the active one, so the colour picked in the shared
                // panel reaches it.
                Click(panel, "colorWell");
                NSMacTestDriver::pickColor(
                    NSColor::colorWithCalibratedRed_green_blue_alpha(p.r, p.g, p.b, 1));
                Click(panel, "buttonOK");
            });
        EXPECT_EQ(panel.runModal(), 1);
        EXPECT_EQ(panel.getAnnotation().GetColor().ToUInt(), p.stored) << std::hex << p.stored;
        // Closing hides the shared panel and lets the well go.
        EXPECT_FALSE(NSColorPanel::sharedColorPanel().isVisible());
        EXPECT_EQ(NSColorPanel::sharedColorPanel().activeWell(), nullptr);
    }
}

TEST(AnnotationPanelsTest, FontsAreSortedCaseInsensitivelyAndCancelOrTheCloseBoxChangesNothing)
{
    // fc-list supplies the expected families, so without it there is nothing to compare with.
    if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty()) GTEST_SKIP() << "no fc-list";
    QStringList expected = FcListFamilies();
    // The expected list is put into the order the pop-up promises, so the order in which fc-list
    // reports the families does not matter.
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b)
              { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });

    NSMacTestDriver driver;
    // One annotation serves all three endings, so a change that leaked into it would show in the
    // next round or in the checks after the loop.
    const CAnnotation original = TextAnnotation(0x0000FF, "DejaVu Sans");
    QStringList listed;
    QString selected;
    for (int ending = 0; ending < 3; ++ending) // OK, Cancel, the close box
    {
        NSAnnotationProperties panel;
        panel.setAnnotation(&original);
        driver.answerModal(
            [&](QWidget* window)
            {
                NSPopUpButton* fonts = panel.popupFontList();
                // The list outlives the round; without clearing, the second round would compare
                // the families twice over.
                listed.clear();
                for (int i = 0; i < fonts->count(); ++i)
                    listed << fonts->itemText(i);
                selected = fonts->currentText();
                fonts->setCurrentIndex(fonts->findText(QStringLiteral("Liberation Serif")));
                // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so
                // the signal is sent by hand to make the dialog take the font.
                emit fonts->activated(fonts->currentIndex()); // the user's choice
                Click(panel, "colorWell");
                NSMacTestDriver::pickColor(NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0, 0, 1));
                if (ending == 0) Click(panel, "buttonOK");
                if (ending == 1) Click(panel, "buttonCancel");
                if (ending == 2) window->close();
            });
        EXPECT_EQ(panel.runModal(), ending == 0 ? 1 : 0);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(selected, QStringLiteral("DejaVu Sans"));
        // The dialog's own copy changed either way; the caller takes it only after a 1.
        EXPECT_STREQ(panel.getAnnotation().GetFontName(), "Liberation Serif");
        EXPECT_EQ(panel.getAnnotation().GetColor().ToUInt(), 0xFF0000u);
    }
    // The annotation passed by pointer is left alone even after OK; the result is to be had from
    // getAnnotation() only.
    EXPECT_STREQ(original.GetFontName(), "DejaVu Sans");
    EXPECT_EQ(original.GetColor().ToUInt(), 0x0000FFu);

    // A face no installed family carries shows the family standing in for it (the box is never
    // empty), and the name stays the annotation's until a family is chosen.
    const CAnnotation geneva = TextAnnotation(0, "Geneva");
    NSAnnotationProperties panel;
    panel.setAnnotation(&geneva);
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_EQ(panel.popupFontList()->currentText(), QFontInfo(QFont(QStringLiteral("Geneva"))).family());
    EXPECT_GE(panel.popupFontList()->currentIndex(), 0);
    EXPECT_STREQ(panel.getAnnotation().GetFontName(), "Geneva");
}

TEST(AnnotationPanelsTest, AddAnnotationEnablesByTheSeriesAndConvertsTheTextThroughItsCharacterSet)
{
    // The fixtures own their series and the panels get bare pointers, so the fixtures must outlive
    // every panel that uses them.
    SeriesFixture single(QStringLiteral("Rows=8|Columns=16"));
    SeriesFixture multi(QStringLiteral("Frames=3"));
    CDicomSeries plain; // no series of DICOM files
    const struct
    {
        // Taking text from the header needs a series of DICOM files; applying to all frames needs
        // more than one frame as well. No series and a series without files therefore disable
        // both, the single frame only the first choice.
        CDicomSeries* series;
        bool allFrames, fromHeader;
    } cases[] = {{nullptr, false, false},
                 {&plain, false, false},
                 {single.series.get(), false, true},
                 {multi.series.get(), true, true}};
    for (const auto& c : cases)
    {
        NSAddAnnotation panel;
        panel.setDicomSeries(c.series);
        ASSERT_NE(panel.window(), nullptr);
        EXPECT_EQ(panel.checkBoxApplyToAllFrames()->isEnabled(), c.allFrames);
        EXPECT_EQ(panel.buttonFromHeader()->isEnabled(), c.fromHeader);
    }

    SeriesFixture latin(QStringLiteral("Rows=8|Columns=16|PatientName=M\u00fcller^J\u00f6rg"));
    HelpBookScope help;
    NSMacTestDriver driver;
    CAnnotation a(_MANNOTATION::TEXT);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" would become part of \xDF.
    a.SetText("Gr\xFC\xDF"
              "e"); // ISO 8859-1 bytes, as the file's character set stores them
    NSAddAnnotation panel;
    panel.setDicomSeries(latin.series.get());
    panel.setAnnotation(&a);
    QString before, after;
    // Two answers are queued, and their order matters: this one serves the annotation dialog, the
    // next one the tag picker that opens while this one is still running.
    driver.answerModal(
        [&](QWidget*)
        {
            before = panel.textFieldAnnotationText()->stringValue();
            Click(panel, "buttonHelp");
            // The picker runs as a nested modal dialog inside this click, so the text read on the
            // next line is already the one it brought back.
            Click(panel, "buttonFromHeader");
            after = panel.textFieldAnnotationText()->stringValue();
            NSMacTestDriver::click(panel.checkBoxApplyToAllFrames()); // disabled: one frame
            Click(panel, "buttonOK");
        });
    // The tag picker: the Patient's Name row.
    driver.answerModal(
        [&](QWidget* picker)
        {
            auto* table = picker->findChild<NSTableView*>(QStringLiteral("tableView"));
            EXPECT_NE(table, nullptr);
            // A missing table is recorded as a failure above and skips the loop, so the picker
            // still gets closed below.
            for (NSInteger r = 0; table && r < table->numberOfRows(); ++r)
            {
                // The first two columns hold the group and the element in hexadecimal. Text that
                // is no number converts to 0 and matches neither.
                if (table->textAtColumn_row(0, r).toUInt(nullptr, 16) == 0x0010 &&
                    table->textAtColumn_row(1, r).toUInt(nullptr, 16) == 0x0010)
                    table->selectRowIndexes_byExtendingSelection({NSUInteger(r)}, false);
            }
            NSMacTestDriver::click(picker->findChild<QPushButton*>(QStringLiteral("buttonOK")));
            // A picker that found no row must not hang the test.
            if (picker->isVisible())
                NSMacTestDriver::click(picker->findChild<QPushButton*>(QStringLiteral("buttonCancel")));
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(before, QStringLiteral("Gr\u00fc\u00dfe"));
    EXPECT_EQ(after, QStringLiteral("M\u00fcller^J\u00f6rg"));
    // The click on the disabled box had no effect, so the choice stays off.
    EXPECT_FALSE(panel.getApplyToAllFrames());
    const CAnnotation result = panel.getAnnotation();
    // The name went from the file's bytes to Unicode in the text field and back to ISO 8859-1
    // bytes: U+00FC is FC again and U+00F6 is F6.
    EXPECT_STREQ(result.GetText(), "M\xFCller^J\xF6rg");
    // The test sets no parent rectangle; the dialog takes it from the image, 16 columns wide and 8
    // rows high.
    EXPECT_EQ(result.GetParentRect(), CRect(0, 0, 16, 8));
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(
        driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/Book/tools_annotation_text.html")));

    // Without a file the text is taken and given back as it is; the close box answers 0.
    NSAddAnnotation bare;
    CAnnotation b(_MANNOTATION::TEXT);
    b.SetText("plain");
    bare.setAnnotation(&b);
    driver.answerModal(
        [&](QWidget* window)
        {
            EXPECT_EQ(bare.textFieldAnnotationText()->stringValue(), QStringLiteral("plain"));
            bare.textFieldAnnotationText()->typeStringValue(QStringLiteral("changed"));
            window->close();
        });
    EXPECT_EQ(bare.runModal(), 0);
    // Covers the whole test: the picker and both annotation dialogs each met a queued answer.
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(AnnotationPanelsTest, OverlayChoicesLastUntilChangedAndCancelKeepsThem)
{
    NSMacTestDriver driver;
    // Opens a new panel for each run, so whatever carries over from one run to the next is held by
    // the class and not by a dialog. A null toggle clicks no box, and a null ending uses the close
    // box.
    const auto run = [&](const char* toggle, const char* ending)
    {
        NSSelectAnnotations panel;
        driver.answerModal(
            [&](QWidget* window)
            {
                if (toggle) Click(panel, toggle);
                if (ending)
                    Click(panel, ending);
                else
                    window->close();
            });
        return panel.runModal();
    };
    EXPECT_TRUE(NSSelectAnnotations::getDrawOverlays());
    EXPECT_EQ(run("checkOverlays", "buttonOK"), 1);
    EXPECT_FALSE(NSSelectAnnotations::getDrawOverlays());
    // OK stores the one box that was clicked as changed and the others as they were.
    EXPECT_TRUE(NSSelectAnnotations::getDrawAnnotations() && NSSelectAnnotations::getDrawTextsAndArrows() &&
                NSSelectAnnotations::getDrawMeasurements() && NSSelectAnnotations::getDrawROIs() &&
                NSSelectAnnotations::getDrawKeptSelections());
    // The box opens unticked now, so the click ticks it, and Cancel has to drop that tick.
    EXPECT_EQ(run("checkOverlays", "buttonCancel"), 0);
    EXPECT_FALSE(NSSelectAnnotations::getDrawOverlays());
    EXPECT_EQ(run("checkOverlays", nullptr), 0); // the close box
    EXPECT_FALSE(NSSelectAnnotations::getDrawOverlays());
    EXPECT_EQ(run("checkROIs", "buttonOK"), 1); // the box showed the stored state, unticked
    // Had the overlay box opened ticked, this OK would have switched the overlays back on.
    EXPECT_FALSE(NSSelectAnnotations::getDrawOverlays());
    EXPECT_FALSE(NSSelectAnnotations::getDrawROIs());
    // Both choices are switched back on, since they are static and would otherwise carry over into
    // later tests.
    EXPECT_EQ(run("checkOverlays", "buttonOK"), 1);
    EXPECT_EQ(run("checkROIs", "buttonOK"), 1);
    EXPECT_TRUE(NSSelectAnnotations::getDrawOverlays() && NSSelectAnnotations::getDrawROIs());
}

TEST(AnnotationPanelsTest, ColourButtonStartsWhiteAndPaintsItsColour)
{
    NSButtonColor button;
    // No nib loads this button, so the test makes the call that sets its starting colour.
    button.awakeFromNib();
    EXPECT_EQ(button.getColor(), NSColor::whiteColor());
    const NSColor teal = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0.5, 0.5, 0.75);
    button.setColor(teal);
    EXPECT_EQ(button.getColor(), teal);
    // Opaque this time, so that the pixel read below is not a blend with what lies behind the
    // button.
    button.setColor(NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0.5, 0.5, 1));
    button.resize(20, 10);
    const QImage picture = button.grab().toImage();
    // The pixel lies in the middle of the 20 by 10 button, away from any edge. The channel 0.5
    // gives 127.5, painted as 128.
    EXPECT_EQ(picture.pixelColor(10, 5).rgb(), qRgb(0, 128, 128));
}
