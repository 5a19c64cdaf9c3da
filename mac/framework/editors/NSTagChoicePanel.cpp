/*
 * Holds what panels asking for one list entry share: wiring the buttons, reading the box and
 * ending the modal run. A subclass calls loadChoiceList in its windowDidLoad and attaches itself
 * as the box's delegate.
 */
#include "NSTagChoicePanel.h"

#include "EditorPanelSupport.h"

// Only the pointer comboName is kept, so the text must outlive the panel, as a string literal
// does.
NSTagChoicePanel::NSTagChoicePanel(NSString nibName, const char* comboName, long initialSelection)
    : NSWindowController(std::move(nibName)), nSelection(initialSelection), m_comboName(comboName)
{
}

NSComboBox* NSTagChoicePanel::loadChoiceList()
{
    closeCode = 0;
    EditorPanel::Wire(*this, "buttonOK", [this] { onButtonOK(); });
    EditorPanel::Wire(*this, "buttonCancel", [this] { onButtonCancel(); });
    auto* combo = outlet<NSComboBox>(m_comboName);
    EditorPanel::ChoiceOnly(combo);
    return combo;
}

long NSTagChoicePanel::selection() const
{
    const auto* combo = outlet<NSComboBox>(m_comboName);
    return combo ? long(combo->indexOfSelectedItem()) : -1;
}

void NSTagChoicePanel::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSTagChoicePanel::onButtonCancel()
{
    closeCode = 0;
    close();
}

void NSTagChoicePanel::windowWillClose() { EditorPanel::EndRun(*this, closeCode); }

NSModalResponse NSTagChoicePanel::runModal() { return EditorPanel::Run(*this); }
