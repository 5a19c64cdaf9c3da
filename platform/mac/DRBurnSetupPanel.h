// The burn setup panel: the user picks the burner, the write speed and the options (test write, eject
// when done), then Burn or Cancel. The burners come from CDiscBurners, which tests replace.
#pragma once

#include "DRBurn.h"
#include "MacTypes.h"

#include <memory>
#include <vector>

class QWidget;
class QComboBox;
class QCheckBox;
class QPushButton;
class QLabel;

class DRBurnSetupPanel
{
  public:
    // The one panel of the application, made on first use.
    static DRBurnSetupPanel& setupPanel();
    ~DRBurnSetupPanel();

    // Lists the burners afresh and runs the panel modally: NSModalResponseOK after Burn,
    // NSModalResponseCancel after Cancel or closing. Without a burner only Cancel is offered.
    NSModalResponse runSetupPanel();
    // The burn of the last confirmed run.
    DRBurn burnObject() const { return m_burn; }

    // The panel's window (tests find its controls by name: "burners", "speeds", "testWrite",
    // "eject", "burn", "cancel", "noBurner").
    QWidget* window();

  private:
    DRBurnSetupPanel() = default;
    void Build();
    void FillSpeeds();

    std::unique_ptr<QWidget> m_window;
    QComboBox* m_burners = nullptr;
    QComboBox* m_speeds = nullptr;
    QCheckBox* m_testWrite = nullptr;
    QCheckBox* m_eject = nullptr;
    QPushButton* m_burnButton = nullptr;
    QLabel* m_noBurner = nullptr;
    std::vector<std::string> m_addresses;
    DRBurn m_burn;
};
