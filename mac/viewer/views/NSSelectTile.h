// The small modal dialog with which the series view asks for the tile a series goes to: the tiles
// listed from 1, the active one chosen first; the view marks the chosen tile while the dialog is open.
#pragma once

#include "NSComboBox.h"
#include "NSWindowController.h"

class NSViewSeries;

class NSSelectTile : public NSWindowController
{
  public:
    explicit NSSelectTile(NSString nibName = QStringLiteral("NSSelectTile"));

    // The asking view; sent before the window loads.
    void setSeriesView(NSViewSeries* view) { viewSeries = view; }
    NSModalResponse runModal();
    // Runs the dialog for the view: the chosen tile, -1 after Cancel.
    static long chooseTile(NSViewSeries& view);

    void setNumberOfTiles_Active(long count, long active);
    void onComboChanged();
    void onButtonOK();
    void onButtonCancel();
    // The index of the chosen item.
    long getActiveTile() const;

    long closeCode = 0;
    NSViewSeries* viewSeries = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;
};
