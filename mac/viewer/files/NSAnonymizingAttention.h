// The warning shown before an anonymisation that leaves some identifying attributes in place; its
// "don't show again" box turns the warning switch off for good. It has no Cancel: the caller always
// goes on.
#pragma once

#include "NSWindowController.h"

class NSAnonymizingAttention : public NSWindowController
{
  public:
    explicit NSAnonymizingAttention(NSString nibName = QStringLiteral("NSAnonymizingAttention"));

    // Whether an anonymisation should warn first: the warning switch is on and one of the switches of
    // the patient's names, address or telephone numbers is off.
    static bool isNeeded();
    // Shows the warning modally when isNeeded(); every anonymising command calls this first.
    static void showIfNeeded();

    NSModalResponse runModal();
    void onButtonOK();

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
