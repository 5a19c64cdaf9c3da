// Asks where new pictures go among the frames of a file: before the first, before or after the current,
// or after the last frame; a one-frame file offers only before and after its frame.
#pragma once

#include "NSWindowController.h"

class QRadioButton;

class NSInsertImageToFile : public NSWindowController
{
  public:
    explicit NSInsertImageToFile(NSString nibName = QStringLiteral("NSInsertImageToFile"));

    // Before the window loads.
    void setIsSingleFrame(bool singleFrame) { bIsSingleFrame = singleFrame; }
    // Runs the window modally; the panel has only OK, so the answer is 1 however it closes.
    NSModalResponse runModal();
    // 0 before the first frame, 1 before the current frame, 2 after the current frame, 3 after the last.
    long getSelection() const { return nSelection; }

    QRadioButton* radioBeforeFirst() const;
    QRadioButton* radioBeforeCurrent() const;
    QRadioButton* radioAfterCurrent() const;
    QRadioButton* radioAfterLast() const;

    // Radio i sets the selection to i and is the only one on.
    void onRadio(long index);
    void buttonOK();

    long nSelection = 0;
    bool bIsSingleFrame = false;
    long closeCode = 1;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void CheckOnly(long index);
};
