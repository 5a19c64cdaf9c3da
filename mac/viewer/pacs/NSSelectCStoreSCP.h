// The modal choice of the remote node that files are sent to: the complete nodes of the services' list
// by AE title, the chosen node's host and port shown, and a C-ECHO check before OK.
#pragma once

#include "DicomNetSettings.h"
#include "MacTypes.h"
#include "NSWindowController.h"
#include "TableDICOMServers.h"

#include <optional>
#include <vector>

class NSComboBox;
class NSTextField;
class QPushButton;

class NSSelectCStoreSCP : public NSWindowController
{
  public:
    NSSelectCStoreSCP();

    NSModalResponse runModal();

    void refreshAETitles();
    void onComboAETitle();
    void onButtonEcho();
    void onButtonOK();
    void onButtonCancel();

    // The position of the chosen item among the complete nodes, -1 when none is chosen.
    NSInteger getSelectedSCP() const;
    // The complete node of the services' list at that position, read now; none when there is none.
    std::optional<_SERVERLIST> selectedNode() const;

    NSComboBox* comboAETitle() const;
    NSTextField* textFieldIPAddress() const;
    NSTextField* textFieldPort() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void ShowCurrent();

    std::vector<_SERVER_INFO> arServerInfo;
    NSInteger currentAETitle = 0;
    NSModalResponse closeCode = 0;
    bool isWorking = false;
};
