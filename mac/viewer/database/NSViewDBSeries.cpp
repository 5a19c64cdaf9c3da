/*
 * Lists the series of the studies in vcResultsStudy and runs commands on the selected rows.
 * Loading the window wires the controls and then fills the list, so the caller has to set
 * vcResultsStudy first. A change of selection refreshes both the controls and the preview. Open,
 * delete and disc commands go through the owning database window and do nothing without it, while
 * copying and sending call the output functions directly.
 */
#include "NSViewDBSeries.h"

#include "DatabaseOutput.h"
#include "DatabaseSearch.h"
#include "DicomNetSettings.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSSQLServer.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSViewDatabase.h"
#include "PanelPreview.h"

#include <QLabel>
#include <QPushButton>

namespace
{
const NSString kCannotConnect = LocaleKey(QStringLiteral("Cannot connect with sql database!"));
}

NSViewDBSeries::NSViewDBSeries(NSViewDatabase* owner, NSString nibName)
    : NSWindowController(std::move(nibName)), m_owner(owner)
{
}

// Defined here because the unique_ptr members need the complete NSImage, which the header only
// declares.
NSViewDBSeries::~NSViewDBSeries() = default;

// The OK button is left out on purpose: it has to work with nothing selected.
const std::vector<const char*>& NSViewDBSeries::selectionControls()
{
    static const std::vector<const char*> controls{"viewImage",          "buttonOpenSeries",   "buttonCreateCD",
                                                   "buttonCreateZip",    "buttonCopyToFolder", "buttonSendToCSTORE",
                                                   "buttonDelete"};
    return controls;
}

void NSViewDBSeries::windowDidLoad()
{
    // Set at load, so closing by the window frame gives the same answer as OK.
    closeCode = 1;
    imageStop = NSViewDatabase::loadStopImage(m_plainStop);
    tableDBSeries.awakeFromNib(outlet<NSTableView>("tableDBSeries"));
    if (NSTableView* table = tableDBSeries.getTableView())
        table->setSelectionDidChangeAction([this] { tableDBSeriesSelectionChanged(); });
    const std::pair<const char*, void (NSViewDBSeries::*)()> buttons[] = {
        {"buttonOpenSeries", &NSViewDBSeries::onButtonOpenSeries},
        {"buttonCreateCD", &NSViewDBSeries::onButtonCreateDVD},
        {"buttonCreateZip", &NSViewDBSeries::onButtonCreateZipFile},
        {"buttonCopyToFolder", &NSViewDBSeries::onButtonCopyToFolder},
        {"buttonSendToCSTORE", &NSViewDBSeries::onButtonSendToCStore},
        {"buttonDelete", &NSViewDBSeries::onButtonDelete},
        {"buttonOK", &NSViewDBSeries::onButtonOK},
    };
    for (const auto& [name, action] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this, [this, action = action] { (this->*action)(); });
    // Comes last: filling uses the table and the stop picture prepared above.
    fillSeriesList();
}

NSModalResponse NSViewDBSeries::runModal()
{
    QWidget* w = window();
    // 0 tells the caller that there was no window to run.
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}

void NSViewDBSeries::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

void NSViewDBSeries::ShowImage(const NSImage* image)
{
    // m_shown is a plain pointer without ownership, so the picture must stay alive until another
    // one is shown.
    m_shown = image;
    ShowFittedPicture(outlet<QLabel>("viewImage"), image);
}

std::vector<NSDBSeries> NSViewDBSeries::selectedSeries() const
{
    // Returns copies, so a command can go on working through them while the lists behind the table
    // change.
    std::vector<NSDBSeries> chosen;
    NSTableView* table = tableDBSeries.getTableView();
    if (!table) return chosen;
    const std::vector<NSDBSeries>& rows = tableDBSeries.results();
    // A selected row beyond the end of the results is passed over instead of being read out of
    // range.
    for (NSUInteger row : table->selectedRowIndexes())
        if (row < rows.size()) chosen.push_back(rows[row]);
    return chosen;
}

void NSViewDBSeries::enableButtons()
{
    NSTableView* table = tableDBSeries.getTableView();
    const bool selected = table && table->selectedRowIndexes().count() > 0;
    // The application hears of the selection through the owner's delegate; both flags follow the
    // selection here, not the number of rows.
    if (m_owner && m_owner->delegate())
    {
        m_owner->delegate()->setDBHasSelectedResults(selected);
        m_owner->delegate()->setDBHasResults(selected);
    }
    for (const char* name : selectionControls())
        if (auto* control = outlet<QWidget>(name)) control->setEnabled(selected);
}

