// The option windows of the Options menu, driven as the user drives them: what each choice changes at
// once, what OK stores and Cancel puts back, and what the next start reads from the stored defaults.
#include "AppTestSupport.h"
#include "CDicom.h"
#include "CDicomDictionary.h"
#include "CDicomDir.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomLib.h"
#include "ImageSaving.h"
#include "NSAnnotationFontSetup.h"
#include "NSButtonColor.h"
#include "NSColorPanel.h"
#include "NSComboBox.h"
#include "NSDefaultAnnotation.h"
#include "NSDefaultAnnotations.h"
#include "NSFontManager.h"
#include "NSFontPanel.h"
#include "NSMenu.h"
#include "NSMouseOption.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTableView.h"
#include "NSTagDictionary.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QJsonArray>
#include <QLabel>

using apptest::Shell;

namespace
{
// Red 255 and half green, given to five of the six drawing colours by BuiltInOptions. The tests
// compare with it after Cancel, and in packed form where alpha plays no part.
const NSColor kOrange = NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0.5, 0, 1);

// Starts the application in the given shell. The port goes into the shell's defaults before
// launch(), so that the start can already read it; the tests here don't use the returned number.
int Launch(Shell& shell)
{
    const int port = apptest::FreePort();
    shell.defaults().setInteger_forKey(port, QStringLiteral("Client Port"));
    shell.launch();
    return port;
}

// The options a new process starts with, before anything is loaded.
void BuiltInOptions()
{
    // These are globals and static members, so they outlive a Shell and keep what the previous
    // test set. An option that a test here changes needs its line in this function, or its value
    // leaks into the following tests.
    CDicom::m_strSOPInstanceUIDRoot = "1.2.999.80261734.72310.1.4";
    CDicom::m_strSeriesUIDRoot = "1.2.999.80261734.72310.1.3";
    CDicom::m_strStudyUIDRoot = "1.2.999.80261734.72310.1.2";
    for (NSColor* c : {&colorAnnotation, &colorDistance, &colorAngle, &colorROI, &colorPolyline})
        *c = kOrange;
    // The overlay colour stays out of the loop above because it begins as magenta, which also lets
    // a test tell a stored black from a value that was left alone.
    colorOverlay = NSColor::magentaColor();
    strAnnotationFontName = strMeasurementFontName = QStringLiteral("Geneva");
    nAnnotationFontFactor = nMeasurementFontFactor = 50;
    nAnnotationLineWidth = 1;
    LoadMouseOptionsDefaults();
    g_bLoadSeriesAutomatically = g_bShowAnnotationsInUS = g_bDrawShapeCenter = false;
    g_bShowAnnotationsInOT = true;
    g_bUseExtDictionary = false;
    g_strExtDictionaryFile = "";
    CDicomDir::m_bUseSizesInDICOMDIR = false;
    CDicomDir::m_bOneSeriesPerUSFile = CDicomDir::m_bOneSeriesPerMGFile = false;
    // Resetting the flag and the path does not by itself touch the entries already in memory. The
    // dictionary test ends with a site file loaded, so the dictionary is initialised again here
    // without one.
    g_clDicomDictionary.InitializeDictionary(nullptr);
}

// Resets the options on both sides of a test: before it, so that the result does not depend on
// what ran earlier in the process, and after it, so that other suites inherit nothing. Shells are
// locals of the test bodies, so they are already destroyed when TearDown runs.
class OptionWindows : public ::testing::Test
{
  protected:
    void SetUp() override { BuiltInOptions(); }
    void TearDown() override { BuiltInOptions(); }
};

