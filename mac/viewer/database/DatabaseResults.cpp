/*
 * Turns selected study rows into text files and files a PDF as a new series of each selected
 * study. The exports build their whole text in memory from the records before writing it. The
 * attachment goes study by study: the series are reloaded, the first readable header supplies the
 * patient and study data, FileReport creates folders, rows and the file, and the series are
 * reloaded again. Each database step opens its own connection, which is closed before the next
 * step opens one. The caller's studies are updated in place.
 */
#include "DatabaseResults.h"

#include "AttachedReport.h"
#include "CDicomFile.h"
#include "CsvWriter.h"
#include "DicomNetSettings.h"
#include "NSApplication.h"
#include "NSDicomString.h"
#include "NSSQLServer.h"
#include "NSSavePanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "PDFAttachment.h"
#include "NSWorkspace.h"
#include "Utility.h"

#include <QFile>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
std::string Value(const CStringA& text)
{
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// Selected rows that name a record, ascending.
std::vector<const NSDBStudy*> SelectedStudies(const std::vector<NSDBStudy>& studies,
                                              const NSIndexSet& selected)
{
    // The pointers lead into studies, so that vector must not change size while the result is in
    // use.
    std::vector<const NSDBStudy*> rows;
    for (const NSUInteger row : selected)
        if (row < studies.size()) rows.push_back(&studies[row]);
    return rows;
}

bool OpenDatabase(NSSQLServer& sql)
{
    return sql.Open(DNL_GetDBFile(), DNL_GetImageFolder());
}

// The first stored file of the study whose header reads, series by series; null when none does.
std::unique_ptr<CDicomFile> FirstReadableFile(NSDBStudy& study)
{
    for (const NSDBSeries& series : study.series)
    {
        std::vector<CStringA> names;
        // The study's series must be loaded beforehand. A true result means at least one name,
        // which makes front() below valid.
        if (!GetFileNamesOfSeries(names, series.record.nSeriesPrKey)) continue;
        auto header = std::make_unique<CDicomFile>();
        // Only the first file of a series is tried; if its header does not read, the search moves
        // on to the next series.
        if (header->ReadHeader(names.front(), true)) return header;
    }
    return nullptr;
}

// Folders, rows, the file and its image row for one study; the alert of the failing step is shown.
bool FileReport(CDicomFile& object, NSSQLServer& sql, long long studyKey)
{
    // The caller passes in an open connection and must not use it afterwards, because it is closed
    // here on success and on failure alike.
    CStringA patientFolder, studyFolder, seriesFolder, error;
    long long patientKey = 0, newStudyKey = 0, seriesKey = 0, imageKey = 0;
    const char* failure = nullptr;
    // The chain stops at the first step that fails, and its order matters: each folder is made
    // from the one before it, the study and series rows need the key of the row above them, and
    // the folders exist before the first row is written.
    if (!sql.CreatePatientDBFolder(&object, patientFolder, error))
        failure = "The patient folder could not be created";
    else if (!sql.CreateStudyDBFolder(&object, patientFolder, studyFolder, error))
        failure = "The study folder could not be created";
    else if (!sql.CreateSeriesDBFolder(&object, studyFolder, seriesFolder, error))
        failure = "The series folder could not be created";
    else if (!sql.CreatePatientDBRecord(&object, patientFolder, patientKey))
        failure = "The patient record could not be updated";
    else if (!sql.CreateStudyDBRecord(&object, studyFolder, patientKey, newStudyKey))
        failure = "The study record could not be updated";
    else if (!sql.CreateSeriesDBRecord(&object, seriesFolder, newStudyKey, 1, 0, false, seriesKey))
        failure = "The series record could not be created";
    if (failure)
    {
        sql.Close();
        ShowAttachmentAlert(QString::fromUtf8(failure));
        return false;
    }
    // The UID gives the file its name, so an empty one is refused below before anything is
    // written.
    CStringA uid = object.GetSOPInstanceUID();
    uid.Trim();
    const CStringA name = NSSQLServer::GetSafeUIDName(uid);
    const CStringA path = NSDicomString::addPathSymbol(seriesFolder) + name;
    // The image row names only a file that was written whole.
    if (uid.IsEmpty() || !object.WriteFile(path))
    {
        sql.Close();
        return false;
    }
    object.SetFileName(name);
    if (!sql.CreateImageDBRecord(&object, seriesFolder, seriesKey, imageKey))
    {
        // A file without its image row could not be found through the database, so it is removed
        // again.
        unlink(path);
        sql.Close();
        return false;
    }
    sql.UpdateSeriesInStudy(studyKey);
    sql.Close();
    return true;
}
} // namespace

