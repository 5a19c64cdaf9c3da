// Picks one frame by number from a combo box, starting at the active frame.
#pragma once

#include "NSWindowController.h"

class NSSelectFrame : public NSWindowController
{
  public:
    explicit NSSelectFrame(NSString nibName = QStringLiteral("NSSelectFrame"));

    // On the loaded window: one item per frame index, "%4zu" of it; the active frame is selected.
    void initWithFrameCount_andActiveFrame(unsigned long long count, int active);
    int getSelectedFrame() const { return selected; }
    // Runs the window modally: 1 after OK, 0 after Cancel or the close box. OK and Cancel leave the
    // window for the caller to close or order out.
    NSModalResponse runModal();

    // Takes the combo's selected index (-1 when none) and ends the run with 1.
    void buttonOK();
    void buttonCancel();

    int selected = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