// The stored defaults of the shell that ends now, and a new shell over the same home started on them as
// the next start is.
QByteArray StoredDefaults()
{
    // Call this after terminate() and while the ending shell is still in scope, as both callers
    // do. If the file cannot be opened, the failure is recorded and an empty array comes back;
    // EXPECT is used because ASSERT cannot return from a function with a result.
    QFile f(NSUserDefaults::standardPath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Plays the next program start within the same process. The order matters: the globals are reset
// first, so that a value left in memory cannot pass for one read from storage, then the file is
// written, and only then does the launch read it. A fatal failure while writing skips the launch
// but returns to the caller.
void Restart(Shell& next, const QByteArray& stored)
{
    BuiltInOptions();
    ASSERT_NO_FATAL_FAILURE(apptest::WriteStoredDefaults(stored));
    Launch(next);
}

// Gives null when there is no main menu, no Options item or no submenu. The tests use tag 14030
// for the mouse window, 14050 for the other options, 14060 for the UID roots, 14070 for fonts and
// colours and 14080 for the default annotations.
NSMenuItem* OptionsItem(NSInteger tag)
{
    NSMenuItem* options =
        NSApp->mainMenu() ? NSApp->mainMenu()->itemWithTitle(QStringLiteral("Options")) : nullptr;
    return options && options->submenu() ? options->submenu()->itemWithTag(tag) : nullptr;
}

// Opens an option window through its menu item. For a modal window the answering handler has to be
// queued with answerModal before this call, and the results are checked after it. The font window
// (14070) is driven after the call instead.
void Choose(NSInteger tag)
{
    NSMenuItem* item = OptionsItem(tag);
    ASSERT_NE(item, nullptr) << tag;
    EXPECT_TRUE(item->sendAction());
}

// Looks through the whole tree below the window for an object with this name and of type T, so a
// control of the right name but another class counts as missing. A miss records a failure and
// still returns null, which is why Click tests the pointer.
template <class T> T* Child(QWidget* window, const char* name)
{
    T* child = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Searching by the common base class lets one helper serve push buttons, check boxes and radio
// buttons. A click on a check box toggles it, so the result depends on its state before.
void Click(QWidget* window, const char* name)
{
    if (auto* button = Child<QAbstractButton>(window, name)) NSMacTestDriver::click(button);
}

// Gives a stored value as text, so that a missing key can be told from a zero or an empty string.
// Numbers lose their fraction: 255.0 reads as "255". Other kinds, such as arrays or booleans, come
// out as "0", so use this for strings and numbers, or just to see that a key is absent.
NSString Stored(const char* key)
{
    const QJsonValue v = NSUserDefaults::standardUserDefaults().objectForKey(QString::fromLatin1(key));
    return v.isUndefined() ? QStringLiteral("<absent>")
           : v.isString()  ? v.toString()
                           : QString::number(qint64(v.toDouble()));
}

// The colour a user picks in the shared chooser, as its signal reports it.
void PickInChooser(const NSColor& color)
{
    // Emitting the signal reaches the connected slots but does not change the dialog's own current
    // colour, so later checks must look at the options and the colour button and not at the
    // dialog.
    auto* chooser = qobject_cast<QColorDialog*>(NSColorPanel::sharedColorPanel().window());
    ASSERT_NE(chooser, nullptr);
    emit chooser->currentColorChanged(color.toQColor());
}

// Works like PickInChooser, but the signal carries a whole QFont with its size. That lets a test
// send a size and check that it is ignored.
void PickFont(const QFont& font)
{
    auto* chooser = qobject_cast<QFontDialog*>(NSFontPanel::sharedFontPanel().window());
    ASSERT_NE(chooser, nullptr);
    emit chooser->currentFontChanged(font);
}

// The delegate holds this controller from the start, so the test can reach the window before it is
// shown. The windows answered through answerModal are passed to their handlers instead.
NSAnnotationFontSetup* FontSetup(Shell& shell)
{
    return shell.delegate.panelAnnotationFontSetup;
}
} // namespace

// ------------------------------------------------------------------------ fonts and colours

TEST_F(OptionWindows, ColourTakesEffectAtOnceCancelPutsBackWhatTheShowingBeganWith)
{
    Shell shell;
    Launch(shell);
    ASSERT_NE(FontSetup(shell), nullptr);
    // One window object serves the whole test: it is closed and shown again, so the pointer stays
    // in use across Cancel, OK and the close box.
    QWidget* window = FontSetup(shell)->window();
    // Loaded at start, not shown.
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    const NSColor red = NSColor::colorWithCalibratedRed_green_blue_alpha(1, 0, 0, 1);
    const NSColor blue = NSColor::colorWithCalibratedRed_green_blue_alpha(0, 0, 1, 1);

    Choose(14070);
    EXPECT_TRUE(window->isVisible());
    Click(window, "buttonAnnotationColor");
    EXPECT_TRUE(NSColorPanel::sharedColorPanel().isVisible());
    // The panel starts from the button's colour.
    EXPECT_EQ(PackOptionColor(NSColorPanel::sharedColorPanel().color()), PackOptionColor(kOrange));
    PickInChooser(red);
    EXPECT_EQ(colorAnnotation, red);
    EXPECT_EQ(Child<NSButtonColor>(window, "buttonAnnotationColor")->getColor(), red);
    Click(window, "buttonCancel");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(NSColorPanel::sharedColorPanel().isVisible());
    EXPECT_EQ(colorAnnotation, kOrange);
    EXPECT_EQ(Child<NSButtonColor>(window, "buttonAnnotationColor")->getColor(), kOrange);
    // The global has changed and gone back by now. The absent key shows that the choice was never
    // written on the way.
    EXPECT_EQ(Stored("Annotation Color"), QStringLiteral("<absent>"));

    // OK stores; a later Cancel goes back to what was stored, not to the start's values.
    Choose(14070);
    Click(window, "buttonAnnotationColor");
    PickInChooser(red);
    Click(window, "buttonOK");
    // A colour is stored as one number with red in the lowest byte: 255 | 0 << 8 | 0 << 16 is 255.
    // Blue would give 255 << 16, which is 16711680.
    EXPECT_EQ(Stored("Annotation Color"), QStringLiteral("255"));
    Choose(14070);
    Click(window, "buttonAnnotationColor");
    PickInChooser(blue);
    EXPECT_EQ(colorAnnotation, blue);
    // The close box acts as Cancel.
    window->close();
    // Red is what the third showing began with, since the OK before it stored red. Going back to
    // orange here would mean that Cancel used the values of the program start.
    EXPECT_EQ(colorAnnotation, red);
    EXPECT_EQ(Stored("Annotation Color"), QStringLiteral("255"));
}

TEST_F(OptionWindows, FontPanelGivesTheFaceOnlyAndOkStoresElevenOptionsThatTheNextStartReads)
{
    // One home for both starts, as the user has: the second finds the folders the first one stored.
    QTemporaryDir home;
    QByteArray stored;
    {
        // The inner block destroys the first shell before the second one is built on the same
        // home. The stored bytes are declared outside it, so they outlive that shell.
        Shell shell(home.path());
        Launch(shell);
        QWidget* window = FontSetup(shell)->window();
        Choose(14070);
        // Taken after the launch instead of written as 50, so the checks below compare with
        // whatever the start left in force.
        const int factor = nAnnotationFontFactor;
        EXPECT_EQ(Child<NSTextField>(window, "textFieldAnnotationFontSize")->intValue(), factor);

        Click(window, "buttonAnnotationFont");
        EXPECT_TRUE(NSFontPanel::sharedFontPanel().isVisible());
        // A size chosen alone changes nothing: the face stays the stored name, not the font it resolves to.
        PickFont(QFont(NSFont::fontWithName_size(QStringLiteral("Geneva"), 16).toQFont().family(), 40));
        EXPECT_EQ(strAnnotationFontName, QStringLiteral("Geneva"));
        PickFont(QFont(QStringLiteral("DejaVu Serif"), 30));
        EXPECT_EQ(strAnnotationFontName, QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(Child<QLabel>(window, "labelAnnotationFont")->text(), QStringLiteral("DejaVu Serif"));
        // The font picked had 30 points, yet the label stays at 16: it is a sample of the face and
        // does not follow the chosen size.
        EXPECT_EQ(Child<QLabel>(window, "labelAnnotationFont")->font().pointSize(), 16);
        EXPECT_EQ(nAnnotationFontFactor, factor);
        // The annotation and measurement fonts are separate options that begin with the same name,
        // so a pick meant for one must not reach the other.
        EXPECT_EQ(strMeasurementFontName, QStringLiteral("Geneva"));

        // Opening a colour hides the font panel; translucent and black colours.
        Click(window, "buttonDistanceColor");
        EXPECT_FALSE(NSFontPanel::sharedFontPanel().isVisible());
        PickInChooser(NSColor::colorWithCalibratedRed_green_blue_alpha(0.2, 0.4, 0.6, 0.5));
        // Compared with a tolerance because the colour travels through QColor, which keeps its
        // channels as integers and cannot hold 0.5 exactly.
        EXPECT_NEAR(colorDistance.alphaComponent(), 0.5, 1e-3);
        Click(window, "buttonOverlayColor");
        PickInChooser(NSColor::blackColor());
        // Black packs to 0 | 0 | 0, the same number that an absent key could be taken for. The end
        // of the test checks that the next start tells them apart.
        EXPECT_EQ(PackOptionColor(colorOverlay), 0);

        auto* width = Child<NSStepper>(window, "stepperLineWidth");
        EXPECT_EQ(width->minimum(), 1);
        EXPECT_EQ(width->maximum(), 4);
        // From the starting width 1, two steps give 3, which stays inside the range of 1 to 4
        // checked above.
        width->stepBy(2);
        EXPECT_EQ(nAnnotationLineWidth, 3);
        EXPECT_EQ(Child<NSTextField>(window, "textFieldLineWidth")->intValue(), 3);

        Click(window, "buttonOK");
        EXPECT_EQ(Stored("Annotation Font Name"), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(Stored("Annotation Font Factor"), QString::number(factor));
        EXPECT_EQ(Stored("Measurement Font Name"), QStringLiteral("Geneva"));
        EXPECT_EQ(Stored("Annotation Line Width"), QStringLiteral("3"));
        // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153. The shifts bind tighter than the bitwise
        // or, so the number is 51 + 26112 + 10027008 = 10053171. It has no place for alpha.
        EXPECT_EQ(Stored("Distance Color"), QString::number(51 | 102 << 8 | 153 << 16));
        EXPECT_EQ(Stored("Overlay Color"), QStringLiteral("0"));
        // The angle colour was not touched in this showing. OK writes it all the same, so the
        // stored set is complete and not just a list of changes.
        EXPECT_EQ(Stored("Angle Color"), QString::number(PackOptionColor(kOrange)));
        // While the program runs the colour keeps its alpha.
        EXPECT_NEAR(colorDistance.alphaComponent(), 0.5, 1e-3);
        shell.terminate();
        stored = StoredDefaults();
    }
    Shell next(home.path());
    Restart(next, stored);
    EXPECT_EQ(strAnnotationFontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(nAnnotationLineWidth, 3);
    EXPECT_EQ(PackOptionColor(colorDistance), 51 | 102 << 8 | 153 << 16);
    // The half-transparent alpha is gone after the restart, because the stored number holds red,
    // green and blue and the colour is rebuilt as opaque.
    EXPECT_EQ(colorDistance.alphaComponent(), 1.0);
    // Black survives the restart (it is not read as a missing colour).
    EXPECT_EQ(colorOverlay, NSColor::blackColor());
}

// ------------------------------------------------------------------------ mouse

TEST_F(OptionWindows, MouseOptionsOkStoresTheChosenGroupsButtonAndCancelReadsTheStoredBack)
{
    Shell shell;
    Launch(shell);
    shell.driver.answerModal(
        [](QWidget* window)
        {
            // The tool list picks which entry of g_arMouseOptions the other controls show and
            // edit: index 2 is the third entry. The middle and right lists show its first two
            // values, and the radios 11 to 13 its last.
            Child<NSComboBox>(window, "comboTool")->clickItemAtIndex(2);
            // The zoom group shows its own buttons and wheel.
            EXPECT_EQ(Child<NSComboBox>(window, "comboMiddleTool")->indexOfSelectedItem(), 1);
            EXPECT_EQ(Child<NSComboBox>(window, "comboRightTool")->indexOfSelectedItem(), 0);
            EXPECT_TRUE(Child<QAbstractButton>(window, "radio13")->isChecked());
            Child<NSComboBox>(window, "comboMiddleTool")->clickItemAtIndex(5);
            Click(window, "radio12");
            Click(window, "radio21");
            // The radios 21 to 23 exclude one another and stand apart from the radios 11 to 13, so
            // clicking radio21 must leave the choice of radio12 as it was.
            EXPECT_TRUE(Child<QAbstractButton>(window, "radio21")->isChecked());
            EXPECT_FALSE(Child<QAbstractButton>(window, "radio23")->isChecked());
            // Back to the pan group: its radios show its own wheel again.
            Child<NSComboBox>(window, "comboTool")->clickItemAtIndex(0);
            // Here radio13 is on again although radio12 was clicked a moment ago: that click
            // belonged to the third entry, and the first one still holds 2.
            EXPECT_TRUE(Child<QAbstractButton>(window, "radio13")->isChecked());
            Child<NSStepper>(window, "stepperSensitivity")->stepBy(-3);
            // The sensitivity begins at 50, so three steps down give 47. The slider and the text
            // field must follow the stepper.
            EXPECT_EQ(Child<NSSlider>(window, "sliderSensitivity")->intValue(), 47);
            EXPECT_EQ(Child<NSTextField>(window, "textFieldSensitivity")->intValue(), 47);
            Click(window, "buttonOK");
        });
    Choose(14030);
    ASSERT_EQ(shell.driver.unansweredModals, 0);
    // What the next start reads back.
    LoadMouseOptionsDefaults();
    // The defaults were put in memory just before, so 47 and the changed entry can only come from
    // storage.
    LoadMouseOptions();
    // The values of an entry are the middle button, the right button and the wheel. The first two
    // entries were not edited. The third went from (1, 0, 2) to (5, 0, 1): item 5 in the middle
    // list, and radio12, which stands for 1.
    const std::vector<NSMouseOption> expected{NSMouseOption(1, 4, 2), NSMouseOption(0, 4, 2),
                                              NSMouseOption(5, 0, 1)};
    EXPECT_EQ(*g_arMouseOptions, expected);
    EXPECT_EQ(g_nMiddleScrollType, 0);
    EXPECT_EQ(g_nMouseSensitivity, 47);

    // The controls span 1 to 100 whatever is stored; Cancel leaves the stored values in force.
    struct Case
    {
        const char* stored;
        int shown;
    };
    // One value below the range, one above it and one inside it: 0 shows as 1, 500 as 100, and 42
    // stays 42.
    for (const Case& c : {Case{"0", 1}, Case{"500", 100}, Case{"42", 42}})
    {
        // Written as a string straight into the defaults of the running program, so the window has
        // to read storage when it opens to show the new value.
        shell.defaults().setObject_forKey(QString::fromLatin1(c.stored), QStringLiteral("Mouse Sensitivity"));
        shell.driver.answerModal(
            [&](QWidget* window)
            {
                auto* slider = Child<NSSlider>(window, "sliderSensitivity");
                EXPECT_EQ(slider->minValue(), 1);
                EXPECT_EQ(slider->maxValue(), 100);
                EXPECT_EQ(slider->intValue(), c.shown) << c.stored;
                EXPECT_EQ(Child<NSStepper>(window, "stepperSensitivity")->intValue(), c.shown) << c.stored;
                Child<NSComboBox>(window, "comboTool")->clickItemAtIndex(1);
                Child<NSComboBox>(window, "comboRightTool")->clickItemAtIndex(3);
                slider->setValue(9);
                EXPECT_EQ(g_nMouseSensitivity, 9);
                Click(window, "buttonCancel");
            });
        Choose(14030);
        // Cancel brings back the stored number itself, unclamped: 500 stays 500 in the global,
        // while GetMouseSensitivity gives 100. Code that needs a value in range has to go through
        // that function.
        EXPECT_EQ(g_nMouseSensitivity, std::atoi(c.stored));
        EXPECT_EQ(GetMouseSensitivity(), c.shown);
        // The handler chose another right button for this entry, so its old value shows that
        // Cancel undoes the lists as well as the slider.
        EXPECT_EQ((*g_arMouseOptions)[1], NSMouseOption(0, 4, 2));
    }
}

// ------------------------------------------------------------------------ UID roots

TEST_F(OptionWindows, RefusedUidRootIsReportedAndNothingChanges)
{
    Shell shell;
    Launch(shell);
    const CStringA before = CDicom::m_strSOPInstanceUIDRoot;
    // The reasons differ: a component with a leading zero, an empty component in the middle, at
    // the end or at the start, letters, a hyphen, a character outside ASCII, and no text at all.
    // The long one has the proper dotted form, so it is refused for its extent: 32 characters in
    // 14 components.
    const char* const refused[] = {"1.02", "1..2",    "1.2.",         ".1.2",
                                   "abc",  "1.2.3-4", "1.2.\xC3\xA4", "1.2.3.4.5.6.7.8.9.10.11.12.13.14",
                                   ""};
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* instance = Child<NSTextField>(window, "instanceUID");
            EXPECT_EQ(instance->stringValue(), QString::fromLatin1(before.GetString()));
            EXPECT_EQ(Child<NSTextField>(window, "studyUID")->stringValue(),
                      QStringLiteral("1.2.999.80261734.72310.1.2"));
            for (const char* root : refused)
            {
                // Counted before each attempt, so the check below finds exactly one new alert per
                // refused root and not one left by the previous round.
                const size_t alerts = shell.driver.alerts.size();
                instance->typeStringValue(QString::fromUtf8(root));
                Click(window, "buttonOK");
                // This must be a fatal check, since the following one reads the last alert and
                // needs the list not to be empty. It leaves the handler, not the test.
                ASSERT_EQ(shell.driver.alerts.size(), alerts + 1) << root;
                EXPECT_TRUE(shell.driver.alerts.back().messageText.contains(
                    QLatin1Char('"') + QString::fromUtf8(root) + QLatin1Char('"')))
                    << shell.driver.alerts.back().messageText.toStdString();
                // The window stays for a correction.
                EXPECT_TRUE(window->isVisible()) << root;
            }
            // A valid instance root does not carry a refused series root with it.
            instance->typeStringValue(QStringLiteral("1.3.6.1.4.1.99999.42"));
            Child<NSTextField>(window, "seriesUID")->typeStringValue(QStringLiteral("1.2.3.04"));
            // The series root fails on the leading zero of "04". Both fields are judged before
            // anything is applied, so the good instance root is held back too, as the checks after
            // the window show.
            Click(window, "buttonOK");
            // The refused OK left the window open, so the handler has to close it; without this
            // the modal showing would have no end.
            Click(window, "buttonCancel");
        });
    Choose(14060);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    EXPECT_EQ(CDicom::m_strSOPInstanceUIDRoot, before);
    EXPECT_EQ(CDicom::m_strSeriesUIDRoot, CStringA("1.2.999.80261734.72310.1.3"));
    EXPECT_EQ(Stored("Instance UID Root"), QStringLiteral("<absent>"));
    EXPECT_EQ(Stored("Series UID Root"), QStringLiteral("<absent>"));
}

TEST_F(OptionWindows, UidRootSetInTheWindowBeginsTheNextSopInstanceUidAfterARestart)
{
    const QString root = QStringLiteral("1.3.6.1.4.1.99999.42");
    // One home for both starts, as the user has: the second finds the folders the first one stored.
    QTemporaryDir home;
    QByteArray stored;
    {
        Shell shell(home.path());
        Launch(shell);
        shell.driver.answerModal(
            [&](QWidget* window)
            {
                // The blanks around the root are typed on purpose: the stored value below is
                // compared with the bare root, so they have to be trimmed before the root is
                // accepted.
                Child<NSTextField>(window, "instanceUID")
                    ->typeStringValue(QStringLiteral(" ") + root + QStringLiteral(" "));
                Child<NSTextField>(window, "seriesUID")->typeStringValue(root + QStringLiteral(".3"));
                Click(window, "buttonOK");
            });
        Choose(14060);
        EXPECT_TRUE(shell.driver.alerts.empty());
        EXPECT_EQ(Stored("Instance UID Root"), root);
        EXPECT_EQ(Stored("Series UID Root"), root + QStringLiteral(".3"));
        // The study root was not edited, but OK stores it too, with its built-in value.
        EXPECT_EQ(Stored("Study UID Root"), QStringLiteral("1.2.999.80261734.72310.1.2"));
        shell.terminate();
        stored = StoredDefaults();
    }
    Shell next(home.path());
    Restart(next, stored);
    // In force from the start, before the window is opened again.
    EXPECT_EQ(QString::fromLatin1(CDicom::m_strSOPInstanceUIDRoot.GetString()), root);
    EXPECT_EQ(QString::fromLatin1(CDicom::m_strSeriesUIDRoot.GetString()), root + QStringLiteral(".3"));

    QTemporaryDir dir;
    const QString source = WriteImage(dir, QStringLiteral("ct.dcm"), {QStringLiteral("modality=CT")});
    DICOMSeries* series = next.delegate.openFile(source);
    ASSERT_NE(series, nullptr);
    const QString saved = dir.filePath(QStringLiteral("saved.dcm"));
    // Saving the frame writes a new file whose SOP Instance UID is made from the root in force,
    // which carries the restored option through to its use.
    ASSERT_TRUE(ImageSaving::writeActiveFrame(series->getDICOMSeries(), saved));
    const std::string out = RunPython("import sys, pydicom\n"
                                      "from pydicom.uid import UID\n"
                                      "uid = UID(pydicom.dcmread(sys.argv[1]).SOPInstanceUID)\n"
                                      "print(uid.is_valid, uid)\n",
                                      saved);
    // Searching from position 0 for a match at 0 is a test for a prefix. "True" is pydicom's
    // verdict that the whole UID is valid, and the final dot makes sure the root ends there:
    // "...42.7" passes, "...421" does not.
    EXPECT_EQ(out.rfind("True " + root.toStdString() + ".", 0), 0u) << out;
}

// ------------------------------------------------------------------------ other options

TEST_F(OptionWindows, OtherOptionsOkStoresAndRebuildsTheDictionaryCancelPutsEveryBoxBack)
{
    Shell shell;
    Launch(shell);
    const QString folder = shell.home.path() + QStringLiteral("/Documents/Kelmo Data/Dictionaries");
    QDir().mkpath(folder);
    const QString dictionary = folder + QStringLiteral("/site.dic");
    // One entry is enough: group, element, value representation and name. It redefines the
    // patient's name element under other words, so the description tells which dictionary is in
    // force.
    ASSERT_TRUE(WriteFileBytes(dictionary, "0010 0010 PN Name Of The Patient\n"));
    // A function and not a value, because the dictionary is rebuilt several times and has to be
    // asked afresh. It copies the text into a std::string, so an earlier answer stays usable after
    // a rebuild.
    const auto description = []
    { return std::string(g_clDicomDictionary.GetDescription(0x0010, 0x0010).GetString()); };
    const std::string builtIn = description();

    // The start splits ultrasound and mammography files into series of their own unless told otherwise.
    ASSERT_TRUE(CDicomDir::m_bOneSeriesPerUSFile);
    ASSERT_TRUE(CDicomDir::m_bOneSeriesPerMGFile);
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            EXPECT_TRUE(Child<QAbstractButton>(window, "checkShowOTAnnotations")->isChecked());
            EXPECT_TRUE(Child<QAbstractButton>(window, "checkOneSeriesPerUSFile")->isChecked());
            // The button for choosing the file is enabled only while the external dictionary is
            // ticked; the click on that box below turns it on.
            EXPECT_FALSE(Child<QAbstractButton>(window, "buttonSelect")->isEnabled());
            Click(window, "checkShowUSAnnotations");
            Click(window, "checkOneSeriesPerUSFile");
            Click(window, "checkUseExternalDictionary");
            EXPECT_TRUE(Child<QAbstractButton>(window, "buttonSelect")->isEnabled());
            // The answer has to be queued before the click, because the click opens the file panel
            // and the panel takes its answer from this list.
            shell.driver.panelAnswers.push_back(QStringList{dictionary});
            Click(window, "buttonSelect");
            // In effect at once.
            EXPECT_TRUE(g_bShowAnnotationsInUS);
            EXPECT_FALSE(CDicomDir::m_bOneSeriesPerUSFile);
            EXPECT_EQ(Child<NSTextField>(window, "editDictionary")->stringValue(), dictionary);
            Click(window, "buttonCancel");
        });
    Choose(14050);
    EXPECT_FALSE(g_bShowAnnotationsInUS);
    EXPECT_TRUE(CDicomDir::m_bOneSeriesPerUSFile);
    EXPECT_FALSE(g_bUseExtDictionary);
    EXPECT_TRUE(g_strExtDictionaryFile.IsEmpty());
    EXPECT_EQ(Stored("Other Options"), QStringLiteral("<absent>"));
    EXPECT_EQ(description(), builtIn);

    // Ticked without a file: OK keeps the built-in dictionary.
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            Click(window, "checkUseExternalDictionary");
            Click(window, "checkDrawShapeCenter");
            Click(window, "checkOneSeriesPerMGFile");
            Click(window, "buttonOK");
        });
    Choose(14050);
    EXPECT_EQ(description(), builtIn);
    EXPECT_EQ(Stored("One Series Per MG File"), QStringLiteral("1"));
    // Of these two options 1 means off and 2 means on: the mammography box was just unticked, the
    // ultrasound box is still ticked. Neither is 0, so a stored "off" differs from a number that
    // was never stored.
    EXPECT_EQ(Stored("One Series Per US File"), QStringLiteral("2"));

    shell.driver.answerModal(
        [&](QWidget* window)
        {
            EXPECT_TRUE(Child<QAbstractButton>(window, "checkUseExternalDictionary")->isChecked());
            shell.driver.panelAnswers.push_back(QStringList{dictionary});
            Click(window, "buttonSelect");
            Click(window, "buttonOK");
        });
    Choose(14050);
    EXPECT_EQ(description(), "Name Of The Patient");
    EXPECT_EQ(Stored("External Dictionary"), dictionary);
    const auto flags = shell.defaults().arrayForKey(QStringLiteral("Other Options"));
    ASSERT_TRUE(flags.has_value());
    // The three ones are the boxes ticked now: annotations for OT, on since the start, and the
    // external dictionary and the shape centre, both ticked in the second showing. The ultrasound
    // and mammography series options are not among these six, as they have keys of their own.
    EXPECT_EQ(*flags, QJsonArray({0, 0, 1, 1, 0, 1}));
}

