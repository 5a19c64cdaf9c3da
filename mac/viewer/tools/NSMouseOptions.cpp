/*
 * Edits the global mouse options directly, with the controls as a view of them. Choosing a tool
 * group loads its entry of g_arMouseOptions into two lists and three radios, and changes there are
 * written back to the same entry; the second radio group and the sensitivity are single values
 * shared by all groups. windowDidLoad reads the stored options, OK saves the globals, and any
 * other close reads the stored ones back in windowWillClose. List positions and radio positions
 * are themselves the stored values, so their order matters.
 */
#include "NSMouseOptions.h"

#include "ControllerButtons.h"

#include "NSApplication.h"
#include "NSComboBox.h"
#include "NSHelpManager.h"
#include "NSMouseOption.h"
#include "NSSlider.h"
#include "NSStepper.h"
#include "NSTextField.h"
#include "NSUserOptions.h"

#include <QAbstractButton>
#include <algorithm>

namespace
{
// The position in each array is the scroll value: radio12 stands at index 1 and shows value 1.
// onRadio11 to onRadio23 pass the same numbers, so names and handlers must be kept in step.
const char* const kGroupRadios[] = {"radio11", "radio12", "radio13"};
const char* const kOtherRadios[] = {"radio21", "radio22", "radio23"};

// Switches on exactly the radio of the value; a value without one leaves the radios as they are.
void CheckRadio(const NSWindowController& window, const char* const (&names)[3], NSInteger value)
{
    // Value 1 checks the second radio and unchecks the other two; -1 or 3 returns before a radio
    // is touched.
    if (value < 0 || value > 2) return;
    for (int i = 0; i < 3; ++i)
        if (auto* radio = window.outlet<QAbstractButton>(names[i])) radio->setChecked(i == value);
}
} // namespace