std::string StudyResultsCSV(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected)
{
    std::string text(CsvWriter::kByteOrderMark);
    text +=
        CsvWriter::Line({"Study #", "Patient Name", "Patient ID", "Sex", "Birth Date", "Institution",
                         "Referring Physician", "Accession Number", "Study ID", "Study Date", "Study Time",
                         "Study Description", "Modalities In Study", "Series", "Files", "Images", "Status"});
    // The logarithm of 0 is minus infinity and has no int value, so an empty table ends here with
    // the header alone.
    if (studies.empty()) return text;
    // A table of 9 rows gives 1 digit, 10 rows give 2 and 250 give 3, so the seventh row of 250 is
    // written as 007. The width follows the whole table and not the selection.
    const int digits = int(std::log10(double(studies.size()))) + 1;
    for (const NSUInteger row : selected)
    {
        if (row >= studies.size()) continue;
        const _KDBStudy& s = studies[row].record;
        std::string number = std::to_string(row + 1);
        if (int(number.size()) < digits) number.insert(0, size_t(digits) - number.size(), '0');
        // The values stand in the order of the header above, so a field added to one needs the
        // same place in the other.
        text += CsvWriter::Line(
            {number, Value(s.patient.strPatientName), Value(s.patient.ShownPatientID()),
             Value(s.patient.strPatientSex), Value(s.patient.strPatientBirthDate),
             Value(s.strInstitutionName), Value(s.strReferPhysician), Value(s.strAccessionNumber),
             Value(s.strStudyID), Value(s.strStudyDate), Value(s.strStudyTime), Value(s.strStudyDescription),
             Value(s.strModalitiesInStudy), Value(s.strSeriesInStudy), Value(s.strFilesInStudy),
             Value(s.strFramesInStudy), s.nStudyStatus != 0 ? "Read" : "Unread"});
    }
    return text;
}

std::string StudyResultsTabText(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected)
{
    std::string text = "#\tPATIENT NAME\tPATIENT ID\tPATIENT SEX\tINSTITUTION_NAME\tREFERRING PHYSICIAN\t"
                       "ACCESSION NUMBER\tSTUDY DESCRIPTION\tSTUDY INSTANCE UID\tSTUDY ID\tSTUDY DATE\t"
                       "SERIES IN STUDY\tFILES IN STUDY\tIMAGES IN STUDY\r\n";
    // Counts the lines written and not the table's rows: with the third and eighth rows selected
    // the numbers are 1 and 2, where StudyResultsCSV gives 3 and 8.
    int n = 0;
    for (const NSDBStudy* study : SelectedStudies(studies, selected))
    {
        const _KDBStudy& s = study->record;
        text += std::to_string(++n);
        // Taking the address of ShownPatientID() needs it to return a reference; a return by value
        // would not compile. These 13 values and the number fill the 14 columns of the header.
        for (const CStringA* v :
             {&s.patient.strPatientName, &s.patient.ShownPatientID(), &s.patient.strPatientSex,
              &s.strInstitutionName, &s.strReferPhysician, &s.strAccessionNumber, &s.strStudyDescription,
              &s.strStudyInstanceUID, &s.strStudyID, &s.strStudyDate, &s.strSeriesInStudy, &s.strFilesInStudy,
              &s.strFramesInStudy})
            text += "\t" + Value(*v);
        text += "\r\n";
    }
    return text;
}

