// The window that edits the anonymising switches (g_uAnonOptions): 36 attributes to blank, automatic
// names, person names in private elements and sequences, and the two attention boxes. The switches
// change only when the window closes after OK; switch 37 (new UIDs) is never shown nor changed here.
#pragma once

#include "NSWindowController.h"

class NSAnonymizingOptions : public NSWindowController
{
  public:
    explicit NSAnonymizingOptions(NSString nibName = QStringLiteral("NSAnonymizingOptions"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void onButtonCheckAll();
    void onButtonuncheckAll();
    void onButtonAutoNames();
    void onButtonHelp();
    void onButtonOK();
    void onButtonCancel();

    long closeCode = 0;

    // The switch each check box stands for, in the order of the switches.
    struct Box
    {
        int option;
        const char* name;
    };
    static const Box kBoxes[40];

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void SetAttributeBoxes(bool on);
};
