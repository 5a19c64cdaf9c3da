// Puts series in order before they are joined: the selected series moves first, up, down or last in
// the panel's own list, which is both the input and the result.
#pragma once

#include "NSWindowController.h"
#include "TableSeriesList.h"

#include <vector>

class CDicomSeries;

class NSSortSeries : public NSWindowController
{
  public:
    explicit NSSortSeries(NSString nibName = QStringLiteral("NSSortSeries"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void buttonMoveFirst();
    void buttonMovePrevious();
    void buttonMoveNext();
    void buttonMoveLast();
    void enableButtons();
    void onTableSelectionChanged();
    void onButtonPreview();
    void onButtonOK();
    void onButtonCancel();

    TableSortSeries* tableSortSeries() { return &m_table; }

    long closeCode = 0;
    std::vector<CDicomSeries*> vcSeries; // filled by the caller before the window loads

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    TableSortSeries m_table;
};
