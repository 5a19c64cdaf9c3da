// The database page's result lists: the study table, the series of the selected studies, the preview
// of the chosen series and the enabling of the result buttons.
#include "NSViewDatabase.h"

#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "DicomImage.h"
#include "DicomNetSettings.h"
#include "NSComboBox.h"
#include "NSAlert.h"
#include "NSImage.h"
#include "NSSQLServer.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "PanelPreview.h"

#include <QLabel>
#include <QPushButton>
#include <utility>

namespace
{
const NSString kCannotConnect = LocaleKey(QStringLiteral("Cannot connect with sql database!"));
}

// Keeps only a bare pointer in m_shown, so the picture handed in must stay alive until another one
// is shown.
void NSViewDatabase::ShowImage(const NSImage* image)
{
    m_shown = image;
    ShowFittedPicture(outlet<QLabel>("viewImage"), image);
}

// Copies the page's studies into the table, which selects row 0 when there is one, then loads the
// series of that selection once. The table works on its own copy, so later changes to
// vcResultsStudy appear only after another call.
void NSViewDatabase::fillList()
{
    // The table's own selection change would fill the series once more.
    m_bFilling = true;
    m_table.setResults(&vcResultsStudy);
    m_bFilling = false;
    fillSeriesList();
}

void NSViewDatabase::tableDBStudySelectionChanged()
{
    // While fillList runs, the flag holds this back and fillList does the series fill itself; a
    // selection made at other times fills here.
    if (!m_bFilling) fillSeriesList();
}

// Reads the series of the selected studies from the database into two places: each study's own
// list in the table's copy, which the open, delete and output commands use, and the flat
// vcResultsSeries, which the combo and preview use.
void NSViewDatabase::fillSeriesList()
{
    vcResultsSeries.clear();
    // Nothing selected needs no database: an emptied list disables the controls even when the database
    // is gone.
    if (selectedRowIndexes().count() == 0)
    {
        fillSeriesCombo();
        enableButtons();
        return;
    }
    NSSQLServer server;
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(kCannotConnect);
        return;
    }
    std::vector<NSDBStudy>& studies = m_table.results();
    const NSIndexSet rows = selectedRowIndexes();
    for (NSUInteger row : rows)
    {
        if (row >= studies.size()) continue;
        NSDBStudy& study = studies[row];
        // Emptied first, so series from an earlier fill or another modality filter do not stay in
        // the study.
        study.series.clear();
        server.FindSeries(getModalityFilter(study), study);
        for (const NSDBSeries& series : study.series)
            vcResultsSeries.push_back(series);
    }
    server.Close();
    fillSeriesCombo();
    enableButtons();
}

// Builds one combo item for each series, going through rows and series in the order fillSeriesList
// used, so item i stands for vcResultsSeries[i]. With studies of 2 and 3 series, item 3 is the
// second series of the second study. Sorting or skipping items here would make the preview show
// another series.
void NSViewDatabase::fillSeriesCombo()
{
    NSComboBox* combo = outlet<NSComboBox>("comboSeries");
    if (combo)
    {
        combo->setStringValue(QString());
        combo->removeAllItems();
    }
    const NSIndexSet rows = selectedRowIndexes();
    if (rows.count() == 0)
    {
        adjustPreview();
        if (combo) combo->setEnabled(false);
        return;
    }
    const std::vector<NSDBStudy>& studies = m_table.results();
    if (combo)
    {
        for (NSUInteger row : rows)
        {
            if (row >= studies.size()) continue;
            // Restarts for each study and counts described series too: a study with the
            // descriptions "Axial" and "" gives "Axial" and "Series 2".
            long number = 0;
            for (const NSDBSeries& series : studies[row].series)
            {
                ++number;
                const CStringA& description = series.record.strSeriesDescription;
                combo->addItemWithObjectValue(description.IsEmpty() ? QString::asprintf("Series %ld", number)
                                                                    : QString::fromUtf8(description.GetString()));
            }
        }
        if (combo->numberOfItems() == 0)
            combo->setEnabled(false);
        else
        {
            combo->setEnabled(true);
            combo->selectItemAtIndex(0);
        }
    }
    adjustPreview();
}

// The result buttons follow the row selection, but the combo follows its item count, so a selected
// study without listed series leaves the buttons on and the combo off. Call it after
// fillSeriesCombo, whose items it counts.
void NSViewDatabase::enableButtons()
{
    const bool selected = selectedRowIndexes().count() > 0;
    if (m_delegate) m_delegate->setDBHasSelectedResults(selected);
    for (const char* name : resultButtons())
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(selected);
    if (auto* image = outlet<QLabel>("viewImage")) image->setEnabled(selected);
    if (auto* combo = outlet<NSComboBox>("comboSeries")) combo->setEnabled(combo->numberOfItems() > 0);
}

// Empties the page's lists and the table's copy; with no row left to select, fillList then takes
// the path that needs no database and ends at the stop picture.
void NSViewDatabase::clearSearchResults()
{
    vcResultsStudy.clear();
    vcResultsSeries.clear();
    if (m_table.getTableView()) m_table.results().clear();
    fillList();
}

