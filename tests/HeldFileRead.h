// What the viewers' tests of a file read on a worker share: the read held on the worker until the test
// lets it go, and a timer that, while it is held, posts a key to the window until the key arrives.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace heldread
{
// Counts the key presses that reach a widget.
struct KeyCounter : QObject
{
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

// Holds every read of a file that goes through the hook (a loader's std::function called before it
// reads, with the flag that says the load still runs) until `release` is set, the load is stopped or two
// minutes have passed, and says on which thread it ran. The hook is cleared at the end.
template <class Hook>
struct HeldFileRead
{
    explicit HeldFileRead(Hook& hook) : m_hook(hook)
    {
        m_hook = [this](const auto& running)
        {
            reader = std::this_thread::get_id();
            held = true;
            QElapsedTimer waited;
            waited.start();
            while (!release && running && waited.elapsed() < 120000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    ~HeldFileRead() { m_hook = nullptr; }
    HeldFileRead(const HeldFileRead&) = delete;
    HeldFileRead& operator=(const HeldFileRead&) = delete;

    // Ready for the next read.
    void Reset()
    {
        held = false;
        release = false;
    }

    std::atomic<bool> held{false}, release{false};
    std::atomic<std::thread::id> reader{};

private:
    Hook& m_hook;
};

// Every 5 ms of the window's event loop, once the read is held and `look` says the window shows what it
// should: a key is posted to the window until the counter has seen it; then the timer stops and `then`
// runs once (letting the read go, stopping it or closing the window).
struct WhileHeld
{
    template <class Hook>
    WhileHeld(const HeldFileRead<Hook>& hold, QObject* window, const KeyCounter& keys,
              std::function<bool()> look, std::function<void()> then)
    {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout,
                         [&hold, window, &keys, look = std::move(look), then = std::move(then), this]
                         {
                             if (!hold.held || !look()) return;
                             if (keys.presses == 0)
                             {
                                 QCoreApplication::postEvent(
                                     window, new QKeyEvent(QEvent::KeyPress, Qt::Key_F35, Qt::NoModifier));
                                 return;
                             }
                             poll.stop();
                             then();
                         });
        poll.start();
    }
    QTimer poll;
};
} // namespace heldread
