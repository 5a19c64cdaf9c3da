// Names a new element by group and element in hexadecimal and its VR. While the user types, the
// dictionary's entry for the element fills the description and the VR; an element the dictionary does
// not list takes the VR typed. OK is enabled only while the VR field holds a valid VR, and that VR is
// the answer, so a VR left over from an earlier match never passes unless the field still shows it.
#pragma once

#include "NSNotification.h"
#include "NSWindowController.h"

class NSInsertTag : public NSWindowController, public NSTextFieldDelegate
{
  public:
    explicit NSInsertTag(NSString nibName = QStringLiteral("NSInsertTag"));

    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    // After a result of 1: the numbers and the VR (upper case) as OK read them.
    unsigned short group() const { return nGroup; }
    unsigned short element() const { return nElement; }
    NSString vr() const { return strVR; }
    // Set the answers only; the fields keep their text and OK overwrites them.
    void setGroup(unsigned short value) { nGroup = value; }
    void setElement(unsigned short value) { nElement = value; }

    void controlTextDidChange(const NSNotification& notification) override;
    void adjustControls();
    // Opens the dictionary browser to choose the element.
    void onButtonFromList();
    // The element chosen in the dictionary browser: written into the fields, then looked up.
    void showChosenTag(long chosenGroup, long chosenElement);
    void onButtonHelp();
    void onButtonCancel();
    void onButtonOK();

    long closeCode = 0;
    unsigned short nGroup = 0;
    unsigned short nElement = 0;
    NSString strVR; // the VR of the last dictionary match while open; the VR field's text after OK

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
