// The application object: modal runs and modal sessions as nested event loops, the event pump, and
// the hooks through which the test driver answers modal windows.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <vector>

class NSMenu;
class NSObject;
class QEventLoop;
class QWidget;

struct NSModalSessionRecord;
using NSModalSession = NSModalSessionRecord*;

class NSApplication
{
  public:
    // Made on first use; the first call after QApplication started resets LC_NUMERIC to "C", since
    // DICOM decimal strings and exports must never get decimal commas.
    static NSApplication* sharedApplication();

    // Shows the window application-modal and runs a nested event loop until stopModal* ends it; the
    // result is the code given there (NSModalResponseStop for stopModal, Abort for abortModal).
    NSModalResponse runModalForWindow(QWidget* window);
    // End the innermost modal run or session.
    void stopModal() { stopModalWithCode(NSModalResponseStop); }
    void stopModalWithCode(NSModalResponse code);
    void abortModal() { stopModalWithCode(NSModalResponseAbort); }
    // The window of the innermost modal run or session; null when none.
    QWidget* modalWindow() const;

    // A session shows the window modal and lets the caller turn the loop one step at a time.
    NSModalSession beginModalSessionForWindow(QWidget* window);
    // Handles what is pending once; NSModalResponseContinue until the session was stopped.
    NSModalResponse runModalSession(NSModalSession session);
    void endModalSession(NSModalSession session);

    // Handles every pending event without waiting.
    void sendPendingEvents();

    // Called inside each modal run as soon as its loop turns (the test driver answers windows here),
    // and at the start of each modal session.
    static void setModalHook(std::function<void(QWidget*)> hook);
    static void setSessionHook(std::function<void(QWidget*)> hook);

    // The application's delegate (not owned); windows and views reach the program's shell through it.
    void setDelegate(NSObject* delegate) { m_delegate = delegate; }
    NSObject* delegate() const { return m_delegate; }

    // Asks the running event loop to end (the program then tells its delegate it terminates); tests
    // without a loop read terminateRequested.
    void terminate();
    bool terminateRequested() const { return m_terminateRequested; }
    void resetTerminateRequest() { m_terminateRequested = false; }
    // The application's menu bar menu (not owned). Menu and toolbar items without a target of their
    // own send their actions to the delegate when it is an NSActionTarget.
    void setMainMenu(NSMenu* menu) { m_mainMenu = menu; }
    NSMenu* mainMenu() const { return m_mainMenu; }

  private:
    NSApplication();
    NSMenu* m_mainMenu = nullptr;
    std::vector<NSModalSessionRecord*> m_stack;
    NSObject* m_delegate = nullptr;
    bool m_terminateRequested = false;
};

#define NSApp (NSApplication::sharedApplication())