// ------------------------------------------------------------------------ default annotations

namespace
{
// Lists the prefixes of one modality from top to bottom, which is enough to see the order of the
// rows. In the tests index 0 is CT, 1 is MR and 11 is XA.
QStringList Prefixes(int modality)
{
    QStringList list;
    for (const NSDefaultAnnotation& row : *g_arDefaultAnnotation[size_t(modality)])
        list << row.strPrefix;
    return list;
}

// Sets a cell through the table's model with the edit role, as a cell editor does when it commits.
// The model also accepts text it cannot read as a number, such as "zz", and stores 0 for it.
void Edit(NSTableView* table, int row, const char* column, const QString& text)
{
    const QModelIndex cell =
        table->model()->index(row, int(table->columnWithIdentifier(QString::fromLatin1(column))));
    EXPECT_TRUE(table->model()->setData(cell, text, Qt::EditRole));
}

// Gives the text the table displays, which can differ from the stored row: a row with nothing but
// a prefix is kept in the list and shown blank.
NSString Shown(NSTableView* table, int row, const char* column)
{
    return table->textAtColumn_row(table->columnWithIdentifier(QString::fromLatin1(column)), row);
}

// Gives null when the window belongs to a controller of another class, so a handler that met the
// wrong window stops at its check.
NSDefaultAnnotations* Controller(QWidget* window)
{
    return dynamic_cast<NSDefaultAnnotations*>(NSWindowController::controllerOfWindow(window));
}
} // namespace

