// The AT panel and the modality, patient's sex and sequence length panels, through their controls.
#include "CDicomTag.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSBox.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSTagChoices.h"
#include "NSTextField.h"
#include "PanelTestSupport.h"
#include "TagNumberList.h"

#include <QAbstractButton>
#include <QLabel>

namespace
{
// Builds the element under test, (0020,5000) with VR AT, from raw value bytes. The length is that
// of the vector, so a test can also ask for a value too short to hold a tag.
CDicomTag ATElement(std::vector<unsigned char> bytes)
{
    CDicomTag tag(0x0020, 0x5000, (unsigned int)bytes.size(), bytes.data());
    tag.SetVR("AT");
    return tag;
}
} // namespace

TEST(NSTagATTest, HexadecimalFieldsAndTheirChecks)
{
    // Each row is typed into a fresh panel. With 0 alerts OK must close the panel and out is
    // compared; with 1 alert out is ignored. Fields are read as hexadecimal with or without 0x,
    // and 12345 must end as its low sixteen bits, 0x2345. One empty field beside a filled one is
    // refused.
    struct Case
    {
        const char* group;
        const char* element;
        int alerts;            // prompts before the panel is left with Cancel
        std::uint16_t out[2]; // after OK
    } cases[] = {
        {"0x0018", "1030", 0, {0x0018, 0x1030}},
        {"12345", "ffff", 0, {0x2345, 0xFFFF}},
        {"", "", 0, {0x0008, 0x0016}}, // both emptied: the loaded pair
        {"", "10", 1, {}},
        {"8", "", 1, {}},
        {"x12", "10", 1, {}},
    };
    // The value holds two little-endian 16-bit numbers: 08 00 is group 0x0008 and 16 00 is element
    // 0x0016. The fields show them without prefix or leading zeros, as 8 and 16.
    const CDicomTag tag = ATElement({0x08, 0x00, 0x16, 0x00});
    for (const auto& c : cases) {
        // A new driver for each row keeps the alert count from carrying over to the next one.
        NSMacTestDriver driver;
        NSTagAT panel;
        panel.setDICOMTag(&tag);
        ASSERT_NE(panel.window(), nullptr);
        auto* group = panel.outlet<NSTextField>("textFieldGroup");
        auto* element = panel.outlet<NSTextField>("textFieldElement");
        EXPECT_EQ(group->stringValue(), QStringLiteral("8"));
        EXPECT_EQ(element->stringValue(), QStringLiteral("16"));
        // The answer has to be registered before runModal, which returns only once the panel has
        // been closed.
        driver.answerModal(
            [&](QWidget* w)
            {
                group->typeStringValue(QString::fromLatin1(c.group));
                element->typeStringValue(QString::fromLatin1(c.element));
                Click(panel, "buttonOK");
                // A refused OK leaves the window open, so Cancel must end the modal run; otherwise
                // the test would stay inside runModal.
                if (w->isVisible()) Click(panel, "buttonCancel");
            });
        const NSModalResponse result = panel.runModal();
        ASSERT_EQ(int(driver.alerts.size()), c.alerts) << c.group << " " << c.element;
        if (c.alerts) {
            EXPECT_EQ(result, 0);
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(panel.valueGroup(), c.out[0]) << c.group;
        EXPECT_EQ(panel.valueElement(), c.out[1]) << c.element;
    }

    NSMacTestDriver driver;
    NSTagAT empty; // no value of four bytes: empty fields, the help still there
    const CDicomTag shortTag = ATElement({0x08, 0x00});
    empty.setDICOMTag(&shortTag);
    ASSERT_NE(empty.window(), nullptr);
    EXPECT_TRUE(empty.outlet<NSTextField>("textFieldGroup")->stringValue().isEmpty());
    EXPECT_TRUE(empty.outlet<QLabel>("textFieldHelp")->text().endsWith(QStringLiteral("Length: 4 bytes fixed")));
    // OK on untouched empty fields is accepted here and gives group 0, because no pair was loaded
    // to fall back on. The third row above, with a loaded pair, gets that pair back instead.
    driver.answerModal([&](QWidget*) { Click(empty, "buttonOK"); });
    EXPECT_EQ(empty.runModal(), 1);
    EXPECT_EQ(empty.valueGroup(), 0);
}

TEST(NSTagModalityTest, OpensOnTheStoredCodeAndOffersOnlyTableEntries)
{
    NSMacTestDriver driver;
    NSTagModality panel;
    // The lookup has to ignore case and surrounding spaces: " mr " must open the panel on MR.
    panel.setSelection(TagChoices::ModalityRow(" mr "));
    ASSERT_NE(panel.window(), nullptr);
    auto* combo = panel.outlet<NSComboBox>("comboModality");
    EXPECT_FALSE(combo->isEditable()); // a choice list: typed text is never the answer
    EXPECT_EQ(combo->stringValue(), QStringLiteral("MR"));
    EXPECT_EQ(combo->itemObjectValueAtIndex(0), QString());
    EXPECT_EQ(panel.outlet<NSTextField>("textFieldDescription")->stringValue(), QStringLiteral("Magnetic Resonance"));
    const NSInteger ct = TagChoices::ModalityRow("CT");
    driver.answerModal(
        [&](QWidget*)
        {
            combo->clickItemAtIndex(ct);
            Click(panel, "buttonOK");
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_EQ(panel.selection(), ct);
    // The description must have followed the click, so it is compared with the table's own text
    // for the chosen row.
    EXPECT_EQ(panel.outlet<NSTextField>("textFieldDescription")->stringValue().toStdString(),
              TagChoices::ModalityDescription(ct));

    NSTagModality unknown; // a code outside the table opens on the empty entry
    unknown.setSelection(TagChoices::ModalityRow("ZZ"));
    ASSERT_NE(unknown.window(), nullptr);
    EXPECT_EQ(unknown.selection(), 0);
    driver.answerModal([&](QWidget* w) { w->close(); });
    EXPECT_EQ(unknown.runModal(), 0); // the close box cancels
}

TEST(NSTagSexTest, EntriesAndTheirTexts)
{
    NSMacTestDriver driver;
    NSTagSex panel;
    panel.setSelection(TagChoices::SexIndex("F"));
    ASSERT_NE(panel.window(), nullptr);
    auto* combo = panel.outlet<NSComboBox>("comboSex");
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->numberOfItems(), 4);
    auto* text = panel.outlet<NSTextField>("textFieldSex");
    EXPECT_EQ(text->stringValue(), QStringLiteral("Female"));
    // Sex codes are matched with their case, unlike the modality codes: "f" is not "F" and gives
    // the undefined entry. The text must change at once although the window is already loaded.
    panel.setSelection(TagChoices::SexIndex("f"));
    EXPECT_EQ(text->stringValue(), QStringLiteral("not defined"));
    panel.setSelection(7); // outside the entries: the text stays
    EXPECT_EQ(text->stringValue(), QStringLiteral("not defined"));
    driver.answerModal(
        [&](QWidget*)
        {
            combo->clickItemAtIndex(3);
            EXPECT_EQ(text->stringValue(), QStringLiteral("Other"));
            Click(panel, "buttonOK");
        });
    EXPECT_EQ(panel.runModal(), 1);
    // The value handed back is padded with a space to two characters, since DICOM values have an
    // even length.
    EXPECT_EQ(TagChoices::SexValue(int(panel.selection())), "O ");
}

TEST(NSSQSizeTypeTest, AlwaysAnswered)
{
    HelpBookScope book;
    NSMacTestDriver driver;
    // explicitSQSize runs its panel itself, so the answer must be waiting before the call. Closing
    // the window is no refusal here: the preselected explicit length is the answer.
    driver.answerModal([](QWidget* w) { w->close(); }); // the close box, nothing changed
    EXPECT_TRUE(explicitSQSize());

    NSSQSizeType panel;
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_TRUE(panel.outlet<QAbstractButton>("radioExplicitSize")->isChecked());
    driver.answerModal(
        [&](QWidget*)
        {
            // Help is opened between the choice and OK to show that it neither closes the panel
            // nor resets the radio buttons.
            Click(panel, "radioUndefinedSize");
            Click(panel, "buttonHelp");
            Click(panel, "buttonOK");
        });
    EXPECT_EQ(panel.runModal(), 1);
    EXPECT_FALSE(panel.explicitSize());
    EXPECT_FALSE(panel.outlet<QAbstractButton>("radioExplicitSize")->isChecked());
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("Book/sq_size_type.html")));
    // Confirms that every modal run in this test, the one inside explicitSQSize included, found an
    // answer waiting.
    EXPECT_EQ(driver.unansweredModals, 0);
}