NSMouseOptions::NSMouseOptions(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSMouseOptions::windowDidLoad()
{
    closeCode = 0;
    // Edits start from the stored options, replacing what the globals held. This has to come
    // before the controls are filled from them.
    LoadMouseOptions();
    // The order is the index into g_arMouseOptions: Pan edits entry 0, Level/Window entry 1, Zoom
    // entry 2. Moving a text would make it edit another group's entry.
    const QStringList tools{LoadLocaleText(QStringLiteral("Pan")),
                            LoadLocaleText(QStringLiteral("Level/Window")),
                            LoadLocaleText(QStringLiteral("Zoom"))};
    // Shared by the middle and right button lists. The chosen position is what gets stored, so
    // Zoom Window is kept as 3; a text inserted before it would change the meaning of options
    // already saved.
    const QStringList buttons{
        LoadLocaleText(QStringLiteral("Scroll")),       LoadLocaleText(QStringLiteral("Level/Window")),
        LoadLocaleText(QStringLiteral("Zoom In/Out")),  LoadLocaleText(QStringLiteral("Zoom Window")),
        LoadLocaleText(QStringLiteral("Dynamic Zoom")), LoadLocaleText(QStringLiteral("Frame Browser"))};
    if (auto* combo = outlet<NSComboBox>("comboTool"))
    {
        combo->addItemsWithObjectValues(tools);
        combo->setAction([this] { onComboTool(); });
    }
    if (auto* combo = outlet<NSComboBox>("comboMiddleTool"))
    {
        combo->addItemsWithObjectValues(buttons);
        combo->setAction([this] { onComboMiddleTool(); });
    }
    if (auto* combo = outlet<NSComboBox>("comboRightTool"))
    {
        combo->addItemsWithObjectValues(buttons);
        combo->setAction([this] { onComboRightTool(); });
    }
    ConnectButton(*this, "radio11", [this] { onRadio11(); });
    ConnectButton(*this, "radio12", [this] { onRadio12(); });
    ConnectButton(*this, "radio13", [this] { onRadio13(); });
    ConnectButton(*this, "radio21", [this] { onRadio21(); });
    ConnectButton(*this, "radio22", [this] { onRadio22(); });
    ConnectButton(*this, "radio23", [this] { onRadio23(); });
    ConnectButton(*this, "buttonHelp", [this] { buttonHelp(); });
    ConnectButton(*this, "buttonOK", [this] { buttonOK(); });
    ConnectButton(*this, "buttonCancel", [this] { buttonCancel(); });
    if (auto* slider = outlet<NSSlider>("sliderSensitivity"))
    {
        // The limits are set before ShowSensitivity gives the control its first value.
        slider->setMinValue(kMinSensitivity);
        slider->setMaxValue(kMaxSensitivity);
        slider->setAction([this] { onSliderSensitivity(); });
    }
    if (auto* stepper = outlet<NSStepper>("stepperSensitivity"))
    {
        stepper->setMinValue(kMinSensitivity);
        stepper->setMaxValue(kMaxSensitivity);
        stepper->setAction([this] { onStepperSensitivity(); });
    }
    // Display only: the sensitivity is changed through the slider and the stepper, which both
    // update this field.
    if (auto* field = outlet<NSTextField>("textFieldSensitivity")) field->setEditable(false);

    // The first group is preselected and its entry shown by a direct call, so the window doesn't
    // open with empty lists and the fill doesn't rest on the selection firing the action.
    if (auto* combo = outlet<NSComboBox>("comboTool")) combo->selectItemAtIndex(0);
    onComboTool();
    adjustRadioGroup2();
    // Clamps only what is shown: a stored 0 appears as 1 and 250 as 100, while the global keeps
    // its value until a control moves or OK is pressed.
    ShowSensitivity(int(std::clamp<NSInteger>(g_nMouseSensitivity, kMinSensitivity, kMaxSensitivity)));
}

int NSMouseOptions::SelectedGroup() const
{
    auto* combo = outlet<NSComboBox>("comboTool");
    const NSInteger index = combo ? combo->indexOfSelectedItem() : -1;
    // Covers a missing list control, no selection, no options and a list shorter than the tool
    // texts: with 2 entries, choosing Zoom (index 2) gives -1. Callers may index the options with
    // any result that isn't negative.
    if (!g_arMouseOptions || index < 0 || size_t(index) >= g_arMouseOptions->size()) return -1;
    return int(index);
}

void NSMouseOptions::onComboTool()
{
    const int group = SelectedGroup();
    if (group < 0) return;
    const NSMouseOption& entry = (*g_arMouseOptions)[size_t(group)];
    // Shows the group's stored choices. Without a valid group the method has already returned, and
    // the controls keep their former state.
    if (auto* combo = outlet<NSComboBox>("comboMiddleTool")) combo->selectItemAtIndex(entry.middleTool);
    if (auto* combo = outlet<NSComboBox>("comboRightTool")) combo->selectItemAtIndex(entry.rightTool);
    adjustRadioGroup1();
}

void NSMouseOptions::onComboMiddleTool()
{
    const int group = SelectedGroup();
    auto* combo = outlet<NSComboBox>("comboMiddleTool");
    // An empty selection (-1) is not written, so the entry keeps its last real choice.
    if (group >= 0 && combo && combo->indexOfSelectedItem() >= 0)
        (*g_arMouseOptions)[size_t(group)].middleTool = combo->indexOfSelectedItem();
}

void NSMouseOptions::onComboRightTool()
{
    const int group = SelectedGroup();
    auto* combo = outlet<NSComboBox>("comboRightTool");
    if (group >= 0 && combo && combo->indexOfSelectedItem() >= 0)
        (*g_arMouseOptions)[size_t(group)].rightTool = combo->indexOfSelectedItem();
}

void NSMouseOptions::SetGroupScroll(NSInteger scroll)
{
    const int group = SelectedGroup();
    // The value is stored first and the radios are then set from it, so they show the entry itself
    // and not just the click. Without a group nothing is stored and the radios aren't set.
    if (group >= 0) (*g_arMouseOptions)[size_t(group)].middleScroll = scroll;
    adjustRadioGroup1();
}

void NSMouseOptions::SetOtherScroll(NSInteger scroll)
{
    // One value for all tools outside the three groups, so no tool group has to be selected here.
    g_nMiddleScrollType = scroll;
    adjustRadioGroup2();
}

void NSMouseOptions::onRadio11()
{
    SetGroupScroll(0);
}
void NSMouseOptions::onRadio12()
{
    SetGroupScroll(1);
}
void NSMouseOptions::onRadio13()
{
    SetGroupScroll(2);
}
void NSMouseOptions::onRadio21()
{
    SetOtherScroll(0);
}
void NSMouseOptions::onRadio22()
{
    SetOtherScroll(1);
}
void NSMouseOptions::onRadio23()
{
    SetOtherScroll(2);
}

void NSMouseOptions::adjustRadioGroup1()
{
    const int group = SelectedGroup();
    if (group >= 0) CheckRadio(*this, kGroupRadios, (*g_arMouseOptions)[size_t(group)].middleScroll);
}

void NSMouseOptions::adjustRadioGroup2()
{
    CheckRadio(*this, kOtherRadios, g_nMiddleScrollType);
}

void NSMouseOptions::ShowSensitivity(int value)
{
    // Sets all three controls, including the one that was moved, so they agree whichever of them
    // the change came from.
    if (auto* slider = outlet<NSSlider>("sliderSensitivity")) slider->setIntValue(value);
    if (auto* stepper = outlet<NSStepper>("stepperSensitivity")) stepper->setIntValue(value);
    if (auto* field = outlet<NSTextField>("textFieldSensitivity")) field->setIntValue(value);
}

void NSMouseOptions::onSliderSensitivity()
{
    if (auto* slider = outlet<NSSlider>("sliderSensitivity"))
    {
        // The global changes on every move, before OK. Cancel can still undo it because
        // windowWillClose reloads the stored options.
        g_nMouseSensitivity = slider->intValue();
        ShowSensitivity(slider->intValue());
    }
}

void NSMouseOptions::onStepperSensitivity()
{
    if (auto* stepper = outlet<NSStepper>("stepperSensitivity"))
    {
        g_nMouseSensitivity = stepper->intValue();
        ShowSensitivity(stepper->intValue());
    }
}

void NSMouseOptions::buttonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("options_mouse_options"));
}

void NSMouseOptions::buttonOK()
{
    // What the controls show is what is stored: a stored value outside their span is stored clamped.
    if (auto* slider = outlet<NSSlider>("sliderSensitivity")) g_nMouseSensitivity = slider->intValue();
    // Runs after the slider's value has reached the global, so the clamped number is the one
    // saved.
    SaveMouseOptions();
    closeCode = 1;
    close();
}

void NSMouseOptions::buttonCancel()
{
    // The options aren't reloaded here; windowWillClose does that for every close whose code isn't
    // 1.
    closeCode = 0;
    close();
}

void NSMouseOptions::windowWillClose()
{
    // Cancel and the close box alike: the stored options replace the edits.
    if (closeCode != 1) LoadMouseOptions();
    // The code set by the buttons becomes the result of runModal. The test keeps this window from
    // ending a session that belongs to another one.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSMouseOptions::runModal()
{
    QWidget* w = window();
    // With no window to run there is nothing to wait for, and the caller gets the same 0 as after
    // Cancel.
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