TEST_F(OptionWindows, DefaultAnnotationRowsMoveByTheirContents)
{
    Shell shell;
    Launch(shell);
    QStringList identity;
    for (int i = 0; i < kDefaultAnnotationSlots; ++i)
        identity << QStringLiteral("r%1").arg(i);
    // Turns row numbers into the names made above, so an expected result reads as the old
    // positions in their new order: {5, 0, 1, ...} becomes "r5", "r0", "r1" and so on.
    const auto order = [&](std::initializer_list<int> rows)
    {
        QStringList list;
        for (int i : rows)
            list << identity[i];
        return list;
    };
    struct Case
    {
        const char* button;
        // The operation is held as a pointer to a member and called directly, because a click on a
        // disabled button would do nothing and the edge rows could not be tested.
        void (NSDefaultAnnotations::*operation)();
        int row;
        QStringList expected;
        int selected;
    };
    // Moving a row to an end shifts the rows between by one and keeps their order: row 5 to the
    // top pushes rows 0 to 4 down. At the edge, row 0 upwards or row 12 downwards, list and
    // selection stay as they are. Otherwise the selection follows the moved row.
    const Case cases[] = {
        {"buttonFirst", &NSDefaultAnnotations::onButtonMoveFirst, 5,
         order({5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}), 0},
        {"buttonFirst", &NSDefaultAnnotations::onButtonMoveFirst, 0, identity, 0},
        {"buttonPrevious", &NSDefaultAnnotations::onButtonMoveUp, 3,
         order({0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 2},
        {"buttonPrevious", &NSDefaultAnnotations::onButtonMoveUp, 0, identity, 0},
        {"buttonNext", &NSDefaultAnnotations::onButtonMoveDown, 3,
         order({0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12}), 4},
        {"buttonNext", &NSDefaultAnnotations::onButtonMoveDown, 12, identity, 12},
        {"buttonLast", &NSDefaultAnnotations::onButtonMoveLast, 1,
         order({0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}), 12},
        {"buttonLast", &NSDefaultAnnotations::onButtonMoveLast, 12, identity, 12},
    };
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            NSDefaultAnnotations* controller = Controller(window);
            ASSERT_NE(controller, nullptr);
            auto* table = Child<NSTableView>(window, "tableView");
            EXPECT_FALSE(Child<QAbstractButton>(window, "buttonClear")->isEnabled());
            EXPECT_FALSE(Child<QAbstractButton>(window, "buttonFirst")->isEnabled());
            EXPECT_FALSE(Child<QAbstractButton>(window, "buttonNext")->isEnabled());
            for (const Case& c : cases)
            {
                auto& ct = *g_arDefaultAnnotation[0];
                // Filled afresh for each case, so no case builds on the move before it. Row i gets
                // element i + 1, for instance 6 for "r5", which lets the last check see whether
                // prefix and element stayed together.
                for (int i = 0; i < kDefaultAnnotationSlots; ++i)
                    ct[size_t(i)] = NSDefaultAnnotation(identity[i], 0x0010, i + 1, QString());
                // The list was changed behind the table's back, so the table is told to read it
                // again before a row is selected.
                table->reloadData();
                table->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(c.row)}, false);
                const bool up = c.row > 0, down = c.row < kDefaultAnnotationSlots - 1;
                EXPECT_TRUE(Child<QAbstractButton>(window, "buttonClear")->isEnabled());
                EXPECT_EQ(Child<QAbstractButton>(window, "buttonFirst")->isEnabled(), up) << c.row;
                EXPECT_EQ(Child<QAbstractButton>(window, "buttonPrevious")->isEnabled(), up) << c.row;
                EXPECT_EQ(Child<QAbstractButton>(window, "buttonNext")->isEnabled(), down) << c.row;
                EXPECT_EQ(Child<QAbstractButton>(window, "buttonLast")->isEnabled(), down) << c.row;
                // A disabled button's operation is still safe to call.
                (controller->*c.operation)();
                EXPECT_EQ(Prefixes(0), c.expected) << c.button << " on row " << c.row;
                EXPECT_EQ(table->selectedRow(), c.selected) << c.button << " on row " << c.row;
                // Whole rows move: each keeps its element with its prefix.
                for (int i = 0; i < kDefaultAnnotationSlots; ++i)
                    EXPECT_EQ(ct[size_t(i)].nElement, identity.indexOf(ct[size_t(i)].strPrefix) + 1);
            }
            Click(window, "buttonCancel");
        });
    Choose(14080);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // Cancel: the built-in list again.
    EXPECT_EQ((*g_arDefaultAnnotation[0])[0], NSDefaultAnnotation(QString(), 0x0008, 0x0080, QString()));
}

