// The transient message window: shown by a task on the main queue for a few seconds, then removed.
#pragma once

#include "NSWindowController.h"

class NSPopUpView;

class NSPopUpHUD : public NSWindowController
{
  public:
    explicit NSPopUpHUD(NSString nibName = QStringLiteral("NSPopUpHUD"));

    // Returns at once, from any thread. The queued task shows the message with the given alpha,
    // keeps the main thread waiting for the given seconds (no events are handled), then removes it.
    static void showWithDelay_andMessage_andAlpha(NSInteger seconds, const NSString& message, double alpha);

    NSPopUpView* getPopUpView();
};
