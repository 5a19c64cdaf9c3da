// The modal dialog in which the user picks the folder that holds the local study database. OK keeps the
// choice under "Kelmo Database Folder" and ends the run with 1; the caller then sets the database up in
// that folder. Cancel, or closing, ends it with 0 and leaves the stored folder as it was.
#pragma once

#include "NSWindowController.h"

class QLineEdit;

class NSSelectDBFolder : public NSWindowController
{
  public:
    explicit NSSelectDBFolder(NSString nibName = QStringLiteral("NSSelectDBFolder"));

    NSModalResponse runModal();

    void onButtonSelect();
    void onButtonHelp();
    void onButtonOK();
    void onButtonCancel();

    NSInteger closeCode = 0;
    // The folder shown and chosen; empty when none is known.
    NSString strFolder;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    QLineEdit* textFolder = nullptr;
};
