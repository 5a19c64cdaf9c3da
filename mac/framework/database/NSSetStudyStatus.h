// Chooses the read (1) or unread (0) status of a study in the local database; the caller writes the
// choice only after a result of 1.
#pragma once

#include "NSWindowController.h"

class NSSetStudyStatus : public NSWindowController
{
  public:
    explicit NSSetStudyStatus(NSString nibName = QStringLiteral("NSSetStudyStatus"));

    // Stores the value and, once the window is loaded, shows it: 0 turns the first button on, 1 the
    // second; any other value leaves the buttons as they are.
    void setSelection(long value);
    long getSelection() const { return selection; }

    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();
    void onRadio1();
    void onRadio2();
    void onButtonOK();
    void onButtonCancel();

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void SetButtons();
    long selection = 0;
    bool m_ended = false;
};
