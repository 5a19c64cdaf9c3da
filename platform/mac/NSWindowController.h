// Owns one window loaded from the nib named after it: loads it on first use, calls windowDidLoad,
// and calls windowWillClose when the window closes, by program or by its close box. While its window
// is the modal or the key window it hears every change of the modifier keys (flagsChanged).
#pragma once

#include "MacTypes.h"
#include "NSEvent.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class NSWindowController : public QObject
{
  public:
    // initWithWindowNibName:
    explicit NSWindowController(NSString nibName);
    ~NSWindowController() override;
    NSWindowController(const NSWindowController&) = delete;
    NSWindowController& operator=(const NSWindowController&) = delete;

    // Loads the window when it is not loaded yet; null when the nib is missing.
    QWidget* window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    const NSString& windowNibName() const { return m_nibName; }

    void showWindow();
    // Closes the window (windowWillClose runs once per close).
    void close();

    // The child of the loaded window with the object name; null when it is missing or of another type.
    template <class T> T* outlet(const char* name) const
    {
        return m_window ? m_window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // The modifier keys changed while this controller's window was the modal window (the innermost
    // modal run) or, without one, the active window.
    virtual void flagsChanged(NSEvent& event) { (void)event; }
    // Records the modifier keys held and, when they changed, tells the controller of that window.
    // Pressing and releasing Shift, Control, Option or Command arrives here; tests call it directly.
    static void sendFlagsChanged(NSEventModifierFlags flags);
    // The controller whose window this is; null for other windows.
    static NSWindowController* controllerOfWindow(const QWidget* window);

  protected:
    virtual void windowDidLoad() {}
    virtual void windowWillClose() {}
    // The window enters or leaves full screen: "will" as its state changes, "did" on the next turn of
    // the event loop, once the window had the chance to take its new size.
    virtual void windowWillChangeFullScreen() {}
    virtual void windowDidChangeFullScreen() {}
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    NSString m_nibName;
    QPointer<QWidget> m_window;
};
