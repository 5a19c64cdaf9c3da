// The dialog that enters a new level/window preset or edits one: a title, a level and a window.
#pragma once

#include "NSWindowController.h"

class NSTextField;

class NSInsertLevelWindow : public NSWindowController
{
  public:
    explicit NSInsertLevelWindow(NSString nibName = QStringLiteral("NSInsertLevelWindow"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();
    void enableButtonOK();
    void onChangedTitle();
    void onChangedLevel();
    void onChangedWindow();
    // The fields' values into the members (an empty or non-numeric number gives 0).
    void onButtonOK();
    // The members keep the values they were given.
    void onButtonCancel();

    NSTextField* textFieldTitle() const;
    NSTextField* textFieldLevel() const;
    NSTextField* textFieldWindow() const;

    NSModalResponse closeCode = 0;
    // Set by the caller before the window loads.
    NSString title;
    NSInteger level = 0;
    NSInteger window = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
