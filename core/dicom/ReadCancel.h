// A read that someone may want to stop before it ends (a viewer quitting while a large file parses).
// While a ReadCancelScope lives on a thread, the header reads made on that thread ask its check every
// few thousand elements and while inflating; once it answers true the read ends, refused, with
// ReadCancelScope::kProblem as its read problem, and holds nothing of the file. Directory builds on the
// thread stop between files too.
#pragma once

#include <atomic>
#include <functional>

class ReadCancelScope
{
  public:
    static constexpr const char* kProblem = "The read was cancelled.";

    // Cancelled as soon as cancelled() answers true (called on the reading thread).
    explicit ReadCancelScope(std::function<bool()> cancelled);
    // Cancelled as soon as keepGoing turns false (set from any thread).
    explicit ReadCancelScope(const std::atomic<bool>& keepGoing);
    ~ReadCancelScope();
    ReadCancelScope(const ReadCancelScope&) = delete;
    ReadCancelScope& operator=(const ReadCancelScope&) = delete;

    // Whether a scope on this thread asks the read to stop; false without one.
    static bool Requested();

  private:
    std::function<bool()> m_fnCancelled;
    ReadCancelScope* m_pOuter;
};
