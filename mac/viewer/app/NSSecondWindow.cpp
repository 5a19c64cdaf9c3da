/*
 * Sets up the database and network pages on load and keeps one of the two views showing. The
 * switch, viewDatabase and viewNetwork all go through onTabClick, which records the tab and swaps
 * the views. Button clicks become action names that SendToDelegate hands to the application
 * delegate, so no command is carried out here. Closing runs in step with the main window, with
 * isClosed stopping the two from closing each other without end.
 */
#include "NSSecondWindow.h"

#include "AppDelegate.h"
#include "NSActionTarget.h"
#include "NSApplication.h"
#include "NSSegmentedControl.h"
#include "NSUserOptions.h"
#include "NSViewDatabase.h"
#include "NSViewNetwork.h"
#include "NSWindow.h"

#include <QPushButton>

namespace
{
// Null when there is no delegate or it is of another class; callers test for it.
AppDelegate* Delegate()
{
    return dynamic_cast<AppDelegate*>(NSApp->delegate());
}
} // namespace

NSSecondWindow::NSSecondWindow() : NSWindowController(QStringLiteral("NSSecondWindow")) {}

// Defined here, where the page classes are complete: the header only declares them, and unique_ptr
// needs the full type to delete its object.
NSSecondWindow::~NSSecondWindow() = default;

void NSSecondWindow::windowDidLoad()
{
    // Lets a window that is loaded again pass the guard in windowWillClose.
    isClosed = 0;
    m_pViewDatabase = outlet<QWidget>("viewDatabase");
    m_pViewNetwork = outlet<QWidget>("viewNetwork");
    m_pSegmentedControl = outlet<NSSegmentedControl>("segmentedControl");
    if (m_pSegmentedControl)
    {
        m_pSegmentedControl->setSegmentCount(2);
        m_pSegmentedControl->setLabel_forSegment(LoadLocaleText(QStringLiteral("Database")), 0);
        m_pSegmentedControl->setLabel_forSegment(LoadLocaleText(QStringLiteral("Network")), 1);
        m_pSegmentedControl->setAction([this] { onTabClick(m_pSegmentedControl); });
        // Agrees with the starting state: selectedTab is 0 and the network view is hidden below.
        m_pSegmentedControl->setSelectedSegment(0);
    }
    if (m_pViewNetwork)
    {
        // The cast gives the page a null delegate if the application's delegate does not implement
        // the page's interface.
        m_pNetworkPage = std::make_unique<NSViewNetwork>(m_pViewNetwork, dynamic_cast<NSViewNetworkDelegate*>(NSApp->delegate()));
        m_pViewNetwork->hide();
    }
    if (m_pViewDatabase)
        m_pDatabasePage =
            std::make_unique<NSViewDatabase>(m_pViewDatabase, dynamic_cast<NSViewDatabaseDelegate*>(NSApp->delegate()));
    if (auto* b = outlet<QPushButton>("buttonSwitch")) QObject::connect(b, &QPushButton::clicked, this, [this] { onButtonSwitch(); });
    // A button whose command the program does not carry yet stays off.
    auto* target = dynamic_cast<NSActionTarget*>(NSApp->delegate());
    for (const auto& [button, action] : buttonCommands())
        if (auto* b = outlet<QPushButton>(button))
        {
            // A plain copy, because a C++17 lambda cannot capture a structured binding. It points
            // to a string literal, so it stays valid for as long as the connection.
            const char* command = action;
            QObject::connect(b, &QPushButton::clicked, this, [this, command] { SendToDelegate(command); });
            // Asked once, at load; a button does not follow later changes in what the delegate
            // responds to.
            b->setEnabled(target && target->respondsToAction(QString::fromLatin1(command)));
        }
}

// Pairs an outlet name with an action name. A button missing from the layout is skipped on load,
// so a wrong outlet name shows no error.
const std::vector<std::pair<const char*, const char*>>& NSSecondWindow::buttonCommands()
{
    static const std::vector<std::pair<const char*, const char*>> commands{
        {"buttonImportFolder", "onMenuDatabaseImportFolderToDatabase:"},
        {"buttonImportDICOMDIR", "onMenuDatabaseImportDICOMDIRToDatabase:"},
        {"buttonImportCDRom", "onMenuDatabaseImportCDToDatabase:"},
        {"buttonImportZipFile", "onMenuDatabaseImportZipFileToDatabase:"},
        {"buttonAddFolder", "onMenuDatabaseAddFolderToDatabase:"},
        {"buttonDatabaseSetup", "onMenuDatabaseDatabaseSetup:"},
        {"buttonNetworkSetup", "onMenuNetworkSetup:"},
        {"buttonNetworkLog", "onMenuViewNetworkReport:"},
    };
    return commands;
}

// The action gets a null sender, so a handler cannot tell which button was pressed.
void NSSecondWindow::SendToDelegate(const char* action)
{
    if (auto* target = dynamic_cast<NSActionTarget*>(NSApp->delegate()))
        target->performAction(QString::fromLatin1(action), nullptr);
}

// The buttons are connected through buttonCommands, not through this method and those below, so a
// command renamed there must be renamed here as well.
void NSSecondWindow::onImportFolder()
{
    SendToDelegate("onMenuDatabaseImportFolderToDatabase:");
}

void NSSecondWindow::onImportDICOMDIR()
{
    SendToDelegate("onMenuDatabaseImportDICOMDIRToDatabase:");
}

void NSSecondWindow::onImportCDRom()
{
    SendToDelegate("onMenuDatabaseImportCDToDatabase:");
}

void NSSecondWindow::onImportZipFile()
{
    SendToDelegate("onMenuDatabaseImportZipFileToDatabase:");
}

void NSSecondWindow::onAddFolder()
{
    SendToDelegate("onMenuDatabaseAddFolderToDatabase:");
}

void NSSecondWindow::onDatabaseSetup()
{
    SendToDelegate("onMenuDatabaseDatabaseSetup:");
}

void NSSecondWindow::onNetworkSetup()
{
    SendToDelegate("onMenuNetworkSetup:");
}

void NSSecondWindow::onNetworkLog()
{
    SendToDelegate("onMenuViewNetworkReport:");
}

void NSSecondWindow::windowWillClose()
{
    AppDelegate* delegate = Delegate();
    if (!delegate || isClosed) return;
    // Set before closing the main window, whose own handler closes this one again; the second pass
    // then stops at the test above.
    isClosed = 1;
    if (QWidget* main = delegate->getMainWindow()) main->close();
}

void NSSecondWindow::viewDatabase()
{
    if (!m_pSegmentedControl) return;
    // The segment is set first because onTabClick reads the tab from the control.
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
    // Any value other than 0 or 1 is stored too, but then neither view is hidden or shown.
    selectedTab = control->selectedSegment();
    QWidget* shown = nullptr;
    if (selectedTab == 0)
    {
        // The other view is hidden before the chosen one is shown, so the two are not visible
        // together.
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
    if (AppDelegate* delegate = Delegate()) NSWindow::makeKeyAndOrderFront(delegate->getMainWindow());
}

void NSSecondWindow::onButtonSwitch()
{
    onToolbarImageWindow();
}