void NSViewDBSeries::fillSeriesList()
{
    vcResultsSeries.clear();
    if (vcResultsStudy.empty())
    {
        // With no studies the controls and the preview are still brought up to date, which
        // disables the commands if nothing is selected.
        enableButtons();
        adjustPreview();
        return;
    }
    NSSQLServer server;
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(kCannotConnect);
        enableButtons();
        adjustPreview();
        return;
    }
    for (NSDBStudy& study : vcResultsStudy)
    {
        // A refill, such as the one after a delete, must not carry over series from an earlier
        // fill.
        study.series.clear();
        // Every series of the study: the database window's modality filter does not apply here.
        server.FindSeries(DatabaseSearch::SeriesOfStudy(study.record.nStudyPrKey, study.record.strStudyInstanceUID),
                          study);
        // Flattens the studies in order: two studies with 2 and 3 series fill entries 0 to 1 and 2
        // to 4.
        for (const NSDBSeries& series : study.series)
            vcResultsSeries.push_back(series);
    }
    server.Close();
    tableDBSeries.setResults(&vcResultsSeries);
    enableButtons();
    adjustPreview();
}

void NSViewDBSeries::openSeries(NSDBSeries& series)
{
    if (m_owner) m_owner->openSeries(series);
}

void NSViewDBSeries::deleteSeries(NSDBSeries& series)
{
    if (m_owner) m_owner->deleteSeries(series);
}

void NSViewDBSeries::sendSeriesToCStoreSCP(const std::vector<NSDBSeries>* series)
{
    if (series) SendDatabaseSeriesToCStore(*series);
}

bool NSViewDBSeries::getSeriesFileNames_ofSeriesID(std::vector<CStringA>& names, long long seriesKey)
{
    return GetSeriesFileNames(names, seriesKey);
}

void NSViewDBSeries::adjustPreview()
{
    NSTableView* table = tableDBSeries.getTableView();
    const NSIndexSet rows = table ? table->selectedRowIndexes() : NSIndexSet();
    // Only the first selected row is previewed. The range check covers a selection that no longer
    // fits the list.
    if (vcResultsSeries.empty() || rows.count() == 0 || rows.firstIndex() >= vcResultsSeries.size())
    {
        ShowImage(imageStop);
        return;
    }
    std::unique_ptr<NSImage> picture;
    // False means that the database did not open, and the picture on show stays. True with a null
    // picture means there is no image to show, and the stop picture remains from the next step.
    if (!NSViewDatabase::previewOfSeries(vcResultsSeries[rows.firstIndex()].record.nSeriesPrKey, picture)) return;
    // The stop picture goes up before imageDicom is replaced, because the move destroys the old
    // picture, to which m_shown may still point.
    ShowImage(imageStop);
    imageDicom = std::move(picture);
    if (imageDicom) ShowImage(imageDicom.get());
}

void NSViewDBSeries::tableDBSeriesSelectionChanged()
{
    enableButtons();
    adjustPreview();
}

void NSViewDBSeries::onButtonOpenSeries()
{
    for (NSDBSeries& series : selectedSeries())
        openSeries(series);
}

void NSViewDBSeries::onButtonCreateDVD()
{
    const std::vector<NSDBSeries> series = selectedSeries();
    if (series.empty() || !m_owner) return;
    m_owner->createDiscOfSeries(series);
}

void NSViewDBSeries::onButtonCreateZipFile()
{
    if (m_owner) CreateZipOfDatabaseSeries(selectedSeries(), m_owner->removeAtQuit());
}

void NSViewDBSeries::onButtonCopyToFolder()
{
    CopyDatabaseSeriesToFolder(selectedSeries(), true);
}

void NSViewDBSeries::onButtonSendToCStore()
{
    // Checked before the selection is gathered, so nothing is collected or sent without a
    // configured node.
    if (!HaveDicomNodes()) return;
    const std::vector<NSDBSeries> series = selectedSeries();
    if (!series.empty()) sendSeriesToCStoreSCP(&series);
}

void NSViewDBSeries::onButtonDelete()
{
    // One question covers the whole selection; the list is read again from the database after the
    // last delete.
    if (!NSViewDatabase::confirmDelete()) return;
    for (NSDBSeries& series : selectedSeries())
        deleteSeries(series);
    fillSeriesList();
    enableButtons();
}

void NSViewDBSeries::onButtonOK()
{
    closeCode = 1;
    close();
}
