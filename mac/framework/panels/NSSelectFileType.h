// Asks whether new pictures become one multi-frame file or one single-frame file each.
#pragma once

#include "NSWindowController.h"

class NSSelectFileType : public NSWindowController
{
  public:
    explicit NSSelectFileType(NSString nibName = QStringLiteral("NSSelectFileType"));

    // Runs the window modally; the panel has only OK, so the answer is 1 however it closes.
    NSModalResponse runModal();
    // 0 one multi-frame file, 1 one single-frame file per picture.
    long getSelection() const { return nSelection; }

    void onRadioMultiFrame();
    void onRadioSingleFrame();
    void buttonOK();

    long nSelection = 0;
    long closeCode = 1;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void CheckOnly(long index);
};