// Replaces the results with the studies of the selected rows' patients, searched again by name and
// ID. If the database does not open, the list stays empty, because the old results are already
// cleared.
void NSViewDatabase::onButtonSelectedPatientStudies()
{
    // Names and IDs are copied out first, because clearSearchResults destroys the records they are
    // read from.
    std::vector<std::pair<CStringA, CStringA>> wanted;
    for (NSUInteger row : selectedRowIndexes())
        if (row < m_table.results().size())
        {
            const _KDBPatient& patient = m_table.results()[row].record.patient;
            wanted.emplace_back(patient.strPatientName, patient.ShownPatientID());
        }
    clearSearchResults();
    NSSQLServer server;
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(kCannotConnect);
        return;
    }
    for (const auto& [name, id] : wanted)
    {
        std::vector<NSDBPatient> patients;
        server.FindPatient(NSSQLServer::GetPatientQueryString(name, id, CStringA(), CStringA()), patients);
        for (NSDBPatient& patient : patients)
        {
            server.FindStudy(getStudyQueryString_withKey(CStringA(), patient.record.nPatientPrKey), 0, nullptr,
                             patient);
            for (NSDBStudy& study : patient.studies)
            {
                // A study is listed only if it has a series that passes the modality filter.
                server.FindSeries(getModalityFilter(study), study);
                if (!study.series.empty()) vcResultsStudy.push_back(study);
            }
        }
    }
    server.Close();
    fillList();
}

void NSViewDatabase::onComboSeries()
{
    adjustPreview();
}

// Uses the combo's selected index directly as an index into vcResultsSeries, so both must come
// from the same fill.
void NSViewDatabase::adjustPreview()
{
    if (vcResultsSeries.empty())
    {
        ShowImage(imageStop);
        return;
    }
    const auto* combo = outlet<NSComboBox>("comboSeries");
    const NSInteger index = combo ? combo->indexOfSelectedItem() : -1;
    // No chosen item (the text typed over, or nothing picked) names no series: the stop picture shows.
    if (index < 0 || size_t(index) >= vcResultsSeries.size())
    {
        ShowImage(imageStop);
        return;
    }
    std::unique_ptr<NSImage> picture;
    // False means the database did not open, and the picture shown before stays; true with a null
    // picture ends at the stop picture.
    if (!previewOfSeries(vcResultsSeries[size_t(index)].record.nSeriesPrKey, picture)) return;
    // The stop picture goes up before imageDicom is replaced, since the assignment frees the old
    // picture and m_shown may still point to it.
    ShowImage(imageStop);
    imageDicom = std::move(picture);
    if (imageDicom) ShowImage(imageDicom.get());
}

// The return value tells only whether the database opened; a series without files, or whose first
// file gives no preview, returns true with a null picture. Only the first file name is tried.
bool NSViewDatabase::previewOfSeries(long long seriesKey, std::unique_ptr<NSImage>& picture)
{
    NSSQLServer server;
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(kCannotConnect);
        return false;
    }
    std::vector<CStringA> names;
    server.GetSeriesFileNames(seriesKey, names);
    server.Close();
    picture = names.empty() ? nullptr : previewOfFile(names.front());
    return true;
}

// The result is never null. When no image named "stop" is found, a grey 64 by 64 one is made and
// owned by plain, which must then outlive the returned pointer; otherwise plain is left untouched.
NSImage* NSViewDatabase::loadStopImage(std::unique_ptr<NSImage>& plain)
{
    if (NSImage* stop = NSImage::imageNamed(QStringLiteral("stop"))) return stop;
    QImage grey(64, 64, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    plain = std::make_unique<NSImage>(grey);
    return plain.get();
}

bool NSViewDatabase::confirmDelete()
{
    NSAlert alert;
    alert.setAlertStyle(NSAlertStyleInformational);
    alert.setMessageText(QStringLiteral("Are you sure?"));
    // YES must be added first, because the answer is compared with the first button's return code;
    // swapping the two would make CANCEL delete.
    alert.addButtonWithTitle(QStringLiteral("YES"));
    alert.addButtonWithTitle(QStringLiteral("CANCEL"));
    return alert.runModal() == NSAlertFirstButtonReturn;
}

// Captures the delegate pointer rather than the page, so the callback may outlive the page but not
// the delegate. Without a delegate the path is dropped.
std::function<void(const NSString&)> NSViewDatabase::removeAtQuit() const
{
    NSViewDatabaseDelegate* delegate = m_delegate;
    return [delegate](const NSString& path)
    {
        if (delegate) delegate->addPathToRemove(path);
    };
}

std::unique_ptr<NSImage> NSViewDatabase::previewOfFile(const CStringA& path)
{
    // A protected file does not read here (the database windows hold no password), so it keeps the stop
    // picture; its bytes are never decrypted.
    CDicomHeader header;
    // The header is checked first, so a file of another type is turned down before PreviewFile is
    // tried.
    if (!header.ReadHeader(path, true) || header.GetFileType() != CDicomHeader::FILETYPE_IMAGE) return nullptr;
    CDicomFile file;
    if (!file.PreviewFile(path)) return nullptr;
    return std::unique_ptr<NSImage>(DicomImage::getImage_ofFile(0, &file));
}
