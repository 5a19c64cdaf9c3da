// The panel that names a new element: typing filters, the dictionary's description and VR, the OK rule
// (a valid VR in the field, never a VR left over from an earlier match), the answers and a chosen entry.
#include "NSApplication.h"
#include "NSInsertTag.h"
#include "NSMacTestDriver.h"
#include "NSTextField.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

namespace
{
NSTextField* Field(NSInsertTag& panel, const char* name)
{
    return panel.outlet<NSTextField>(name);
}

// A missing button counts as disabled, so a test that expects true also fails when the outlet is
// not found.
bool OK(NSInsertTag& panel)
{
    const auto* ok = panel.outlet<QAbstractButton>("buttonOK");
    return ok && ok->isEnabled();
}

// Steps typed one after the other into a fresh panel: field ("G", "E" or "V") and the whole new text.
struct Typing
{
    char field;
    const char* text;
};

// The panel reacts to each step, so the order of the steps is part of a case. A failed ASSERT
// leaves only this function: the remaining steps are skipped, but the calling test goes on.
void TypeAll(NSInsertTag& panel, std::initializer_list<Typing> steps)
{
    for (const Typing& s : steps)
    {
        // Any letter other than G or E selects the VR field.
        const char* name = s.field == 'G'   ? "textFieldGroup"
                           : s.field == 'E' ? "textFieldElement"
                                            : "textFieldVR";
        ASSERT_TRUE(Field(panel, name)->typeStringValue(QString::fromLatin1(s.text))) << name;
    }
}
} // namespace

