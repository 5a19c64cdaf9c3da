/*
 * Loads a window on the first call of window(), links it back to its controller through a property
 * and watches it with an event filter, which turns its close and full-screen events into the
 * windowWill and windowDid calls. A second filter, on the application, passes modifier keys to
 * sendFlagsChanged, which finds the controller to tell through the same property.
 */
#include "NSWindowController.h"

#include "ModifierFlags.h"
#include "NSApplication.h"
#include "NSNib.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace
{
constexpr const char* kControllerProperty = "NSWindowController";

// Sees the presses and releases of the modifier keys wherever the focus is, once for the application.
class ModifierWatcher : public QObject
{
  public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
                NSWindowController::sendFlagsChanged(ModifierFlagsOf(static_cast<QKeyEvent*>(event)->modifiers()));
        }
        // The base filter returns false, so the key still reaches the widget it was meant for.
        return QObject::eventFilter(watched, event);
    }
};

void WatchModifiers()
{
    static ModifierWatcher* watcher = nullptr;
    // Without an application nothing is recorded, so the next window loaded tries again.
    if (watcher || !QCoreApplication::instance()) return;
    watcher = new ModifierWatcher; // lives as long as the application
    QCoreApplication::instance()->installEventFilter(watcher);
}
} // namespace

NSWindowController::NSWindowController(NSString nibName) : m_nibName(std::move(nibName)) {}

NSWindowController::~NSWindowController()
{
    if (m_window)
    {
        // Filter and back link go first, so that no event raised while the window is deleted
        // reaches a controller already being destroyed.
        m_window->removeEventFilter(this);
        m_window->setProperty(kControllerProperty, QVariant());
        delete m_window.data();
    }
}

QWidget* NSWindowController::window()
{
    if (!m_window)
    {
        QWidget* w = NSNib::instantiate(m_nibName);
        if (!w) return nullptr;
        w->setWindowFlag(Qt::Window, true);
        // Set before windowDidLoad, so that outlet() and a nested window() find the loaded window
        // there instead of loading a second one.
        m_window = w;
        w->setProperty(kControllerProperty, QVariant::fromValue(static_cast<void*>(this)));
        w->installEventFilter(this);
        WatchModifiers();
        windowDidLoad();
    }
    return m_window;
}

void NSWindowController::showWindow()
{
    if (QWidget* w = window())
    {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void NSWindowController::close()
{
    // A visible window reaches windowWillClose through its Close event and eventFilter; a direct
    // call here as well would run it twice.
    if (m_window && m_window->isVisible())
        m_window->close();
    else if (m_window)
        windowWillClose();
}

bool NSWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) windowWillClose();
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
    {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        // Minimising raises this event too; only a change of the full-screen bit counts.
        if (before.testFlag(Qt::WindowFullScreen) != m_window->isFullScreen())
        {
            windowWillChangeFullScreen();
            // With this as its context, the timer is dropped if the controller is deleted first.
            QTimer::singleShot(0, this, [this] { windowDidChangeFullScreen(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

NSWindowController* NSWindowController::controllerOfWindow(const QWidget* window)
{
    return window ? static_cast<NSWindowController*>(window->property(kControllerProperty).value<void*>())
                  : nullptr;
}

void NSWindowController::sendFlagsChanged(NSEventModifierFlags flags)
{
    // The filter can see one key event several times on its way through nested widgets; the
    // repeats stop here.
    if (flags == NSEvent::currentModifierFlags()) return;
    NSEvent::setCurrentModifierFlags(flags);
    QWidget* target = NSApp->modalWindow();
    if (!target) target = QApplication::activeWindow();
    if (NSWindowController* controller = controllerOfWindow(target))
    {
        NSEvent event = NSEvent::flagsChangedEvent(flags);
        controller->flagsChanged(event);
    }
}
