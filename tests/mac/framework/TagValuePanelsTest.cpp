// The text value panels driven offscreen: typing filters and OK checks through the fields, values in
// and out of the data set's character set, the person name fields, the help disclosure and help
// panel, and a screenshot of each kind of panel.
#include "CDicomTag.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSBox.h"
#include "NSMacTestDriver.h"
#include "NSTagValue.h"
#include "NSTextField.h"
#include "NSTextView.h"
#include "TagValueText.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
CStringA A(const char* text)
{
    return CStringA(text);
}

// Finds a text field by its outlet name. The default suits the panels with a single value field;
// the person name panel needs one of its five names.
NSTextField* Field(NSWindowController& panel, const char* name = "textFieldValue")
{
    return panel.outlet<NSTextField>(name);
}

// The panel's window, shown so that sizes and screenshots are real.
QWidget* Shown(NSWindowController& panel)
{
    QWidget* w = panel.window();
    // A window that could not be loaded is passed on as null, so that the caller's ASSERT reports
    // it instead of a crash here.
    if (w) w->show();
    return w;
}

// Saves the window's picture beside the tests and checks that each named control is drawn inside it.
void Screenshot(NSWindowController& panel, const QString& file, std::initializer_list<const char*> controls)
{
    ExpectScreenshotShows(panel.window(), file, controls);
}
} // namespace

TEST(NSTagValueTest, TypingIsScreenedAndOkRefusesWithAMessage)
{
    NSMacTestDriver driver;
    // Two stages are checked: what the typing filter leaves in the field, and whether OK takes
    // that. In the first row the filter drops the a, and the remaining 18M is refused because an
    // age needs three digits and a unit. For CS the small letters are dropped and the empty rest
    // is accepted, while blanks alone are refused for AE. 2147483648 is one above the largest
    // signed 32-bit number, so SL refuses it.
    struct Case
    {
        const char* vr;
        const char* typed;
        const char* shown;
        bool accepted;
    } cases[] = {
        {"AS", "1a8M", "18M", false}, {"AS", "018M", "018M", true},   {"DS", "12 34", "1234", true},
        {"TM", "07-09", "0709", true}, {"CS", "abc", "", true},       {"LO", "A\\B", "AB", true},
        {"DA", "202301", "202301", false}, {"DA", "20231399", "20231399", true},
        {"AE", "    ", "    ", false}, {"SL", "2147483648", "2147483648", false},
        {"SL", "-5", "-5", true},      {"FL", "x", "x", false},        {"FL", "0.5", "0.5", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.vr) + " <- " + c.typed);
        // The factory picks the panel class from the VR and gives null where there is none, as the
        // check for OB after the loop shows.
        auto panel = NSTagValuePanel::panelForVR(c.vr);
        ASSERT_NE(panel, nullptr);
        panel->setStringValue_withCodePage_andDescription(A(""), A(""), A("Some Element"));
        ASSERT_NE(panel->window(), nullptr);
        EXPECT_EQ(panel->outlet<NSBox>("tagDescription")->title(), QStringLiteral("Some Element"));
        ASSERT_TRUE(Field(*panel)->typeStringValue(QString::fromUtf8(c.typed)));
        EXPECT_EQ(Field(*panel)->stringValue(), QString::fromUtf8(c.shown));
        // One driver serves all rows, so alerts from an earlier row must be removed before the
        // count is compared with 0 or 1.
        driver.alerts.clear();
        // OK is called directly, without a modal run, so the outcome is read from closeCode: 1
        // when the value was taken, 0 while the panel is still open.
        panel->onButtonOK();
        EXPECT_EQ(panel->closeCode, c.accepted ? 1 : 0);
        EXPECT_EQ(driver.alerts.size(), c.accepted ? 0u : 1u);
        if (!c.accepted && !driver.alerts.empty())
        {
            // The reason may stand in either part of the alert, so both are joined. It must be the
            // same text that TagValueText::Check gives for the value shown, which ties the panel
            // to the shared rules.
            const QString all = driver.alerts[0].messageText + driver.alerts[0].informativeText;
            EXPECT_TRUE(all.contains(QString::fromStdString(TagValueText::Check(c.vr, c.shown)).trimmed()))
                << all.toStdString();
        }
        if (c.accepted) { EXPECT_EQ(panel->stringValue(), QString::fromUtf8(c.shown)); }
    }
    EXPECT_EQ(NSTagValuePanel::panelForVR("OB"), nullptr);
}