TEST(NSInsertTagTest, DictionaryMatchesAndTheOKRule)
{
    // An initializer_list does not own its elements. Theirs live as long as the cases array
    // because it is brace-initialised in place; copying the rows into a container that outlives it
    // would leave the steps dangling.
    struct Case
    {
        const char* name;
        std::initializer_list<Typing> steps;
        // The text left after filtering: "0x1g0" becomes "010", but an "x" without any digit stays
        // as typed.
        const char* group;
        // The text after the last step. A VR from an earlier match stays when the tag no longer
        // matches, and typed letters turn to upper case, "lo" to "LO".
        const char* vr;
        // False only while the dictionary supplies the VR, as for 0010,0010. Clearing the element
        // makes the field editable again, with PN still in it.
        bool vrEditable;
        const char* description;
        // A valid VR alone is not enough: with the element cleared, PN is still shown but OK is
        // off, and group 0 refuses even a typed LO. An unlisted tag passes with the PN left in the
        // field, since that is the VR the user sees.
        bool ok;
    } cases[] = {
        {"nothing typed", {}, "", "", true, "", false},
        {"patient name", {{'G', "0010"}, {'E', "0010"}}, "0010", "PN", false, "Patient's Name", true},
        {"element cleared", {{'G', "0010"}, {'E', "0010"}, {'E', ""}}, "0010", "PN", true, "", false},
        {"no hexadecimal digit", {{'G', "x"}, {'E', "10"}}, "x", "", true, "", false},
        {"non-digits dropped", {{'G', "0x1g0"}}, "010", "", true, "", false},
        {"unlisted in a fresh panel", {{'G', "0009"}, {'E', "1010"}}, "0009", "", true, "", false},
        {"unlisted after a match",
         {{'G', "0010"}, {'E', "0010"}, {'G', "0009"}, {'E', "1010"}},
         "0009",
         "PN",
         true,
         "",
         true},
        {"stale VR cleared",
         {{'G', "0010"}, {'E', "0010"}, {'G', "0009"}, {'E', "1010"}, {'V', ""}},
         "0009",
         "",
         true,
         "",
         false},
        {"stale VR replaced by XX",
         {{'G', "0010"}, {'E', "0010"}, {'G', "0009"}, {'E', "1010"}, {'V', "XX"}},
         "0009",
         "XX",
         true,
         "",
         false},
        {"VR typed in lower case", {{'G', "0009"}, {'E', "1010"}, {'V', "lo"}}, "0009", "LO", true, "", true},
        {"group 0 takes no typed VR", {{'G', "0"}, {'E', "1010"}, {'V', "LO"}}, "0", "LO", true, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new panel for each case, because a VR left by the case before would change the
        // outcome: 0009,1010 gives no OK in a fresh panel but does after a match.
        NSInsertTag panel;
        ASSERT_NE(panel.window(), nullptr);
        TypeAll(panel, c.steps);
        EXPECT_EQ(Field(panel, "textFieldGroup")->stringValue(), QString::fromLatin1(c.group));
        EXPECT_EQ(Field(panel, "textFieldVR")->stringValue(), QString::fromLatin1(c.vr));
        EXPECT_EQ(Field(panel, "textFieldVR")->isEnabled(), c.vrEditable);
        EXPECT_EQ(Field(panel, "textFieldTagDescription")->stringValue(), QString::fromLatin1(c.description));
        EXPECT_EQ(OK(panel), c.ok);
    }
}

TEST(NSInsertTagTest, OKAnswersTheNumbersAndTheVRInTheField)
{
    NSMacTestDriver driver;
    NSInsertTag panel;
    // A group that is never typed, so the 0x1234 expected below can only come from the field.
    panel.setGroup(0x7777);
    // The answer has to be registered before runModal, which returns only once a button has ended
    // the dialog.
    driver.answerModal(
        [&](QWidget*)
        {
            // A PN match first, then a group of five digits (read as its first four) and a typed VR.
            TypeAll(panel, {{'G', "0010"}, {'E', "0010"}, {'G', "12345"}, {'E', "10"}, {'V', "sh"}});
            NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonOK"));
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.group(), 0x1234);
    // The fields are read as hexadecimal: "10" is element 0x0010, not ten.
    EXPECT_EQ(panel.element(), 0x0010);
    EXPECT_EQ(panel.vr(), QStringLiteral("SH"));

    NSInsertTag cancelled;
    driver.answerModal(
        [&](QWidget*)
        {
            // A complete, listed tag, so the 0 below comes from the Cancel button and not from
            // missing input.
            TypeAll(cancelled, {{'G', "0010"}, {'E', "0010"}});
            NSMacTestDriver::click(cancelled.outlet<QAbstractButton>("buttonCancel"));
        });
    EXPECT_EQ(cancelled.runModal(), 0);
}

TEST(NSInsertTagTest, AnEntryChosenInTheBrowserIsShownAndLookedUp)
{
    NSInsertTag panel;
    ASSERT_NE(panel.window(), nullptr);
    TypeAll(panel, {{'G', "0010"}, {'E', "0020"}});
    panel.showChosenTag(0, -1); // nothing chosen
    EXPECT_EQ(Field(panel, "textFieldElement")->stringValue(), QStringLiteral("0020"));
    // The numbers are written in hexadecimal without leading zeros, 0x0060 as "60", and the lookup
    // must still find the entry from these short forms. The description and VR then replace those
    // of the tag typed before.
    panel.showChosenTag(0x0008, 0x0060);
    EXPECT_EQ(Field(panel, "textFieldGroup")->stringValue(), QStringLiteral("8"));
    EXPECT_EQ(Field(panel, "textFieldElement")->stringValue(), QStringLiteral("60"));
    EXPECT_EQ(Field(panel, "textFieldTagDescription")->stringValue(), QStringLiteral("Modality"));
    EXPECT_EQ(Field(panel, "textFieldVR")->stringValue(), QStringLiteral("CS"));
    EXPECT_TRUE(OK(panel));
}

TEST(NSInsertTagTest, FromListOpensTheBrowserOnTheTypedEntry)
{
    NSMacTestDriver driver;
    NSInsertTag panel;
    ASSERT_NE(panel.window(), nullptr);
    TypeAll(panel, {{'G', "0008"}, {'E', "0060"}});
    // Builds an answer that clicks the named button. It searches the modal widget it is handed,
    // not the panel, since both have a buttonOK and a buttonCancel. The pointer is captured by
    // value, which is fine for the string literals passed here.
    auto clickIn = [](const char* button)
    {
        return [button](QWidget* w)
        { NSMacTestDriver::click(w->findChild<QAbstractButton*>(QString::fromLatin1(button))); };
    };
    driver.answerModal(clickIn("buttonCancel"));
    NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonFromList"));
    // The leading zeros tell the outcomes apart: "0008" is still the typed text, so cancelling
    // wrote nothing back, while the chosen entry appears as "8" further down.
    EXPECT_EQ(Field(panel, "textFieldGroup")->stringValue(), QStringLiteral("0008"));
    driver.answerModal(clickIn("buttonOK")); // the preselected entry is chosen
    NSMacTestDriver::click(panel.outlet<QAbstractButton>("buttonFromList"));
    EXPECT_EQ(Field(panel, "textFieldGroup")->stringValue(), QStringLiteral("8"));
    EXPECT_EQ(Field(panel, "textFieldElement")->stringValue(), QStringLiteral("60"));
    EXPECT_EQ(Field(panel, "textFieldVR")->stringValue(), QStringLiteral("CS"));
    // Both times the browser opened, it met the answer registered just before the click.
    EXPECT_EQ(driver.unansweredModals, 0);
}
