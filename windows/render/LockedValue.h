// A value the program sets and drawing threads read, copied in and out under its own lock.
#pragma once

#include <mutex>

template <class T> class LockedValue
{
  public:
    void Set(const T& value)
    {
        std::lock_guard lock(m_lock);
        m_value = value;
    }
    T Get() const
    {
        std::lock_guard lock(m_lock);
        return m_value;
    }

  private:
    mutable std::mutex m_lock;
    T m_value{};
};
