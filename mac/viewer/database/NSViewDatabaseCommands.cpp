// The database page's commands on the selected studies: open their series in the viewer, delete them
// with their stored folders, and set a study's read status.
#include "NSViewDatabase.h"

#include "Application.h"
#include "CDicomDir.h"
#include "DicomNetSettings.h"
#include "NSAlert.h"
#include "NSSQLServer.h"
#include "NSSetStudyStatus.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace
{
const NSString kCannotConnect = LocaleKey(QStringLiteral("Cannot connect with sql database!"));

namespace fs = std::filesystem;

// Whether the folder, with its links and ".." resolved, lies strictly below the image folder: a stored
// path never removes anything outside the database's own tree.
bool InsideImageFolder(const CStringA& folder)
{
    if (folder.IsEmpty()) return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(DNL_GetImageFolder().GetString()), error);
    if (error || root.empty()) return false;
    const fs::path path = fs::weakly_canonical(fs::path(folder.GetString()), error);
    if (error) return false;
    const fs::path relative = path.lexically_relative(root);
    if (relative.empty() || relative == ".") return false;
    return *relative.begin() != "..";
}

void RemoveFolder(const CStringA& folder)
{
    if (!InsideImageFolder(folder)) return;
    std::error_code error;
    fs::remove_all(fs::path(folder.GetString()), error);
}
} // namespace

void NSViewDatabase::openSelected()
{
    onButtonOpen();
}

void NSViewDatabase::onButtonOpen()
{
    std::vector<NSDBStudy>& studies = m_table.results();
    for (NSUInteger row : selectedRowIndexes())
    {
        if (row >= studies.size()) continue;
        for (NSDBSeries& series : studies[row].series)
            openSeries(series);
    }
}

void NSViewDatabase::openSeries(NSDBSeries& series)
{
    std::vector<CStringA> names;
    {
        NSSQLServer server;
        if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
        {
            NSUtilities::showWarningMessage(kCannotConnect);
            return;
        }
        server.GetSeriesFileNames(series.record.nSeriesPrKey, names);
        server.Close();
    }
    if (names.empty()) return;
    if (!QFileInfo::exists(QString::fromUtf8(names.front().GetString())))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The series could not be found!"));
        return;
    }
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (!dir) return;
    // The user's splitting options hold for this build only.
    CDicomDir::m_bSeriesPerUSFile = CDicomDir::m_bOneSeriesPerUSFile.load();
    CDicomDir::m_bSeriesPerMGFile = CDicomDir::m_bOneSeriesPerMGFile.load();
    dir->CreateFromFileNames(names);
    CDicomDir::m_bSeriesPerUSFile = false;
    CDicomDir::m_bSeriesPerMGFile = true;
    if (m_delegate) m_delegate->openDatabaseDICOMDIR(dir);
}

void NSViewDatabase::onButtonDelete()
{
    if (!confirmDelete()) return;

    std::vector<NSDBStudy>& studies = m_table.results();
    for (NSUInteger row : selectedRowIndexes())
    {
        if (row >= studies.size()) continue;
        for (NSDBSeries& series : studies[row].series)
            deleteSeries(series);
    }
    refind();
    enableButtons();
}

void NSViewDatabase::deleteSeries(NSDBSeries& series)
{
    const CStringA seriesPath = series.record.strSeriesPath, studyPath = series.GetStudyPath(),
                   patientPath = series.GetPatientPath();
    NSSQLServer server;
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
    {
        NSUtilities::showWarningMessage(kCannotConnect);
        return;
    }
    // The library sets a flag only for a folder that no remaining row names.
    bool seriesGone = false, studyGone = false, patientGone = false;
    const bool deleted = server.DeleteSeries(series, seriesGone, studyGone, patientGone);
    // Files registered where they lie are not ours to remove.
    if (deleted && series.record.nPathIsLink == 0)
    {
        if (seriesGone) RemoveFolder(seriesPath);
        if (studyGone) RemoveFolder(studyPath);
        if (patientGone) RemoveFolder(patientPath);
    }
    server.Close();
}

void NSViewDatabase::onButtonSetStudyStatus()
{
    const NSIndexSet rows = selectedRowIndexes();
    std::vector<NSDBStudy>& studies = m_table.results();
    if (rows.count() == 0 || rows.firstIndex() >= studies.size()) return;
    const NSUInteger row = rows.firstIndex();

    NSSetStudyStatus panel;
    panel.setSelection(studies[row].record.nStudyStatus);
    const NSModalResponse response = panel.runModal();
    const long choice = panel.getSelection();
    panel.close();
    if (response != 1 || choice == studies[row].record.nStudyStatus) return;

    const int32_t before = studies[row].record.nStudyStatus;
    studies[row].record.nStudyStatus = int32_t(choice);
    if (NSTableView* table = m_table.getTableView()) table->reloadData();

    bool stored = false;
    NSSQLServer server;
    if (!server.Open(DNL_GetDBFile(), DNL_GetImageFolder()))
        NSUtilities::showWarningMessage(kCannotConnect);
    else
    {
        // A study row that went meanwhile takes no status: read it back to know what the database holds.
        std::vector<NSDBStudy> held;
        if (server.UpdateStudyStatus(studies[row]))
            server.FindStudy(DatabaseSearch(DatabaseSearch::Table::Study)
                                 .Equals(DatabaseSearch::Column::StudyPrKey, int64_t(studies[row].record.nStudyPrKey)),
                             held);
        stored = held.size() == 1 && held.front().record.nStudyStatus == int32_t(choice);
        server.Close();
    }
    // The table shows only what the database holds.
    if (!stored)
    {
        studies[row].record.nStudyStatus = before;
        if (NSTableView* table = m_table.getTableView()) table->reloadData();
    }
}
