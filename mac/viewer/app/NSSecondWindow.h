// The second window's controller: the database and network views behind a two-segment switch, and the
// buttons that forward to the application's database and network commands. Closing it closes the main
// window, and so ends the application.
#pragma once

#include "NSWindowController.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class NSSegmentedControl;
class NSViewDatabase;
class NSViewNetwork;
class QObject;

class NSSecondWindow : public NSWindowController
{
  public:
    NSSecondWindow();
    ~NSSecondWindow() override;

    // Select segment 0 (database) or 1 (network) and show that view.
    void viewDatabase();
    void viewNetwork();
    // Ignored unless the sender is a segmented control.
    void onTabClick(QObject* sender);
    // Bring the main window to the front.
    void onToolbarImageWindow();
    void onButtonSwitch();

    // The buttons that send the application's database and network commands: import a folder, a
    // DICOMDIR, a disc or a zip file, add a folder, the database and network setup, the network log.
    // Each sends its command to the delegate; nothing happens without one.
    void onImportFolder();
    void onImportDICOMDIR();
    void onImportCDRom();
    void onImportZipFile();
    void onAddFolder();
    void onDatabaseSetup();
    void onNetworkSetup();
    void onNetworkLog();
    // The command each button sends, by the button's name.
    static const std::vector<std::pair<const char*, const char*>>& buttonCommands();

    // The shown view's area; later the database and network views themselves.
    QWidget* databaseView() const { return m_pViewDatabase; }
    QWidget* networkView() const { return m_pViewNetwork; }
    // The PACS page shown in the network view's area; it tells the delegate of itself.
    NSViewNetwork* networkPage() const { return m_pNetworkPage.get(); }
    // The database page shown in the database view's area; it tells the delegate of itself.
    NSViewDatabase* databasePage() const { return m_pDatabasePage.get(); }

    uint8_t isClosed = 0;
    // 0 database view, 1 network view.
    int64_t selectedTab = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void SendToDelegate(const char* action);
    QWidget* m_pViewDatabase = nullptr;
    QWidget* m_pViewNetwork = nullptr;
    NSSegmentedControl* m_pSegmentedControl = nullptr;
    std::unique_ptr<NSViewNetwork> m_pNetworkPage;
    std::unique_ptr<NSViewDatabase> m_pDatabasePage;
};
