// The second window's controller: the database and network views behind a two-segment switch, and the
// buttons that forward to the application's database and network commands. Closing it closes the main
// window, and so ends the application.
#pragma once

#include "NSWindowController.h"

#include <cstdint>

class NSSegmentedControl;
class QObject;

class NSSecondWindow : public NSWindowController
{
  public:
    NSSecondWindow() : NSWindowController(QStringLiteral("NSSecondWindow")) {}

    // Select segment 0 (database) or 1 (network) and show that view.
    void viewDatabase();
    void viewNetwork();
    // Ignored unless the sender is a segmented control.
    void onTabClick(QObject* sender);
    // Bring the main window to the front.
    void onToolbarImageWindow();
    void onButtonSwitch();

    // The shown view's area; later the database and network views themselves.
    QWidget* databaseView() const { return m_pViewDatabase; }
    QWidget* networkView() const { return m_pViewNetwork; }

    uint8_t isClosed = 0;
    // 0 database view, 1 network view.
    int64_t selectedTab = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    QWidget* m_pViewDatabase = nullptr;
    QWidget* m_pViewNetwork = nullptr;
    NSSegmentedControl* m_pSegmentedControl = nullptr;
};
