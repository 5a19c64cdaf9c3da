// The automatic patient names and IDs that anonymised files get in place of blanked ones: a prefix and
// a running number each, kept in the user defaults, edited by this window and handed out one pair at a
// time by getNextAutoName_andID.
#pragma once

#include "CStringA.h"
#include "NSNotification.h"
#include "NSWindowController.h"

#include <array>

class NSTextField;

class NSAutoNames : public NSWindowController, public NSTextFieldDelegate
{
  public:
    // The four stored texts: name prefix, next name number, ID prefix, next ID number.
    using Store = std::array<NSString, 4>;
    static Store defaultStore();
    // The stored texts, or the defaults when the key is missing or does not hold exactly four entries.
    static Store readStore();
    static void writeStore(const Store& store);
    // The integer at the start of a number text (optional sign; 0 when there are no digits), kept
    // inside the range of a long.
    static long numberValue(const NSString& text);
    // "<prefix>^<number>" with at least six digits.
    static NSString formatName(const NSString& prefix, long number);

    explicit NSAutoNames(NSString nibName = QStringLiteral("NSAutoNames"));

    // Hands out the next name and ID (UTF-8) and stores both numbers advanced by one at once.
    static void getNextAutoName_andID(CStringA& name, CStringA& identifier);

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void controlTextDidChange(const NSNotification& notification) override;
    void buttonOK();
    void buttonCancel();
    void buttonHelp();

    long closeCode = 0;
    NSString textName, textNameNumber, textNameSample;
    NSString textID, textIDNumber, textIDSample;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
