// The modal window of the three roots under which new SOP Instance, Series Instance and Study Instance
// UIDs are made. OK applies and stores the three only when the core accepts each of them as a UID
// root; otherwise it names the refused one and changes nothing.
#pragma once

#include "MacTypes.h"
#include "NSWindowController.h"

class NSDefineUIDRoots : public NSWindowController
{
  public:
    explicit NSDefineUIDRoots(NSString nibName = QStringLiteral("NSDefineUIDRoots"));

    NSModalResponse runModal();

    void buttonHelp();
    void buttonOK();
    void buttonCancel();

    // The stored roots the core accepts replace the current ones (the program does this at start).
    static void applyStoredRoots();

    long long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
