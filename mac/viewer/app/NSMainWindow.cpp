/*
 * Passes the main window's closing and full-screen changes to the application delegate, and does
 * nothing when the delegate is not an AppDelegate.
 */
#include "NSMainWindow.h"

#include "AppDelegate.h"
#include "NSApplication.h"
#include "NSWindow.h"

namespace
{
AppDelegate* Delegate()
{
    return dynamic_cast<AppDelegate*>(NSApp->delegate());
}
} // namespace

void NSMainWindow::windowWillClose()
{
    AppDelegate* delegate = Delegate();
    if (!delegate || isClosed) return;
    // Set before the second window is closed: that window closes this one in turn, and the flag
    // makes the nested call return at once, so the delegate is told once.
    isClosed = 1;
#ifndef OSTRANE
    if (QWidget* second = delegate->getSecondWindow()) second->close();
#endif
    delegate->windowWillClose();
}

#ifndef OSTRANE
void NSMainWindow::onToolbarDatabaseWindow()
{
    if (AppDelegate* delegate = Delegate()) NSWindow::makeKeyAndOrderFront(delegate->getSecondWindow());
}
#endif

void NSMainWindow::windowWillChangeFullScreen()
{
    if (AppDelegate* delegate = Delegate()) delegate->windowWillChangeFullScreen();
}

void NSMainWindow::windowDidChangeFullScreen()
{
    if (AppDelegate* delegate = Delegate()) delegate->windowDidChangeFullScreen();
}
