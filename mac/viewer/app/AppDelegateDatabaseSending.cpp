// Filing open series, as they are shown, into the local study database from the File menu.
#include "AppDelegate.h"

#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DatabaseImport.h"
#include "DicomNetSettings.h"
#include "NSPopUpHUD.h"
#include "NSSQLServer.h"
#include "NSSelectSeries.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <algorithm>

namespace
{
// Null means either that the document gives no wrapper at this index or that the wrapper holds no
// series; callers can't tell the two apart and must check before use.
CDicomSeries* SeriesAt(DICOMDocument& doc, uint64_t index)
{
    DICOMSeries* wrapper = doc.getSeries(index);
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

CDicomSeries* ActiveSeries(DICOMDocument& doc)
{
    DICOMSeries* wrapper = doc.getSeries();
    return wrapper ? wrapper->getDICOMSeries() : nullptr;
}

// On failure the user has already been warned, so callers just return. After true the caller owns
// an open connection and has to call Close itself.
bool OpenConnection(NSSQLServer& sql)
{
    if (sql.Open(DNL_GetDBFile(), DNL_GetImageFolder())) return true;
    NSUtilities::showWarningMessage(QStringLiteral("Cannot connect with sql database!"));
    return false;
}

void ShowResult(const NSString& text)
{
    NSPopUpHUD::showWithDelay_andMessage_andAlpha(2, text, 0.75);
}

// The warning that names the step an active series failed at; empty when it got that far.
NSString StepWarning(SeriesFiling filing)
{
    switch (filing)
    {
    case SeriesFiling::PatientFolder:
        return LoadLocaleText(QStringLiteral("The patient folder could not be created!"));
    case SeriesFiling::StudyFolder:
        return LoadLocaleText(QStringLiteral("The study folder could not be created!"));
    case SeriesFiling::SeriesFolder:
        return LoadLocaleText(QStringLiteral("The series folder could not be created!"));
    case SeriesFiling::PatientRecord:
        return LoadLocaleText(QStringLiteral("The patient db record could not be created!"));
    case SeriesFiling::StudyRecord:
        return LoadLocaleText(QStringLiteral("The study db record could not be created!"));
    case SeriesFiling::SeriesRecord:
        return LoadLocaleText(QStringLiteral("The series db record could not be created!"));
    // Neither value names a failed step, so both give the empty string. The caller still has to
    // tell them apart, because only Filed is a success.
    case SeriesFiling::Filed:
    case SeriesFiling::NotFiled:
        break;
    }
    return QString();
}

// Study and Patient are measured against the active series, so they need one; All works without
// it.
enum class Scope
{
    Study,
    Patient,
    All
};

// Every series of the scope is filed; one that is not (a position without a series included, for all)
// makes the result false without stopping the walk.
bool FileScope(DICOMDocument& doc, Scope scope, NSSQLServer& sql)
{
    CDicomSeries* active = ActiveSeries(doc);
    bool result = true;
    for (uint64_t i = 0; i < doc.getSeriesCount(); ++i)
    {
        CDicomSeries* series = SeriesAt(doc, i);
        if (scope != Scope::All)
        {
            // For a study or patient, a position without a series can't be a member and is passed
            // over without touching the result. Under All this check is not reached, and the null
            // goes on to the filing call.
            if (!series || !active) continue;
            // The pointer test comes first, so the active series belongs to its own scope whatever
            // the study or patient comparison would say.
            const bool member =
                series == active ||
                (scope == Scope::Study ? series->IsTheSameStudy(*active) : series->IsTheSamePatient(*active));
            if (!member) continue;
        }
        // With three members of which the second fails, the third is still filed and the result is
        // false.
        if (FileOpenSeriesToDatabase(series, sql) != SeriesFiling::Filed) result = false;
    }
    return result;
}

void SendScope(AppDelegate& delegate, Scope scope, const NSString& success)
{
    DICOMDocument* doc = delegate.getDocument();
    // Without an active series FileScope would skip every position and return true, and the
    // success text would appear with nothing filed.
    if (!doc || (scope != Scope::All && !ActiveSeries(*doc))) return;
    NSSQLServer sql;
    if (!OpenConnection(sql)) return;
    // One connection serves the whole walk; it is closed before the result is shown.
    const bool result = FileScope(*doc, scope, sql);
    sql.Close();
    ShowResult(result ? success : LoadLocaleText(QStringLiteral("Some series were not imported")));
}
} // namespace

void AppDelegate::onMenuFileSendTheActiveSeriesToDatabase(NSObject*)
{
    DICOMDocument* doc = getDocument();
    CDicomSeries* series = doc ? ActiveSeries(*doc) : nullptr;
    // A series without a first file ends the command silently, before the database is opened.
    if (!series || series->GetDicomFileCount() == 0 || !series->GetDicomFile(0ul)) return;
    NSSQLServer sql;
    if (!OpenConnection(sql)) return;
    const SeriesFiling filing = FileOpenSeriesToDatabase(series, sql);
    sql.Close();
    const NSString warning = StepWarning(filing);
    if (!warning.isEmpty())
    {
        NSUtilities::showWarningMessage(warning);
        return;
    }
    // Only Filed and NotFiled get here, as every failed step returned with its warning above.
    ShowResult(filing == SeriesFiling::Filed
                   ? LoadLocaleText(QStringLiteral("The series has been imported successfully"))
                   : LoadLocaleText(QStringLiteral("The series was not imported")));
}

void AppDelegate::onMenuFileSendTheActiveStudyToDatabase(NSObject*)
{
    SendScope(*this, Scope::Study,
              LoadLocaleText(QStringLiteral("The study has been imported successfully")));
}

void AppDelegate::onMenuFileSendTheActivePatientToDatabase(NSObject*)
{
    SendScope(*this, Scope::Patient,
              LoadLocaleText(QStringLiteral("The patient has been imported successfully")));
}

void AppDelegate::onMenuFileSendAllSeriesToDatabase(NSObject*)
{
    SendScope(*this, Scope::All, LoadLocaleText(QStringLiteral("Series have been imported successfully")));
}

void AppDelegate::onMenuFileSendSelectedSeriesToDatabase(NSObject*)
{
    DICOMDocument* doc = getDocument();
    if (!doc) return;
    std::vector<CDicomSeries*> list;
    // Positions without a series are left out, so a row counts in this list and not in the
    // document: if position 1 of 0 to 2 is empty, row 1 is document position 2.
    for (uint64_t i = 0; i < doc->getSeriesCount(); ++i)
        if (CDicomSeries* series = SeriesAt(*doc, i)) list.push_back(series);
    if (list.empty()) return;
    NSSelectSeries chooser;
    // The chooser gets the address of the local list, which therefore has to stay alive and
    // unchanged while the panel is in use.
    chooser.setSeries(&list);
    const NSModalResponse response = chooser.runModal();
    chooser.close();
    if (response != 1) return;
    NSSQLServer sql;
    if (!OpenConnection(sql)) return;
    // Sorting a copy files the series in list order, whatever order the rows were selected in.
    std::vector<long> rows = chooser.vSelected;
    std::sort(rows.begin(), rows.end());
    bool result = true;
    // The filing call sits last in the condition, so it runs only for a row inside the list. A row
    // outside is skipped and does not make the result false.
    for (long row : rows)
        if (row >= 0 && size_t(row) < list.size() &&
            FileOpenSeriesToDatabase(list[size_t(row)], sql) != SeriesFiling::Filed)
            result = false;
    sql.Close();
    ShowResult(result ? LoadLocaleText(QStringLiteral("Series have been imported successfully"))
                      : LoadLocaleText(QStringLiteral("Some series were not imported")));
}
