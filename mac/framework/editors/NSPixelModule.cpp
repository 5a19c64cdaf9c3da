/*
 * Connects six combo boxes and a read-only high bit field with the choice lists inherited from
 * PixelModuleLists. When the window loads, load() prepares the lists and ShowLists copies them
 * into the boxes. A new choice of bits allocated or samples per pixel goes to the lists first and
 * then all boxes are filled again; bits stored renews only the high bit. The other three choices
 * wait until OK, where accept() decides whether the panel may close.
 */
#include "NSPixelModule.h"

#include "EditorPanelSupport.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSTextField.h"
#include "NSUtilities.h"

namespace
{
// Entries are added in list order, so a row in the box is the same index in the list; Selected
// relies on this when a choice is read back. With setEnabled false the box keeps its enabled
// state.
void Fill(NSComboBox* combo, const PixelChoiceList& list, bool setEnabled = true)
{
    if (!combo) return;
    combo->removeAllItems();
    for (const auto& item : list.items)
        combo->addItemWithObjectValue(QString::fromStdString(item));
    combo->selectItemAtIndex(list.selected);
    if (setEnabled) combo->setEnabled(list.enabled);
}

// A missing box answers -1, which is passed to the lists like a box without a selection.
long Selected(const NSComboBox* combo)
{
    return combo ? long(combo->indexOfSelectedItem()) : -1;
}
} // namespace

NSPixelModule::NSPixelModule(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSPixelModule::windowDidLoad()
{
    closeCode = 0;
    const std::pair<const char*, void (NSPixelModule::*)()> combos[] = {
        {"comboBitsAllocated", &NSPixelModule::onComboBitsAllocated},
        {"comboBitsStored", &NSPixelModule::onComboBitsStored},
        {"comboSamplesPerPixel", &NSPixelModule::onComboSamplesPerPixel},
        {"comboPhotometricInterpretation", &NSPixelModule::onComboPhotometricInterpretation},
        {"comboPixelRepresentation", &NSPixelModule::onComboPixelRepresentation},
        {"comboPlanarConfiguration", &NSPixelModule::onComboPlanarConfiguration},
    };
    for (const auto& [name, action] : combos)
        if (auto* combo = outlet<NSComboBox>(name))
        {
            EditorPanel::ChoiceOnly(combo);
            // The member pointer is copied into a capture of its own, as C++17 does not let a
            // lambda capture a structured binding directly.
            combo->setAction([this, action = action] { (this->*action)(); });
        }
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    EditorPanel::Wire(*this, "buttonHelp", [this] { onButtonHelp(); });
    if (auto* high = outlet<NSTextField>("textFieldHighBit")) high->setReadOnly(true);
    // Must precede ShowLists, which only copies what the lists hold at that moment.
    load();
    ShowLists();
}

void NSPixelModule::ShowLists()
{
    Fill(outlet<NSComboBox>("comboBitsAllocated"), bitsAllocated);
    Fill(outlet<NSComboBox>("comboBitsStored"), bitsStored);
    Fill(outlet<NSComboBox>("comboPixelRepresentation"), pixelRepresentation);
    Fill(outlet<NSComboBox>("comboSamplesPerPixel"), samplesPerPixel);
    Fill(outlet<NSComboBox>("comboPlanarConfiguration"), planarConfiguration);
    // The photometric list stays as enabled as the layout made it.
    Fill(outlet<NSComboBox>("comboPhotometricInterpretation"), photometricInterpretation, false);
    if (auto* high = outlet<NSTextField>("textFieldHighBit")) high->setIntegerValue(NSInteger(nHighBit));
}

void NSPixelModule::onComboBitsAllocated()
{
    chooseBitsAllocated(Selected(outlet<NSComboBox>("comboBitsAllocated")));
    // Every box is refilled, since this choice may have changed the entries, selection or enabled
    // state of the other lists.
    ShowLists();
}

void NSPixelModule::onComboBitsStored()
{
    chooseBitsStored(Selected(outlet<NSComboBox>("comboBitsStored")));
    if (auto* high = outlet<NSTextField>("textFieldHighBit")) high->setIntegerValue(NSInteger(nHighBit));
}

void NSPixelModule::onComboSamplesPerPixel()
{
    chooseSamplesPerPixel(Selected(outlet<NSComboBox>("comboSamplesPerPixel")));
    ShowLists();
}

// Bits allocated, bits stored and samples per pixel reached the lists when they were chosen. The
// remaining three have to be stored before accept() judges the whole.
void NSPixelModule::onButtonOK()
{
    // The lists nothing depends on are read only now.
    photometricInterpretation.select(Selected(outlet<NSComboBox>("comboPhotometricInterpretation")));
    pixelRepresentation.select(Selected(outlet<NSComboBox>("comboPixelRepresentation")));
    planarConfiguration.select(Selected(outlet<NSComboBox>("comboPlanarConfiguration")));
    // A refusal leaves closeCode at 0, so using the close box after the prompt still counts as
    // cancelling.
    if (!accept())
    {
        NSUtilities::showInformationMessage(QString::fromStdString(missingChoice()));
        return;
    }
    closeCode = 1;
    close();
}

void NSPixelModule::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSPixelModule::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("edit_current_file"));
}

void NSPixelModule::windowWillClose() { EditorPanel::EndRun(*this, closeCode); }

NSModalResponse NSPixelModule::runModal() { return EditorPanel::Run(*this); }
