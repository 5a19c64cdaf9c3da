// The progress window of a long operation on the main thread: a message, a bar and an optional
// Cancel button that only raises a flag the operation polls.
#pragma once

#include "NSApplication.h"
#include "NSWindowController.h"

class NSWaitProgressCancel : public NSWindowController
{
  public:
    // initWithWindowNibName: no message, Cancel shown.
    explicit NSWaitProgressCancel(NSString nibName = QStringLiteral("NSWaitProgressCancel"));

    // Shown at once when the window is loaded, and then pending events are handled, so each step
    // lets the user press Cancel.
    void setMessageString(const NSString& message);
    // Both take effect when the window loads.
    void setProgressMaxValue(NSUInteger maximum);
    void hideCancelButton();
    // A position above the maximum fills the bar; the maximum stays.
    void setProgressPosition(double position);
    bool isCanceled() const { return m_canceled; }
    // The Cancel action: raises the flag and disables the button.
    void onButtonCancel();

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    NSString strMessage;
    NSUInteger nMaxValue = 0;
    bool m_canceled = false;
    bool bHideCancel = false;
};

// The progress window run as a stepwise modal session for as long as the object lives: shown with its
// first message and maximum, turned one step at a time by the caller's loop, hidden at the end.
class NSWaitProgressSession
{
  public:
    NSWaitProgressSession(const NSString& message, NSUInteger maximum);
    ~NSWaitProgressSession();
    NSWaitProgressSession(const NSWaitProgressSession&) = delete;
    NSWaitProgressSession& operator=(const NSWaitProgressSession&) = delete;

    void step(const NSString& message, double position);
    // Handles what is pending once; false once the session was stopped.
    bool runStep();
    bool isCanceled() const { return m_window.isCanceled(); }
    NSWaitProgressCancel& progressWindow() { return m_window; }

  private:
    NSWaitProgressCancel m_window;
    NSModalSession m_session = nullptr;
};
