// Chooses which kinds of overlay objects go into a printed or exported picture; the six choices last
// until the application quits.
#pragma once

#include "NSWindowController.h"

// 0 annotations, 1 texts and arrows, 2 measurements, 3 regions of interest, 4 kept selections,
// 5 overlays; all true at start, never stored.
extern bool g_arSelectAnnotations[6];

class NSSelectAnnotations : public NSWindowController
{
  public:
    explicit NSSelectAnnotations(NSString nibName = QStringLiteral("NSSelectAnnotations"));

    static bool getDrawAnnotations() { return g_arSelectAnnotations[0]; }
    static bool getDrawTextsAndArrows() { return g_arSelectAnnotations[1]; }
    static bool getDrawMeasurements() { return g_arSelectAnnotations[2]; }
    static bool getDrawROIs() { return g_arSelectAnnotations[3]; }
    static bool getDrawKeptSelections() { return g_arSelectAnnotations[4]; }
    static bool getDrawOverlays() { return g_arSelectAnnotations[5]; }

    // 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();
    // Stores each box's state into the six choices.
    void onButtonOK();
    void onButtonCancel();

    // The check box of choice i (0 to 5).
    static const char* const kCheckBoxes[6];

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    NSModalResponse closeCode = 0;
};
