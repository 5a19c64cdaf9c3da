// Makes new SOP Instance, Series Instance and Study Instance UIDs, each under the core's root of its kind,
// shows the UID in an editable field and copies the field's text to the general pasteboard.
#pragma once

#include "CStringA.h"
#include "NSWindowController.h"

class NSUIDGenerator : public NSWindowController
{
  public:
    explicit NSUIDGenerator(NSString nibName = QStringLiteral("NSUIDGenerator"));

    // 1 after OK, 0 after the close box; callers need not look at it.
    NSModalResponse runModal();

    // The kinds, in the order of selectedRadio.
    enum Kind : long
    {
        SOPInstance = 0,
        SeriesInstance = 1,
        StudyInstance = 2
    };
    // The core's root of a kind (the SOP instance root for any other number).
    static CStringA rootOf(long kind);

    void onRadioSOPInstanceUID();
    void onRadioSeriesInstanceUID();
    void onRadioStudyInstanceUID();
    void onButtonGenerate();
    void onButtonCopyToPasteboard();
    void onButtonHelp();
    void onButtonOK();
    void adjustRadioButtons();

    long closeCode = 0;
    long selectedRadio = SOPInstance;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void Choose(long kind);
};