TEST_F(OptionWindows, DefaultAnnotationCellsReadHexadecimalAndEmptyRowsShowNothing)
{
    Shell shell;
    Launch(shell);
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* table = Child<NSTableView>(window, "tableView");
            // The table has a row for each slot, empty or not, and the "#" column counts from 1,
            // so row index 12 shows 13.
            EXPECT_EQ(table->numberOfRows(), 13);
            EXPECT_EQ(Shown(table, 12, "#"), QStringLiteral("13"));
            // CT row 4 is "kV: " (0018,0060).
            EXPECT_EQ(Shown(table, 4, "Prefix"), QStringLiteral("kV: "));
            EXPECT_EQ(Shown(table, 4, "Group"), QStringLiteral("0x0018"));
            struct Case
            {
                const char* typed;
                NSInteger group;
                const char* shown;
            };
            // Text is read as hexadecimal with or without the 0x, in either case and with blanks
            // around it: "28" is 0x28, which is 40. Unreadable text gives 0, and so does "12345",
            // since 0x12345 is 74565 and exceeds the four digits of a group.
            for (const Case& c :
                 {Case{"28", 0x28, "0x0028"}, Case{"0x0028", 0x28, "0x0028"},
                  Case{" 7fe0 ", 0x7FE0, "0x7FE0"}, Case{"0X1a", 0x1A, "0x001A"}, Case{"zz", 0, "0x0000"},
                  Case{"12345", 0, "0x0000"}, Case{"\xC3\xA4", 0, "0x0000"}})
            {
                // The cases edit one and the same row. "zz" comes right after 0x001A, so its 0
                // shows that bad text overwrites the cell and does not leave the old value.
                Edit(table, 4, "Group", QString::fromUtf8(c.typed));
                EXPECT_EQ((*g_arDefaultAnnotation[0])[4].nGroup, c.group) << c.typed;
                EXPECT_EQ(Shown(table, 4, "Group"), QString::fromLatin1(c.shown)) << c.typed;
            }
            // A row with only a prefix draws nothing, so it shows nothing.
            Edit(table, 12, "Prefix", QStringLiteral("Only"));
            EXPECT_EQ((*g_arDefaultAnnotation[0])[12].strPrefix, QStringLiteral("Only"));
            for (const char* column : {"Prefix", "Group", "Element", "Suffix"})
                EXPECT_EQ(Shown(table, 12, column), QString()) << column;
            EXPECT_EQ(Shown(table, 12, "#"), QStringLiteral("13"));
            // A suffix alone is a line of text.
            Edit(table, 12, "Suffix", QStringLiteral("Site A"));
            // The prefix was stored all along, as checked above; the suffix makes the row count as
            // a line, and now its cells appear.
            EXPECT_EQ(Shown(table, 12, "Prefix"), QStringLiteral("Only"));
            EXPECT_EQ(Shown(table, 12, "Group"), QStringLiteral("0x0000"));
            Click(window, "buttonCancel");
        });
    Choose(14080);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
}

