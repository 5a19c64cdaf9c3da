// The new-DICOMDIR choices: the folder to index, whether the DICOMDIR goes into that folder (row 0)
// or the one above it (row 1, remembered as "New DICOMDIR Folder"), and whether sub-folders are read.
#pragma once

#include "NSWindowController.h"

class NSMatrix;

class NSNewDICOMDIR : public NSWindowController
{
  public:
    explicit NSNewDICOMDIR(NSString nibName = QStringLiteral("NSNewDICOMDIR"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    NSString getFolder() const;
    long getDestination() const;
    bool includeSubFolders() const;

    void onButtonBrowse();
    void buttonHelp();
    void buttonOK();
    void buttonCancel();

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    NSMatrix* destination() const;
    bool m_ended = false;
};