TEST(NSTagValueTest, ModalRunEndsWithOkOrCancelAndAGivenValueShowsUnscreened)
{
    NSMacTestDriver driver;
    NSTagCS panel;
    // Typed small letters would be dropped in a CS field, as the table in the test above shows. A
    // value from the data set must appear unchanged instead, and OK must hand it back as it was.
    panel.setStringValue_withCodePage_andDescription(A("mr"), A(""), A("Modality"));
    driver.answerModal([&](QWidget*) {
        EXPECT_EQ(Field(panel)->stringValue(), QStringLiteral("mr"));
        panel.outlet<QPushButton>("buttonOK")->click();
    });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.stringValue(), QStringLiteral("mr"));

    NSTagCS cancelled;
    // The Cancel button and the close box must give the same answer, 0.
    driver.answerModal([&](QWidget*) { cancelled.outlet<QPushButton>("buttonCancel")->click(); });
    EXPECT_EQ(cancelled.runModal(), 0);
    NSTagCS closed;
    driver.answerModal([&](QWidget* w) { w->close(); });
    EXPECT_EQ(closed.runModal(), 0);
}

TEST(NSTagValueTest, EncodedTextsComeBackInTheCharacterSetOrAreRefused)
{
    NSMacTestDriver driver;
    NSTagSH shortString;
    // The byte FC is ü in Latin-1, the character set ISO_IR 100. The field shows the decoded
    // letter, and encodedValue must return the same single byte. A hex escape takes in every hex
    // digit that follows, so it works here only because l is none; a name with a letter from a to
    // f after the escape would need a split literal.
    shortString.setStringValue_withCodePage_andDescription(A("M\xFCller"), A("ISO_IR 100"), A("Station"));
    ASSERT_NE(shortString.window(), nullptr);
    EXPECT_EQ(Field(shortString)->stringValue(), QStringLiteral("Müller"));
    shortString.onButtonOK();
    EXPECT_EQ(shortString.closeCode, 1);
    EXPECT_STREQ(static_cast<const char*>(shortString.encodedValue()), "M\xFCller");

    NSTagLO cyrillic;
    cyrillic.setStringValue_withCodePage_andDescription(A(""), A("ISO_IR 100"), A("Institution"));
    ASSERT_NE(cyrillic.window(), nullptr);
    // Latin-1 has no Cyrillic letters, so this text cannot be encoded. OK must refuse with one
    // alert and leave the panel open instead of storing replacement characters.
    Field(cyrillic)->typeStringValue(QStringLiteral("Клиника"));
    cyrillic.onButtonOK();
    EXPECT_EQ(cyrillic.closeCode, 0);
    ASSERT_EQ(driver.alerts.size(), 1u);

    NSTagLT text;
    // The data set separates lines with CR LF, the text view with LF alone. The backslash stays,
    // because LT holds a single text in which it separates no values; the LO row in the first test
    // loses it.
    text.setStringValue_withCodePage_andDescription(A("first\r\nsecond \\ x"), A("ISO_IR 192"), A("Comments"));
    ASSERT_NE(text.window(), nullptr);
    EXPECT_EQ(text.outlet<NSTextView>("textViewValue")->string(), QStringLiteral("first\nsecond \\ x"));
    // Typing replaces the whole text. The line feed must become CR LF again on the way out, and
    // the two letters together need UTF-8, since Latin-1 has no б.
    text.outlet<NSTextView>("textViewValue")->typeString(QStringLiteral("ä\nб"));
    text.onButtonOK();
    EXPECT_EQ(text.closeCode, 1);
    EXPECT_EQ(std::string(static_cast<const char*>(text.encodedValue())), "ä\r\nб");
}

