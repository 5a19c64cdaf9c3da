#include "NSSecondWindow.h"

#include "AppDelegate.h"
#include "NSApplication.h"
#include "NSSegmentedControl.h"

#include <QPushButton>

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

void NSSecondWindow::windowDidLoad()
{
    isClosed = 0;
    m_pViewDatabase = outlet<QWidget>("viewDatabase");
    m_pViewNetwork = outlet<QWidget>("viewNetwork");
    m_pSegmentedControl = outlet<NSSegmentedControl>("segmentedControl");
    if (m_pSegmentedControl)
    {
        m_pSegmentedControl->setSegmentCount(2);
        m_pSegmentedControl->setLabel_forSegment(QStringLiteral("Database"), 0);
        m_pSegmentedControl->setLabel_forSegment(QStringLiteral("Network"), 1);
        m_pSegmentedControl->setAction([this] { onTabClick(m_pSegmentedControl); });
        m_pSegmentedControl->setSelectedSegment(0);
    }
    if (m_pViewNetwork) m_pViewNetwork->hide();
    if (auto* b = outlet<QPushButton>("buttonSwitch")) QObject::connect(b, &QPushButton::clicked, this, [this] { onButtonSwitch(); });
}

void NSSecondWindow::windowWillClose()
{
    AppDelegate* delegate = Delegate();
    if (!delegate || isClosed) return;
    isClosed = 1;
    if (QWidget* main = delegate->getMainWindow()) main->close();
}

void NSSecondWindow::viewDatabase()
{
    if (!m_pSegmentedControl) return;
    m_pSegmentedControl->setSelectedSegment(0);
    onTabClick(m_pSegmentedControl);
}

void NSSecondWindow::viewNetwork()
{
    if (!m_pSegmentedControl) return;
    m_pSegmentedControl->setSelectedSegment(1);
    onTabClick(m_pSegmentedControl);
}

void NSSecondWindow::onTabClick(QObject* sender)
{
    auto* control = dynamic_cast<NSSegmentedControl*>(sender);
    if (!control) return;
    selectedTab = control->selectedSegment();
    QWidget* shown = nullptr;
    if (selectedTab == 0)
    {
        if (m_pViewNetwork) m_pViewNetwork->hide();
        shown = m_pViewDatabase;
    }
    else if (selectedTab == 1)
    {
        if (m_pViewDatabase) m_pViewDatabase->hide();
        shown = m_pViewNetwork;
    }
    if (shown)
    {
        shown->show();
        shown->update();
    }
}

void NSSecondWindow::onToolbarImageWindow()
{
    if (AppDelegate* delegate = Delegate()) BringToFront(delegate->getMainWindow());
}

void NSSecondWindow::onButtonSwitch()
{
    onToolbarImageWindow();
}
