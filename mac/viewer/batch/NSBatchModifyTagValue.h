// The batch window that replaces the value of one element, chosen by group and element number, in
// every DICOM file of a folder, at the top level and in sequence items at any depth: where it has no
// value, everywhere, or where it holds a given value; each file beside its source ("_mod.dcm") or in
// its place. The log lists every file read with the number of occurrences replaced.
#pragma once

#include "BatchFrame.h"
#include "BatchModifyWork.h"
#include "NSNotification.h"

class NSBatchModifyTagValue : public BatchFrame, public NSTextFieldDelegate
{
  public:
    explicit NSBatchModifyTagValue(NSString nibName = QStringLiteral("NSBatchModifyTagValue"));

    // What the controls hold (the stored values while the window is not loaded).
    struct Choice
    {
        NSString group, element, newValue, oldValue;
        BatchModifyWork::Condition condition = BatchModifyWork::Condition::NoValue;
    };
    Choice choice() const;
    void setChoice(const Choice& choice);

    void onButtonModify();
    // The element from the dictionary panel; Cancel, or a panel that chose nothing, changes nothing.
    void onButtonFromList();
    void onRadioIfHasNoValue();
    void onRadioIfHasAnyValue();
    void onRadioIfHasTheValue();
    // On exactly when the folder, group and element fields all hold text.
    void enableModifyButton();
    // The group and element fields keep only their hexadecimal digits while the user types.
    void controlTextDidChange(const NSNotification& notification) override;

  protected:
    void windowDidLoad() override;

  private:
    void selectCondition(BatchModifyWork::Condition condition);

    Choice m_choice;
};
