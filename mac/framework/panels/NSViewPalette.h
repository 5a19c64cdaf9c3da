// The palette viewer: a palette-colour frame's lookup table as a strip of its colours and a table with a
// row per entry, shown modally until OK.
#pragma once

#include "DisplayColourMaps.h"
#include "NSWindowController.h"

#include <memory>

class NSPaletteView;
class QTableView;
class TablePalette;

class NSViewPalette : public NSWindowController
{
  public:
    explicit NSViewPalette(NSString nibName = QStringLiteral("NSViewPalette"));
    ~NSViewPalette() override;

    // Before the window loads; the entries stay the caller's until the panel is gone.
    void setPalette_ofSize(const tagINVRGBQUAD* palette, NSUInteger size);
    // Shows the panel modally; 1 when it was closed, by OK or its close box.
    NSModalResponse runModal();
    void onButtonOK();

    NSPaletteView* viewPalette() const;
    TablePalette* tablePalette() const { return m_table.get(); }

    const tagINVRGBQUAD* pPalette = nullptr;
    NSUInteger nPaletteSize = 0;
    NSModalResponse closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    std::unique_ptr<TablePalette> m_table;
};
