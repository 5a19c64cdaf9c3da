// The window listing every series of the studies chosen in the database window, whatever its modality
// filter, with a preview of the first selected series and the open, disc, zip, copy, send and delete
// commands on the selected rows. The database window runs it modally; every ending answers 1.
#pragma once

#include "NSDBStudy.h"
#include "NSWindowController.h"
#include "TableDBSeries.h"

#include <memory>
#include <vector>

class NSImage;
class NSViewDatabase;
class QLabel;
class QPushButton;

class NSViewDBSeries : public NSWindowController
{
  public:
    // The database window whose open and delete commands this window shares.
    explicit NSViewDBSeries(NSViewDatabase* owner, NSString nibName = QStringLiteral("NSViewDBSeries"));
    ~NSViewDBSeries() override;

    NSModalResponse runModal();

    void enableButtons();
    void fillSeriesList();
    void openSeries(NSDBSeries& series);
    void deleteSeries(NSDBSeries& series);
    void sendSeriesToCStoreSCP(const std::vector<NSDBSeries>* series);
    bool getSeriesFileNames_ofSeriesID(std::vector<CStringA>& names, long long seriesKey);
    void adjustPreview();
    void tableDBSeriesSelectionChanged();
    void onButtonOpenSeries();
    void onButtonCreateDVD();
    void onButtonCreateZipFile();
    void onButtonCopyToFolder();
    void onButtonSendToCStore();
    void onButtonDelete();
    void onButtonOK();

    // The selected rows' series of the table's copy, rows ascending.
    std::vector<NSDBSeries> selectedSeries() const;
    TableDBSeries& getTableDBSeries() { return tableDBSeries; }
    const NSImage* shownImage() const { return m_shown; }
    const NSImage* stopImage() const { return imageStop; }
    // The seven controls enabled by the selection, by outlet name.
    static const std::vector<const char*>& selectionControls();

    NSInteger closeCode = 0;
    std::vector<NSDBSeries> vcResultsSeries;
    std::vector<NSDBStudy> vcResultsStudy;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void ShowImage(const NSImage* image);

    NSViewDatabase* m_owner = nullptr;
    NSImage* imageStop = nullptr;
    std::unique_ptr<NSImage> m_plainStop;
    std::unique_ptr<NSImage> imageDicom;
    const NSImage* m_shown = nullptr;
    TableDBSeries tableDBSeries;
};
