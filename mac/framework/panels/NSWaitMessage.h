// A message without controls, shown modeless while the main thread works.
#pragma once

#include "NSWindowController.h"

class NSWaitMessage : public NSWindowController
{
  public:
    explicit NSWaitMessage(NSString nibName = QStringLiteral("NSWaitMessage"));

    // Only stores; the text shows when the window loads.
    void setMessageString(const NSString& message) { strMessage = message; }
    // Stores and shows the text, then lets the loop turn once so that it is drawn.
    void updateMessageString(const NSString& message);

  protected:
    void windowDidLoad() override;

  private:
    NSString strMessage;
};
