// Asks which of the SOP Instance, Series Instance and Study Instance UIDs a UID change is to replace;
// all three are on when the panel opens.
#pragma once

#include "NSWindowController.h"

class NSChangeUIDs : public NSWindowController
{
  public:
    explicit NSChangeUIDs(NSString nibName = QStringLiteral("NSChangeUIDs"));

    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    // The check boxes' states after the run.
    bool changeSOPInstanceUID() const { return Checked("checkSOPInstanceUID"); }
    bool changeSeriesInstanceUID() const { return Checked("checkSeriesInstanceUID"); }
    bool changeStudyInstanceUID() const { return Checked("checkStudyInstanceUID"); }

    void onButtonCancel();
    void onButtonOK();

    long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    bool Checked(const char* name) const;
};
