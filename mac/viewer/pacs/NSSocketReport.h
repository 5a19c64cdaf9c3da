// The modal window with the log of one network service, running or finished: refresh, copy to the
// clipboard, and, while the service runs, breaking its connection.
#pragma once

#include "MacTypes.h"
#include "NSWindowController.h"

class NSTextView;
class QPushButton;

class NSSocketReport : public NSWindowController
{
  public:
    NSSocketReport() : NSWindowController(QStringLiteral("NSSocketReport")) {}

    NSModalResponse runModal();

    void buttonRefresh();
    void buttonCopyToClipBoard();
    void buttonKillConnection();
    void buttonOK();

    NSTextView* textView() const;
    QPushButton* buttonKillConnectionControl() const;

    // Set before the window loads.
    unsigned int serviceID = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void EnableKill();
};
