// The series choice panels over a document's open series: NSSelectSeries chooses several (all
// selected at first), NSImportSeries one (the first selected at first); both preview the first chosen
// series in a sheet, and report the chosen rows in ascending order after OK.
#pragma once

#include "NSWindowController.h"
#include "TableSeriesList.h"

#include <memory>
#include <vector>

class CDicomSeries;

class NSSeriesChoicePanel : public NSWindowController
{
  public:
    // Before the window loads; the list stays the caller's.
    void setSeries(std::vector<CDicomSeries*>* series) { pvSeries = series; }
    // Runs the window modally: 1 after OK, 0 after Cancel or the close box.
    NSModalResponse runModal();

    void onButtonOK();
    void onButtonCancel();
    void onButtonPreview();
    void onTableSelectionChanged();

    long closeCode = 0;
    std::vector<CDicomSeries*>* pvSeries = nullptr;
    std::vector<long> vSelected;

  protected:
    NSSeriesChoicePanel(NSString nibName, std::unique_ptr<TableSeriesList> table);
    void windowDidLoad() override;
    void windowWillClose() override;
    std::unique_ptr<TableSeriesList> m_table;
};

class NSSelectSeries : public NSSeriesChoicePanel
{
  public:
    explicit NSSelectSeries(NSString nibName = QStringLiteral("NSSelectSeries"));
    void onButtonSelectAll();
    TableSelectSeries* tableSelectSeries() const { return static_cast<TableSelectSeries*>(m_table.get()); }

  protected:
    void windowDidLoad() override;
};

class NSImportSeries : public NSSeriesChoicePanel
{
  public:
    explicit NSImportSeries(NSString nibName = QStringLiteral("NSImportSeries"));
    TableImportSeries* tableImportSeries() const { return static_cast<TableImportSeries*>(m_table.get()); }
};
