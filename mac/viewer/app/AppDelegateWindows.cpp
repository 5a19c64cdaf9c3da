// The main and second windows from the menus; the Network, Options, Window and Help menus.
#include "AppDelegate.h"

#include "NSMainWindow.h"
#include "NSSecondWindow.h"
#include "NSSegmentedControl.h"

#include <QWidget>

namespace
{
void BringToFront(QWidget* window)
{
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowTab(AppDelegate& delegate, long segment)
{
    BringToFront(delegate.getMainWindow());
    if (!delegate.segmentedControl) return;
    delegate.segmentedControl->setSelectedSegment(segment);
    delegate.onTabClick(delegate.segmentedControl);
}
} // namespace

void AppDelegate::onMenuWindowViewSeries(NSMenuItem*)
{
    ShowTab(*this, 0);
}

void AppDelegate::onMenuWindowViewFrames(NSMenuItem*)
{
    ShowTab(*this, 1);
}

void AppDelegate::onMenuWindowViewMPR(NSMenuItem*)
{
    ShowTab(*this, 2);
}

void AppDelegate::onMenuWindowViewDatabase(NSMenuItem*)
{
    BringToFront(getSecondWindow());
    if (secondWindow) secondWindow->viewDatabase();
}

void AppDelegate::onMenuWindowViewNetwork(NSMenuItem*)
{
    BringToFront(getSecondWindow());
    if (secondWindow) secondWindow->viewNetwork();
}
