// A value panel whose answer is one entry of a choice list (modality, patient's sex, transfer syntax):
// OK answers 1, Cancel and the close box 0, and every change of the list goes to onComboSelectionChanged.
#pragma once

#include "NSComboBox.h"
#include "NSWindowController.h"

class NSTagChoicePanel : public NSWindowController, public NSComboBoxDelegate
{
  public:
    // The chosen entry of the list, -1 when none.
    long selection() const;
    NSModalResponse runModal();

    virtual void onComboSelectionChanged() = 0;
    void onButtonOK();
    void onButtonCancel();
    void comboBoxSelectionDidChange(const NSNotification&) override { onComboSelectionChanged(); }

    long closeCode = 0;
    long nSelection;

  protected:
    NSTagChoicePanel(NSString nibName, const char* comboName, long initialSelection);
    // For windowDidLoad: the close code reset, OK and Cancel wired, and the list made choice-only for
    // the panel to fill; null when the window has no list.
    NSComboBox* loadChoiceList();
    void windowWillClose() override;

  private:
    const char* m_comboName;
};