void ExportStudyResultsToCSV(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected,
                             QWidget* window)
{
    if (studies.empty())
    {
        NSUtilities::showWarningMessage(QStringLiteral("There are not results!"));
        return;
    }
    // Built before the panel opens, so the file holds the table as it stood when the command was
    // given. With no row selected it is the header alone.
    const std::string text = StudyResultsCSV(studies, selected);
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setAllowedFileTypes({QStringLiteral("csv")});
    panel.setNameFieldStringValue(QStringLiteral("database search results"));
    if (panel.runModal() == NSModalResponseOK && !panel.URL().toLocalFile().isEmpty())
    {
        FILE* file = std::fopen(QFile::encodeName(panel.URL().toLocalFile()).constData(), "w+b");
        if (!file)
            NSUtilities::showWarningMessage(QStringLiteral("The file could not be created!"));
        else
        {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
    if (window)
    {
        window->raise();
        window->activateWindow();
    }
}

void ExportStudyResultsToXLS(const std::vector<NSDBStudy>& studies, const NSIndexSet& selected)
{
    NSSavePanel panel = NSSavePanel::savePanel();
    panel.setNameFieldStringValue(QStringLiteral("Results.xls"));
    panel.setAllowedFileTypes({QStringLiteral("xls")});
    if (panel.runModal() != NSModalResponseOK) return;
    panel.close();
    const NSString path = panel.URL().toLocalFile();
    if (path.isEmpty()) return;
    const std::string text = StudyResultsTabText(studies, selected);
    WriteBinaryFile(CStringA(QFile::encodeName(path).constData()), text.data(), (unsigned long)text.size());
    NSWorkspace::sharedWorkspace().openFile(path);
}

bool FindSeriesOfStudy(NSDBStudy* study)
{
    if (!study) return false;
    NSSQLServer sql;
    if (!OpenDatabase(sql))
    {
        ShowAttachmentAlert(QStringLiteral("The SQL database is not accessible"));
        return false;
    }
    // Emptied only once the database is open, so a failed open keeps the series loaded before. A
    // study without series still returns true.
    study->series.clear();
    sql.FindSeries(DatabaseSearch::SeriesOfStudy(study->record.nStudyPrKey), *study);
    sql.Close();
    return true;
}

bool GetFileNamesOfSeries(std::vector<CStringA>& names, long long seriesKey)
{
    NSSQLServer sql;
    if (!OpenDatabase(sql))
    {
        ShowAttachmentAlert(QStringLiteral("The SQL database is not accessible"));
        return false;
    }
    names.clear();
    sql.GetSeriesFileNames(seriesKey, names);
    sql.Close();
    return !names.empty();
}

void AttachPDFToStudies(std::vector<NSDBStudy>& studies, const NSIndexSet& selected,
                        const std::function<void()>& refill)
{
    std::vector<uint8_t> pdf;
    if (!ChooseAttachmentPDF(selected.count(), pdf)) return;
    // Each error also leaves the loop, so this ends as 0 or 1. Studies finished before the error
    // keep their new series.
    int errors = 0;
    for (const NSUInteger row : selected)
    {
        if (row >= studies.size()) continue;
        NSDBStudy& study = studies[row];
        // Refreshes the list that FirstReadableFile walks and whose size numbers the new series:
        // with 3 series loaded, 4 is passed to MakeAttachedReport.
        FindSeriesOfStudy(&study);
        std::unique_ptr<CDicomFile> source = FirstReadableFile(study);
        std::unique_ptr<CDicomFile> object =
            source ? MakeAttachedReport(*source, pdf, int(study.series.size()) + 1) : nullptr;
        if (!object)
        {
            // No stored file read, or the one read held none of the patient and study elements.
            ShowAttachmentAlert(QStringLiteral("The files of the study is not readable"));
            ++errors;
            break;
        }
        // Opened only after the lookups above have closed their own connections; FileReport closes
        // it again.
        NSSQLServer sql;
        if (!OpenDatabase(sql))
        {
            ShowAttachmentAlert(QStringLiteral("The SQL database is not accessible"));
            ++errors;
            break;
        }
        if (!FileReport(*object, sql, study.record.nStudyPrKey))
        {
            ++errors;
            break;
        }
        // Read again to take in the series just filed, so a study that had 3 series now shows 4 in
        // the caller's table.
        FindSeriesOfStudy(&study);
        study.record.strSeriesInStudy.Format("%d", int(study.series.size()));
    }
    // Swapping with an empty vector releases the PDF's memory before the closing message, where
    // clear() would keep the capacity.
    std::vector<uint8_t>().swap(pdf);
    // Runs after an error too, since studies handled earlier in the loop may have changed. An
    // empty function is skipped.
    if (refill) refill();
    ShowAttachmentAlert(errors ? QStringLiteral("The procedure finished with errors")
                               : LoadLocaleText(QStringLiteral("The file added successfully")));
}
