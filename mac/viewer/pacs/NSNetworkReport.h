// The modal report of finished network services, one row per service, refreshed on demand, with the
// log window of the chosen service behind Details or a double click.
#pragma once

#include "MacTypes.h"
#include "NSWindowController.h"
#include "TableNetworkActivity.h"

#include <vector>

class QPushButton;

class NSNetworkReport : public NSWindowController
{
  public:
    NSNetworkReport() : NSWindowController(QStringLiteral("NSNetworkReport")) {}

    NSModalResponse runModal();

    void buttonRefresh();
    void enableButton();
    void buttonDetails();
    void buttonOK();

    TableNetworkReport& tabelNetworkReport() { return m_report; }
    NSTableView* tableView() const;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    std::vector<MCServiceData> vcData;
    TableNetworkReport m_report;
};
