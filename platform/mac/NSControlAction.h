// The target-action link of the kit's controls: one callback, sent for the user's changes only, never
// for a value the program sets.
#pragma once

#include <functional>
#include <utility>

class NSControlAction
{
  public:
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // Sends the action unless the program is setting the value.
    void sendAction()
    {
        if (m_action && !m_setting) m_action();
    }

  protected:
    // Marks a change the program makes, for the duration of the scope.
    class Setting
    {
      public:
        explicit Setting(NSControlAction& control) : m_control(control), m_was(control.m_setting)
        {
            control.m_setting = true;
        }
        ~Setting() { m_control.m_setting = m_was; }
        Setting(const Setting&) = delete;
        Setting& operator=(const Setting&) = delete;

      private:
        NSControlAction& m_control;
        bool m_was;
    };

  private:
    std::function<void()> m_action;
    bool m_setting = false;
};
