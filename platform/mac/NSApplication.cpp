/*
 * Keeps a stack of modal records, one per open run or session, and sends each stop request to the
 * top one. A run blocks in its own event loop until its record is stopped, while a session has no
 * loop and is polled by its caller. Stopping stores a code in the record, which the run or the
 * next poll returns; terminate stops all open records at once.
 */
#include "NSApplication.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <clocale>

struct NSModalSessionRecord
{
    // Becomes null if the window is destroyed meanwhile, so modalWindow does not hand out a
    // dangling pointer.
    QPointer<QWidget> window;
    QEventLoop* loop = nullptr;
    NSModalResponse code = NSModalResponseContinue;
    bool stopped = false;
};

namespace
{
std::function<void(QWidget*)> g_modalHook;
std::function<void(QWidget*)> g_sessionHook;
} // namespace

NSApplication::NSApplication()
{
    std::setlocale(LC_NUMERIC, "C");
}

NSApplication* NSApplication::sharedApplication()
{
    static NSApplication* app = new NSApplication; // lives as long as the program
    return app;
}

void NSApplication::terminate()
{
    m_terminateRequested = true;
    // Every open modal run ends too (an alert open when a termination request comes must not keep the
    // program alive), and none starts afterwards.
    for (NSModalSessionRecord* record : m_stack)
    {
        // A record that already has its answer keeps it. A session has no loop to exit and reports
        // the abort at its next runModalSession.
        if (record->stopped) continue;
        record->stopped = true;
        record->code = NSModalResponseAbort;
        if (record->loop) record->loop->exit(0);
    }
    QCoreApplication::quit();
}

void NSApplication::setModalHook(std::function<void(QWidget*)> hook)
{
    g_modalHook = std::move(hook);
}

void NSApplication::setSessionHook(std::function<void(QWidget*)> hook)
{
    g_sessionHook = std::move(hook);
}

NSModalResponse NSApplication::runModalForWindow(QWidget* window)
{
    if (!window || m_terminateRequested) return NSModalResponseAbort;
    QEventLoop loop;
    NSModalSessionRecord record;
    record.window = window;
    record.loop = &loop;
    m_stack.push_back(&record);
    // A sheet stays modal to its parent window alone.
    if (window->windowModality() != Qt::WindowModal || !window->property("NSSheetParent").isValid())
        window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->activateWindow();
    if (g_modalHook)
        QTimer::singleShot(0, &loop,
                           [&record, window]()
                           {
                               if (!record.stopped && g_modalHook) g_modalHook(window);
                           });
    // Showing the window may already have stopped the run, and an exit sent before exec would be
    // lost, leaving the loop turning.
    if (!record.stopped) loop.exec();
    // Removed by address rather than popped, as a session begun inside this run may still lie
    // above it.
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), &record), m_stack.end());
    return record.code;
}

void NSApplication::stopModalWithCode(NSModalResponse code)
{
    if (m_stack.empty()) return;
    NSModalSessionRecord* top = m_stack.back();
    if (top->stopped) return;
    top->stopped = true;
    top->code = code;
    if (top->loop) top->loop->exit(0);
}

QWidget* NSApplication::modalWindow() const
{
    return m_stack.empty() ? nullptr : m_stack.back()->window.data();
}

NSModalSession NSApplication::beginModalSessionForWindow(QWidget* window)
{
    auto* record = new NSModalSessionRecord; // freed by endModalSession
    record->window = window;
    m_stack.push_back(record);
    if (window)
    {
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
    if (g_sessionHook && window) g_sessionHook(window);
    return record;
}

NSModalResponse NSApplication::runModalSession(NSModalSession session)
{
    if (!session) return NSModalResponseAbort;
    // The events handled here may stop the session, so the flag is read again afterwards.
    if (!session->stopped) sendPendingEvents();
    return session->stopped ? session->code : NSModalResponseContinue;
}

void NSApplication::endModalSession(NSModalSession session)
{
    const auto it = std::find(m_stack.begin(), m_stack.end(), session);
    if (it == m_stack.end()) return;
    m_stack.erase(it);
    delete session;
}

void NSApplication::sendPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
