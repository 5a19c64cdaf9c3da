/*
 * Panels that each edit one kind of value: an attribute tag, a modality, a patient's sex and the
 * size type of a sequence. Each prepares its controls in windowDidLoad, runs modally and keeps the
 * answer for the caller to read afterwards. The tag panel checks typed numbers before it closes,
 * the two list panels build on NSTagChoicePanel, and the sequence panel has no Cancel and answers
 * 1 however it is closed.
 */
#include "NSTagChoices.h"

#include "CDicomTag.h"
#include "EditorPanelSupport.h"
#include "NSApplication.h"
#include "NSBox.h"
#include "NSHelpDisclosure.h"
#include "NSHelpManager.h"
#include "NSTextField.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "TagNumberList.h"

#include <QAbstractButton>
#include <QLabel>

using EditorPanel::EndRun;
using EditorPanel::Run;
using EditorPanel::Wire;

// ---------------------------------------------------------------------------------------------------------

NSTagAT::NSTagAT(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSString NSTagAT::helpText()
{
    return LoadLocaleText(QStringLiteral(
        "AT Attribute Tag\n\nThe tag of a data element: an ordered pair of 16-bit unsigned numbers, "
        "the group number first, then the element number, each typed here in hexadecimal.\n\n"
        "Length: 4 bytes fixed"));
}

void NSTagAT::windowDidLoad()
{
    closeCode = 0;
    Wire(*this, "buttonOK", [this] { onButtonOK(); });
    Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    if (auto* button = outlet<QAbstractButton>("buttonDisclosure"))
        NSHelpDisclosure::attach(button, outlet<QWidget>("textFieldHelp"), false);
    // A tag is two 16-bit numbers, so a value below 4 bytes is not read and the fields keep their
    // text. Of a longer value only the first pair is shown.
    if (theTag && theTag->GetData() && theTag->GetDataSize() >= 4) {
        theDescription = QString::fromLatin1(theTag->GetDescription().GetString());
        if (auto* box = outlet<NSBox>("tagDescription")) box->setTitle(theDescription);
        const unsigned char* p = theTag->GetData();
        // Combined low byte first, whatever the machine's own byte order: the bytes 10 00 20 00
        // give group 0x0010 and element 0x0020.
        arValue[0] = std::uint16_t(p[0] | (p[1] << 8));
        arValue[1] = std::uint16_t(p[2] | (p[3] << 8));
        if (auto* f = outlet<NSTextField>("textFieldGroup"))
            f->setStringValue(QString::fromStdString(TagAT::HexText(arValue[0])));
        if (auto* f = outlet<NSTextField>("textFieldElement"))
            f->setStringValue(QString::fromStdString(TagAT::HexText(arValue[1])));
    }
    if (auto* help = outlet<QLabel>("textFieldHelp")) help->setText(helpText());
}

void NSTagAT::onButtonOK()
{
    auto* group = outlet<NSTextField>("textFieldGroup");
    auto* element = outlet<NSTextField>("textFieldElement");
    if (!group || !element) return;
    const std::string g = group->stringValue().toStdString();
    const std::string e = element->stringValue().toStdString();
    // Two empty fields are accepted as an answer and arValue is left as it was; one empty field
    // alone leads to a prompt below.
    if (g.empty() && e.empty()) {
        closeCode = 1;
        close();
        return;
    }
    // A field without a hexadecimal number at its start counts as not filled in: no value would be defined.
    const auto groupValue = TagAT::ParseHex(g);
    // The panel stays open with the cursor in the field that needs a number; the group is checked
    // first, so only one prompt appears at a time.
    if (!groupValue) {
        NSUtilities::showInformationMessage(QStringLiteral("Please complete the Group value or press Cancel.)"));
        group->setFocus();
        return;
    }
    const auto elementValue = TagAT::ParseHex(e);
    if (!elementValue) {
        NSUtilities::showInformationMessage(QStringLiteral("Please complete the Element value or press Cancel.)"));
        element->setFocus();
        return;
    }
    // Stored only after both fields have parsed, so a refused entry leaves arValue unchanged.
    arValue[0] = *groupValue;
    arValue[1] = *elementValue;
    closeCode = 1;
    close();
}

void NSTagAT::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagAT::windowWillClose() { EndRun(*this, closeCode); }

NSModalResponse NSTagAT::runModal() { return Run(*this); }

// ---------------------------------------------------------------------------------------------------------

NSTagModality::NSTagModality(NSString nibName) : NSTagChoicePanel(std::move(nibName), "comboModality", -1) {}

void NSTagModality::windowDidLoad()
{
    auto* combo = loadChoiceList();
    if (!combo) return;
    QStringList codes;
    for (const auto& code : TagChoices::ModalityCodes())
        codes << QString::fromStdString(code);
    combo->addItemsWithObjectValues(codes);
    // nSelection can be set before the window loads. An index outside the list selects nothing:
    // with 20 entries, 0 to 19 are accepted and 20 becomes -1.
    combo->selectItemAtIndex(nSelection >= 0 && nSelection < combo->numberOfItems() ? nSelection : -1);
    // Attached after filling and selecting, so those steps do not call back into a half-prepared
    // panel; the call that follows shows the description once.
    combo->setDelegate(this);
    onComboSelectionChanged();
}

void NSTagModality::onComboSelectionChanged()
{
    // Taken from the box, so nSelection follows the user's choice and remains readable after the
    // panel has closed.
    nSelection = selection();
    if (nSelection < 0) return;
    if (auto* text = outlet<NSTextField>("textFieldDescription"))
        text->setStringValue(QString::fromStdString(TagChoices::ModalityDescription(nSelection)));
}

// ---------------------------------------------------------------------------------------------------------

NSTagSex::NSTagSex(NSString nibName) : NSTagChoicePanel(std::move(nibName), "comboSex", 0) {}

void NSTagSex::ShowText(long index)
{
    // Guards the text lookup: selection() answers -1 when nothing is chosen, and the text shown
    // then stays.
    if (index < 0 || index >= TagChoices::SexCount) return;
    if (auto* text = outlet<NSTextField>("textFieldSex"))
        text->setStringValue(QString::fromStdString(TagChoices::SexText(int(index))));
}

// Works before and after loading: an early call only stores the index, which windowDidLoad
// applies, while a later one updates the box and the text at once.
void NSTagSex::setSelection(long index)
{
    nSelection = index;
    if (!isWindowLoaded()) return;
    if (auto* combo = outlet<NSComboBox>("comboSex"))
        combo->selectItemAtIndex(index >= 0 && index < TagChoices::SexCount ? index : -1);
    ShowText(index);
}

void NSTagSex::windowDidLoad()
{
    auto* combo = loadChoiceList();
    if (!combo) return;
    // This panel adds no entries of its own, so the index is checked against those the box already
    // holds; one out of range leaves the box as it is.
    if (nSelection >= 0 && nSelection < combo->numberOfItems()) combo->selectItemAtIndex(nSelection);
    combo->setDelegate(this);
    ShowText(nSelection);
}

// nSelection is not changed here; the current choice is what selection() reads from the box.
void NSTagSex::onComboSelectionChanged() { ShowText(selection()); }

// ---------------------------------------------------------------------------------------------------------

NSSQSizeType::NSSQSizeType(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSSQSizeType::windowDidLoad()
{
    // There is no Cancel, so the code starts as 1, and explicit size is preselected.
    closeCode = 1;
    selectedRadio = 0;
    Wire(*this, "radioExplicitSize", [this] { onRadioExplicitSize(); });
    Wire(*this, "radioUndefinedSize", [this] { onRadioUndefinedSize(); });
    Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    Wire(*this, "buttonOK", [this] { onButtonOK(); });
    adjustRadioButtons();
}

// Sets both buttons from selectedRadio, so exactly one is checked, even after a click on the one
// that was already chosen.
void NSSQSizeType::adjustRadioButtons()
{
    if (auto* b = outlet<QAbstractButton>("radioExplicitSize")) b->setChecked(selectedRadio == 0);
    if (auto* b = outlet<QAbstractButton>("radioUndefinedSize")) b->setChecked(selectedRadio == 1);
}

void NSSQSizeType::onRadioExplicitSize()
{
    selectedRadio = 0;
    adjustRadioButtons();
}

void NSSQSizeType::onRadioUndefinedSize()
{
    selectedRadio = 1;
    adjustRadioButtons();
}

void NSSQSizeType::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("sq_size_type"));
}

void NSSQSizeType::onButtonOK()
{
    closeCode = 1;
    close();
}

// The constant 1 makes the close box an answer too: the radio button chosen at that moment counts.
void NSSQSizeType::windowWillClose() { EndRun(*this, 1); }

NSModalResponse NSSQSizeType::runModal() { return Run(*this); }

// Blocks until the panel is closed. The result of runModal is ignored because closing does not
// tell OK from the close box; the choice is read from the panel while it still exists.
bool explicitSQSize()
{
    NSSQSizeType panel;
    panel.runModal();
    return panel.explicitSize();
}