TEST(NSTagPNTest, FieldsSplitTheNameAndOkComposesItInTheCharacterSet)
{
    NSMacTestDriver driver;
    // The components are family name, given name, middle name, prefix and suffix, separated by ^.
    // Middle name and suffix are empty here, and the last two parts go beyond the five that have a
    // field.
    CDicomTag latin(0x0010, 0x0010, A("PN"), A("M\xFCller^J\xFCrgen^^Dr^^extra^more"), A("ISO_IR 100"));
    NSTagPN panel;
    panel.setTag_andCodePage(&latin, A("ISO_IR 100"));
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_FALSE(panel.outlet<NSBox>("tagDescription")->title().isEmpty());
    EXPECT_EQ(Field(panel, "textFieldFamilyName")->stringValue(), QStringLiteral("Müller"));
    EXPECT_EQ(Field(panel, "textFieldGivenName")->stringValue(), QStringLiteral("Jürgen"));
    EXPECT_EQ(Field(panel, "textFieldNamePrefix")->stringValue(), QStringLiteral("Dr"));
    EXPECT_EQ(Field(panel, "textFieldNameSuffix")->stringValue(), QString());
    // With the prefix emptied, only the first two components are left. Empty components at the end
    // lose their separators, and the two surplus parts are not carried over, so the result is
    // Müller^Jürgen.
    Field(panel, "textFieldNamePrefix")->typeStringValue(QString());
    EXPECT_EQ(panel.stringValue(), QStringLiteral("Müller^Jürgen"));
    panel.onButtonOK();
    EXPECT_EQ(panel.closeCode, 1);
    EXPECT_STREQ(static_cast<const char*>(panel.encodedValue()), "M\xFCller^J\xFCrgen");

    NSTagPN utf8;
    // Without an element the panel opens with empty fields and still needs the character set for
    // encoding.
    utf8.setTag_andCodePage(nullptr, A("ISO_IR 192"));
    ASSERT_NE(utf8.window(), nullptr);
    // Only separators at the end may be dropped. The one in front has to stay, because the
    // position tells that this is a given name: ^Пётр.
    Field(utf8, "textFieldGivenName")->typeStringValue(QStringLiteral("Пётр"));
    utf8.onButtonOK();
    EXPECT_EQ(utf8.closeCode, 1);
    EXPECT_EQ(std::string(static_cast<const char*>(utf8.encodedValue())), "^Пётр");

    NSTagPN refused;
    refused.setTag_andCodePage(nullptr, A("ISO_IR 100"));
    ASSERT_NE(refused.window(), nullptr);
    Field(refused, "textFieldFamilyName")->typeStringValue(QStringLiteral("Иванов"));
    refused.onButtonOK();
    EXPECT_EQ(refused.closeCode, 0);
    // The driver is shared by all three panels, so a count of one also shows that the two accepted
    // names raised no alert.
    EXPECT_EQ(driver.alerts.size(), 1u);
}

