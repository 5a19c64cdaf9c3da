/*
 * Turns the Qt event loop by hand for code that holds the user interface thread, and keeps one
 * quit request for the process. Registered busy windows form a stack; while it has entries, Pump
 * installs a BusyGate that judges input by the top entry alone. The quit request is a flag with an
 * exit code that PostQuit sets and TakeQuit clears.
 */
#include "CMessagePump.h"

#include "CWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace
{
struct BusyWindow
{
    CWnd* window;
    int cancelId;
};

std::vector<BusyWindow>& BusyWindows()
{
    static std::vector<BusyWindow> list;
    return list;
}

bool g_quit = false;
int g_exitCode = 0;

bool IsInput(QEvent::Type t)
{
    switch (t)
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// An object counts as within itself, so events for the cancel control pass as well as those for
// its children.
bool Within(QObject* object, QWidget* ancestor)
{
    for (QObject* o = object; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// Drops the input a busy window does not take, for the length of one pump.
class BusyGate : public QObject
{
  public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets an event through, true swallows it. The list is tested for each
        // event because a handler run by the same pump may unregister the last window, and back()
        // needs an entry.
        if (!IsInput(event->type()) || BusyWindows().empty()) return false;
        const BusyWindow& busy = BusyWindows().back();
        QWidget* dialog = busy.window->GetWidget();
        if (!dialog || busy.cancelId == 0) return true;
        if (CWnd* cancel = busy.window->GetDlgItem(busy.cancelId))
            if (cancel->GetWidget() && Within(watched, cancel->GetWidget())) return false;
        // Esc passes from anywhere in the dialog. ShortcutOverride is included because Qt sends it
        // ahead of the key press.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride)
        {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Escape && Within(watched, dialog)) return false;
        }
        return true;
    }
};
} // namespace

void CMessagePump::Pump()
{
    if (!QCoreApplication::instance()) return;
    if (BusyWindows().empty())
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    BusyGate gate;
    QCoreApplication::instance()->installEventFilter(&gate);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&gate);
}

bool CMessagePump::PumpUntilQuit()
{
    // A quit request already waiting returns at once, without delivering further events.
    if (g_quit) return true;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return g_quit;
}

void CMessagePump::PostQuit(int exitCode)
{
    g_quit = true;
    g_exitCode = exitCode;
}

bool CMessagePump::QuitPending()
{
    return g_quit;
}

int CMessagePump::TakeQuit()
{
    g_quit = false;
    return g_exitCode;
}

void CMessagePump::RegisterBusyWindow(CWnd* window, int cancelId)
{
    // Removing the window first keeps it in the list once and moves it to the top: with A and B
    // registered, registering A again gives B, A.
    UnregisterBusyWindow(window);
    BusyWindows().push_back({window, cancelId});
}

void CMessagePump::UnregisterBusyWindow(CWnd* window)
{
    // Entries are plain pointers, so a window has to be unregistered before it is destroyed.
    // Removing one that is not listed does nothing.
    auto& list = BusyWindows();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [window](const BusyWindow& b) { return b.window == window; }),
               list.end());
}

void PostQuitMessage(int exitCode)
{
    CMessagePump::PostQuit(exitCode);
}
