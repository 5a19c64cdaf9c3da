// Asks for one new entry of a dictionary file: group and element in hexadecimal, VR and description.
// OK stays disabled until group, element and a valid VR are typed; no message is shown.
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"

class NSTextField;

class NSAddDictionaryItem : public NSWindowController, public NSTextFieldDelegate
{
  public:
    explicit NSAddDictionaryItem(NSString nibName = QStringLiteral("NSAddDictionaryItem"));

    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    // Read after a result of 1: the typed numbers (0 for an empty field), the VR (empty when it is
    // not a valid one) and the description as typed.
    unsigned short getGroup() const;
    unsigned short getElement() const;
    NSString getVR() const;
    NSString getDescription() const;

    // Group and element keep their first four hexadecimal digits in capitals, the VR is upper-cased.
    void controlTextDidChange(const NSNotification& notification) override;
    void enableOKButton();
    void onButtonOK();
    void onButtonCancel();

    NSTextField* textFieldGroup() const;
    NSTextField* textFieldElement() const;
    NSTextField* textFieldVR() const;
    NSTextField* textFieldDescription() const;

    long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
