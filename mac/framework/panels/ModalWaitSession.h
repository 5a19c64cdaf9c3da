#pragma once

#include "NSApplication.h"
#include "NSWindowController.h"

// A wait window shown in a modal session for as long as the scope lasts, so the work below it can
// dispatch events while the rest of the application stays blocked.
class ModalWaitSession
{
  public:
    explicit ModalWaitSession(NSWindowController& wait) : m_wait(wait)
    {
        if (QWidget* window = wait.window())
        {
            m_session = NSApp->beginModalSessionForWindow(window);
            NSApp->runModalSession(m_session);
        }
    }
    ~ModalWaitSession()
    {
        if (m_session) NSApp->endModalSession(m_session);
        m_wait.close();
    }
    ModalWaitSession(const ModalWaitSession&) = delete;
    ModalWaitSession& operator=(const ModalWaitSession&) = delete;

  private:
    NSWindowController& m_wait;
    NSModalSession m_session = nullptr;
};
