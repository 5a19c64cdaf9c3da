// A message with a Cancel button that raises a flag the operation polls.
#pragma once

#include "NSWindowController.h"

class NSWaitCancel : public NSWindowController
{
  public:
    explicit NSWaitCancel(NSString nibName = QStringLiteral("NSWaitCancel"));

    // Stores the text and shows it when the window is loaded (no event pump).
    void setMessageString(const NSString& message);
    void setCancel() { m_canceled = true; }
    bool isCanceled() const { return m_canceled; }
    void onButtonCancel();

  protected:
    void windowDidLoad() override;

  private:
    NSString strMessage;
    bool m_canceled = false;
};