TEST_F(OptionWindows, DefaultAnnotationsCancelRestoresEveryModalityVisitedOkStoresAllTwelve)
{
    Shell shell;
    Launch(shell);
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* table = Child<NSTableView>(window, "tableView");
            auto* modality = Child<NSComboBox>(window, "comboModality");
            EXPECT_EQ(modality->indexOfSelectedItem(), 0);
            EXPECT_EQ(modality->itemObjectValueAtIndex(11), QStringLiteral("XA"));
            Edit(table, 3, "Prefix", QStringLiteral("CT edit"));
            modality->clickItemAtIndex(1);
            // MR row 3 is (0018,1030).
            EXPECT_EQ(Shown(table, 3, "Element"), QStringLiteral("0x1030"));
            Edit(table, 3, "Prefix", QStringLiteral("MR edit"));
            // Changing the modality must not drop what was typed for the one before. Two lists are
            // now edited, and the Cancel that follows has to restore both.
            EXPECT_EQ(Prefixes(0)[3], QStringLiteral("CT edit"));
            Click(window, "buttonCancel");
        });
    // Handlers answer windows in the order they are queued: the first takes the first showing,
    // this one the second, and the third the dictionary browser that this one opens.
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* table = Child<NSTableView>(window, "tableView");
            // Opens on CT whatever was shown last.
            EXPECT_EQ(Child<NSComboBox>(window, "comboModality")->indexOfSelectedItem(), 0);
            Edit(table, 3, "Prefix", QStringLiteral("lost"));
            Click(window, "buttonLoadDefaults");
            // Row 3 of the built-in CT list has no prefix, so the blank shows that loading the
            // defaults dropped the edit. The suffix set next comes after it and therefore survives
            // to OK.
            EXPECT_EQ(Shown(table, 3, "Prefix"), QString());
            Edit(table, 3, "Suffix", QStringLiteral("kept"));
            // The dictionary browser chooses the element of an empty row, with nothing preselected.
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{12}, false);
            // The browser opens from inside this handler and is answered by the handler queued
            // last, which gives the selected row 12 the element (0010,0020).
            Click(window, "buttonTagList");
            Edit(table, 11, "Suffix", QStringLiteral("x"));
            table->selectRowIndexes_byExtendingSelection(NSIndexSet{11}, false);
            Click(window, "buttonClear");
            EXPECT_EQ((*g_arDefaultAnnotation[0])[11], NSDefaultAnnotation());
            Click(window, "buttonOK");
        });
    shell.driver.answerModal(
        [&](QWidget* window)
        {
            auto* browser = dynamic_cast<NSTagDictionary*>(NSWindowController::controllerOfWindow(window));
            ASSERT_NE(browser, nullptr);
            // The row the browser was opened for is empty, so there is no element to mark.
            EXPECT_EQ(browser->tableView()->numberOfSelectedRows(), 0);
            browser->setSelectedGroup_andElement(0x0010, 0x0020);
            browser->buttonOK();
        });
    Choose(14080);
    EXPECT_EQ(Prefixes(0)[3], QString());
    EXPECT_EQ(Prefixes(1)[3], QString());
    EXPECT_FALSE(shell.defaults().hasKey(QStringLiteral("Default Annotations For Modality CT")));
    Choose(14080);
    EXPECT_EQ(shell.driver.unansweredModals, 0);
    // Only CT was edited in the showing that ended with OK, and yet a key exists for each modality
    // code: OK writes the lists together.
    for (const char* code : modality_names)
        EXPECT_TRUE(shell.defaults().hasKey(
            QStringLiteral("Default Annotations For Modality %1").arg(QLatin1String(code))))
            << code;
    // Read back as the next start reads it.
    LoadDefaultAnnotations();
    // The prefix, group and element are those of an empty row, and the suffix alone came from the
    // edit after the defaults were loaded.
    EXPECT_EQ((*g_arDefaultAnnotation[0])[3], NSDefaultAnnotation(QString(), 0, 0, QStringLiteral("kept")));
    EXPECT_EQ((*g_arDefaultAnnotation[0])[12], NSDefaultAnnotation(QString(), 0x0010, 0x0020, QString()));
}
