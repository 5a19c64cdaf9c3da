// The modal window of what the middle button, the right button and the wheel do while each group of
// left-button tools is current, what the wheel does for the other tools, and the drag sensitivity.
// It edits the stored mouse options in place: OK stores them, Cancel reads the stored ones back.
#pragma once

#include "MacTypes.h"
#include "NSWindowController.h"

class NSMouseOptions : public NSWindowController
{
  public:
    explicit NSMouseOptions(NSString nibName = QStringLiteral("NSMouseOptions"));

    NSModalResponse runModal();

    // The tool group chosen (0 pan, 1 level/window, 2 zoom) shows its buttons and wheel.
    void onComboTool();
    void onComboMiddleTool();
    void onComboRightTool();
    // The wheel of the chosen group: 0 scroll, 1 zoom, 2 frames.
    void onRadio11();
    void onRadio12();
    void onRadio13();
    // The wheel of every other tool.
    void onRadio21();
    void onRadio22();
    void onRadio23();
    void onSliderSensitivity();
    void onStepperSensitivity();
    void buttonHelp();
    void buttonOK();
    void buttonCancel();
    void adjustRadioGroup1();
    void adjustRadioGroup2();

    long long closeCode = 0;

    // The range the sensitivity controls span; the stored value is clamped to it where it is read.
    static constexpr int kMinSensitivity = 1;
    static constexpr int kMaxSensitivity = 100;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The entry of the group chosen in the tool list; -1 when none is.
    int SelectedGroup() const;
    void SetGroupScroll(NSInteger scroll);
    void SetOtherScroll(NSInteger scroll);
    void ShowSensitivity(int value);
};
