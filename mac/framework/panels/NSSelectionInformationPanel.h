// What the four selection statistics panels share: a borrowed series, a table of its selections, the
// calculator, the text exports and OK. The kept-selection forms add removing, restoring and colouring
// kept selections; the ultrasound forms measure with a region chosen in a combo instead of the pixel
// spacing, and let its physical deltas be corrected in a sheet.
#pragma once

#include "NSWindowController.h"
#include "TableSelectionInformation.h"

#include <functional>
#include <memory>
#include <string>

class CDicomSeries;
class CUSRegion;

class NSSelectionInformationPanel : public NSWindowController
{
  public:
    // Before the window loads; the series stays the caller's.
    void setSeries(CDicomSeries* series) { pSeries = series; }
    // Runs the window modally: 1 after OK, 0 after the close box.
    NSModalResponse runModal();

    void onButtonCalculator();
    // Current panels: the selections of every frame; kept panels: the pixels of the first selected
    // row's kept selection.
    void onButtonExportToTextFile();
    // Kept panels: the table of kept selections.
    void onButtonExportTableToTextFile();
    void onButtonHelp();
    void onButtonOK();

    // Kept panels.
    void validateButtons();
    void onTableSelectionChanged();
    void onButtonRemove();
    void onButtonRemoveAll();
    void onButtonSetAsSelection();
    void onButtonChangeColor();
    void changeROIColor();

    // Ordinary panels: the calibration step of the pixel spacing panel.
    void onButtonSetPixelSpacingAndSliceThickness();

    // Ultrasound panels.
    void onComboRegion();
    void onButtonSetPhysicalDeltaXandY();

    TableSelectionStatistics* table() const { return m_table.get(); }

    long long closeCode = 0;
    CDicomSeries* pSeries = nullptr;

  protected:
    NSSelectionInformationPanel(NSString nibName, std::unique_ptr<TableSelectionStatistics> table, bool kept,
                                bool ultrasound, const char* helpAnchor);
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    TableUSSelectionStatistics* UltrasoundTable() const;
    // The region of the combo's chosen item; null for "None" or when there is none.
    CUSRegion* ChosenRegion() const;
    void ShowBasis();
    void FillRegions();
    // Asks for a path and writes the text there; one warning when it cannot be written.
    void SaveText(const QString& defaultName, const std::function<std::string()>& text);

    std::unique_ptr<TableSelectionStatistics> m_table;
    bool m_kept;
    bool m_ultrasound;
    const char* m_helpAnchor;
};
