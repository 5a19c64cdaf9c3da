// The level/window presets window: the shared preset list in a table with insert, edit, delete and
// moves, and applying the selected preset to the active series. OK stores the list in the user
// defaults; Cancel reads the stored list back, dropping every change made since.
#pragma once

#include "NSWindowController.h"
#include "TableLevelWindow.h"

class CDicomSeries;

class NSLevelWindowPresets : public NSWindowController
{
  public:
    explicit NSLevelWindowPresets(NSString nibName = QStringLiteral("NSLevelWindowPresets"));

    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();
    void enableButtons();
    void onSelectionChanged();
    void onButtonMoveFirst();
    void onButtonMoveUp();
    void onButtonMoveDown();
    void onButtonMoveLast();
    void onButtonInsertRow();
    void onButtonEditRow();
    void onButtonDeleteRow();
    void onButtonApplyWindow();
    void onButtonHelp();
    void onButtonOK();
    void onButtonCancel();

    NSTableView* tableView() const;

    NSModalResponse closeCode = 0;
    CDicomSeries* pSeries = nullptr;
    TableLevelWindow tableLevelWindow;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The first selected row inside the list, or -1.
    NSInteger SelectedRow() const;
};