// pydicom composes the name from the same five components and encodes it in the character set.
TEST(NSTagPNTest, TypedNamesGiveThePydicomBytes)
{
    // The parts are UTF-8 in the order family, given, middle, prefix, suffix. The character set
    // travels to Python in a comma-separated argument, so it must not contain a comma itself.
    struct Case
    {
        const char* charset;
        const char* parts[5];
    } cases[] = {
        {"ISO_IR 100", {"Müller", "Jürgen", "", "Dr", ""}},
        {"ISO_IR 100", {"Ødegård", "", "", "", "Jr"}},
        {"ISO_IR 192", {"Иванов", "Пётр", "Ильич", "", ""}},
        {"ISO_IR 192", {"", "Zoë", "", "", ""}},
    };
    // The order must match that of parts and that in which the script unpacks f, g, m, p, s;
    // otherwise the two sides would compose different names.
    const char* fields[5] = {"textFieldFamilyName", "textFieldGivenName", "textFieldMiddleName",
                             "textFieldNamePrefix", "textFieldNameSuffix"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.charset) + " " + c.parts[0] + "^" + c.parts[1]);
        NSTagPN panel;
        panel.setTag_andCodePage(nullptr, A(c.charset));
        ASSERT_NE(panel.window(), nullptr);
        QStringList hexParts;
        for (int i = 0; i < 5; ++i)
        {
            Field(panel, fields[i])->typeStringValue(QString::fromUtf8(c.parts[i]));
            // Each part goes to Python as the hex of its UTF-8 bytes, which keeps the argument
            // plain ASCII and free of stray commas. An empty part gives an empty string but keeps
            // its place, so the script finds five parts for each name.
            hexParts << QString::fromLatin1(QByteArray(c.parts[i]).toHex());
        }
        panel.onButtonOK();
        ASSERT_EQ(panel.closeCode, 1);
        // The script splits off the character set, rebuilds the five parts and prints the encoded
        // name as hex, so the comparison is byte for byte and does not depend on the output
        // encoding of Python.
        const std::string theirs = RunPython(
            "import sys\n"
            "from pydicom.valuerep import PersonName\n"
            "from pydicom.charset import convert_encodings\n"
            "cs, *parts = sys.argv[1].split(',')\n"
            "f, g, m, p, s = (bytes.fromhex(x).decode('utf-8') for x in parts)\n"
            "enc = convert_encodings([cs])\n"
            "name = PersonName.from_named_components(family_name=f, given_name=g, middle_name=m,\n"
            "                                        name_prefix=p, name_suffix=s, encodings=enc)\n"
            "print(name.encode(enc).hex())\n",
            QString::fromLatin1(c.charset) + QLatin1Char(',') + hexParts.join(QLatin1Char(',')));
        const QByteArray ours(static_cast<const char*>(panel.encodedValue()), int(panel.encodedValue().GetLength()));
        EXPECT_EQ(ours.toHex().toStdString(), theirs);
    }
}

TEST(NSTagPNTest, ElementsGetThePanelOfTheirVRAndNameForm)
{
    // The sign = separates the component groups of a person name. One group fits the five fields;
    // a value with two groups must get the panel with a single field, which holds the whole text
    // including the second group.
    CDicomTag oneGroup(0x0010, 0x0010, A("PN"), A("Doe^Jane"), A(""));
    CDicomTag twoGroups(0x0010, 0x0010, A("PN"), A("Doe^Jane=Doe"), A(""));
    CDicomTag date(0x0008, 0x0020, A("DA"), A("20230105"), A(""));
    CDicomTag bytes(0x0009, 0x0010, A("OB"), A("x"), A(""));
    auto names = NSTagValuePanel::panelForTag(&oneGroup, A(""));
    EXPECT_NE(dynamic_cast<NSTagPN*>(names.get()), nullptr);
    auto whole = NSTagValuePanel::panelForTag(&twoGroups, A(""));
    ASSERT_NE(dynamic_cast<NSTagPNSmall*>(whole.get()), nullptr);
    EXPECT_EQ(whole->theValue, QStringLiteral("Doe^Jane=Doe"));
    auto day = NSTagValuePanel::panelForTag(&date, A(""));
    ASSERT_NE(dynamic_cast<NSTagDA*>(day.get()), nullptr);
    EXPECT_EQ(day->theValue, QStringLiteral("20230105"));
    EXPECT_FALSE(day->theDescription.isEmpty());
    // No panel exists for binary data or without an element, so callers must be ready for null.
    EXPECT_EQ(NSTagValuePanel::panelForTag(&bytes, A("")), nullptr);
    EXPECT_EQ(NSTagValuePanel::panelForTag(nullptr, A("")), nullptr);
}

