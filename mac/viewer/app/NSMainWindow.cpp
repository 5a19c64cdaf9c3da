#include "NSMainWindow.h"

#include "AppDelegate.h"
#include "NSApplication.h"

namespace
{
AppDelegate* Delegate()
{
    return dynamic_cast<AppDelegate*>(NSApp->delegate());
}

void BringToFront(QWidget* window)
{
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void NSMainWindow::windowWillClose()
{
    AppDelegate* delegate = Delegate();
    if (!delegate || isClosed) return;
    isClosed = 1;
    if (QWidget* second = delegate->getSecondWindow()) second->close();
    delegate->windowWillClose();
}

void NSMainWindow::onToolbarDatabaseWindow()
{
    if (AppDelegate* delegate = Delegate()) BringToFront(delegate->getSecondWindow());
}