TEST(NSTagPNTest, HelpButtonOpensTheHelpPanel)
{
    NSMacTestDriver driver;
    NSTagPNSmall panel;
    panel.setStringValue_withCodePage_andDescription(A("A^B=C"), A(""), A("Patient's Name"));
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_EQ(Field(panel)->stringValue(), QStringLiteral("A^B=C"));
    QString title, help;
    // The help button runs its panel inside the click, so the answer must be registered first.
    // Title and text are copied out because they are checked after that window has closed.
    driver.answerModal([&](QWidget* w) {
        title = w->windowTitle();
        // If the view is not found, help stays empty and the check of its beginning fails, without
        // a null pointer being used.
        if (auto* view = w->findChild<NSTextView*>(QStringLiteral("textViewHelp"))) help = view->string();
        w->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
    });
    panel.outlet<QPushButton>("buttonHelp")->click();
    EXPECT_EQ(title, QStringLiteral("Patient's Name"));
    EXPECT_TRUE(help.startsWith(QStringLiteral("PN Person Name\n\n")));
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(NSTagValueTest, DisclosureShowsAndHidesTheHelpAndScreenshots)
{
    NSTagTM time;
    time.setStringValue_withCodePage_andDescription(A("070907.5"), A(""), A("Study Time"));
    QWidget* w = Shown(time);
    ASSERT_NE(w, nullptr);
    auto* help = time.outlet<NSTextView>("textFieldHelp");
    auto* disclosure = time.outlet<QPushButton>("buttonDisclosure");
    ASSERT_TRUE(help && disclosure);
    EXPECT_TRUE(help->isHidden());
    // Height with the help hidden. Opening must add more than 150 to it, and closing must bring
    // back exactly this height, so that repeated clicks do not make the window grow.
    const int small = w->height();
    Screenshot(time, QStringLiteral("NSTagValue-help-hidden.png"),
               {"tagDescription", "textFieldValue", "buttonDisclosure", "buttonCancel", "buttonOK"});
    disclosure->click();
    EXPECT_FALSE(help->isHidden());
    EXPECT_GT(w->height(), small + 150);
    EXPECT_TRUE(help->string().startsWith(QStringLiteral("TM Time\n\n")));
    // Now the help text must be drawn as well. It is left out of the first picture's list because
    // it is hidden there.
    Screenshot(time, QStringLiteral("NSTagValue-help-shown.png"),
               {"tagDescription", "textFieldValue", "textFieldHelp", "buttonDisclosure", "buttonOK"});
    disclosure->click();
    EXPECT_EQ(w->height(), small);

    // A UT value is edited in a text view instead of a single-line field, so this picture covers
    // the second kind of panel.
    NSTagUT text;
    text.setStringValue_withCodePage_andDescription(A("line one\r\nline two"), A(""), A("Text Value"));
    ASSERT_NE(Shown(text), nullptr);
    Screenshot(text, QStringLiteral("NSTagText.png"),
               {"tagDescription", "textViewValue", "buttonDisclosure", "buttonCancel", "buttonOK"});

    CDicomTag name(0x0010, 0x0010, A("PN"), A("Doe^Jane^^Dr"), A(""));
    NSTagPN person;
    person.setTag_andCodePage(&name, A(""));
    ASSERT_NE(Shown(person), nullptr);
    // All five name fields have to be drawn, including those for the middle name and the suffix,
    // which are empty for this value.
    Screenshot(person, QStringLiteral("NSTagPN.png"),
               {"tagDescription", "textFieldFamilyName", "textFieldGivenName", "textFieldMiddleName",
                "textFieldNamePrefix", "textFieldNameSuffix", "buttonHelp", "buttonCancel", "buttonOK"});
}
