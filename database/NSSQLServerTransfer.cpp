// The series that received data sets during one association, recounted and grouped by study.
#include "NSSQLServer.h"

#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "SQLStatement.h"

#include <sqlite3.h>

#include <vector>

namespace
{
struct SeriesGroup
{
    CDicomFile* file; // the first data set of the series
};

struct StudyGroup
{
    CDicomFile* file;
    std::vector<SeriesGroup> series;
};

struct PatientGroup
{
    CStringA name, patientID, idAsSent;
    std::vector<StudyGroup> studies;
};

// Patients, their studies and their series, each in the order its first data set arrived.
std::vector<PatientGroup> Group(const std::vector<CDicomFile*>& files)
{
    std::vector<PatientGroup> patients;
    for (CDicomFile* file : files)
    {
        if (!file) continue;
        CStringA name, patientID, idAsSent;
        NSSQLServer::GetPatientIdentity(file, name, patientID, idAsSent);
        PatientGroup* patient = nullptr;
        for (PatientGroup& p : patients)
            if (p.name == name && p.patientID == patientID && p.idAsSent == idAsSent) patient = &p;
        if (!patient) patient = &patients.emplace_back(PatientGroup{name, patientID, idAsSent, {}});
        const CStringA studyUID = file->GetStudyInstanceUID();
        StudyGroup* study = nullptr;
        for (StudyGroup& s : patient->studies)
            if (s.file->GetStudyInstanceUID() == studyUID) study = &s;
        if (!study) study = &patient->studies.emplace_back(StudyGroup{file, {}});
        const CStringA seriesUID = file->GetSeriesInstanceUID();
        bool known = false;
        for (const SeriesGroup& r : study->series)
            known = known || r.file->GetSeriesInstanceUID() == seriesUID;
        if (!known) study->series.push_back({file});
    }
    return patients;
}

bool FindKey(sqlite3* db, const char* sql, const CStringA& text, long long number, bool withNumber,
             long long& key, CStringA* path = nullptr)
{
    SQLStatement find(db, sql);
    if (!find.IsPrepared()) return false;
    find.Bind(1, text);
    if (withNumber) find.BindInt(2, number);
    if (find.Step() != SQLITE_ROW) return false;
    key = find.Integer(0);
    if (path) *path = find.Text(1);
    return true;
}
} // namespace

void NSSQLServer::UpdateTransferredSeries(MCServiceLog* /*service*/, std::vector<CDicomFile*>& files,
                                          std::vector<std::vector<MCTransferredSeries>>& studies,
                                          std::vector<CStringA>& folders, CStringA& /*error*/)
{
    if (!m_bConnected) return;
    for (const PatientGroup& patient : Group(files))
    {
        // The lookup's statement is finished when it returns: an unfinished SELECT would keep its read
        // snapshot open, and the recounts below could then never take the write lock once another
        // filing has committed.
        long long patientKey = 0;
        CStringA patientFolder;
        if (!FindPatientRow(patient.name, patient.patientID, patient.idAsSent, patientKey, patientFolder))
            continue;
        for (const StudyGroup& study : patient.studies)
        {
            const CStringA studyUID = study.file->GetStudyInstanceUID();
            long long studyKey = 0;
            if (!FindKey(m_pDB,
                         "SELECT STUDY_PRKEY FROM STUDY WHERE STUDY_INSTANCE_UID = ?1 AND PATIENT_PRKEY = ?2 "
                         "ORDER BY STUDY_PRKEY LIMIT 1",
                         studyUID, patientKey, true, studyKey))
                continue;
            std::vector<MCTransferredSeries> group;
            for (const SeriesGroup& series : study.series)
            {
                long long seriesKey = 0;
                CStringA seriesPath;
                if (!FindKey(m_pDB,
                             "SELECT SERIES_PRKEY, SERIES_PATH FROM SERIES WHERE SERIES_INSTANCE_UID = ?1 "
                             "AND STUDY_PRKEY = ?2 ORDER BY SERIES_PRKEY LIMIT 1",
                             series.file->GetSeriesInstanceUID(), studyKey, true, seriesKey, &seriesPath) ||
                    seriesPath.IsEmpty())
                    continue;
                MCTransferredSeries item;
                item.m_nSeriesKey = seriesKey;
                item.m_strStudyInstanceUID = studyUID;
                // The plain folder: a DICOMDIR is later made in it, and a trailing "\" would be part of
                // the folder's name here.
                item.m_strSeriesPath = seriesPath;
                folders.push_back(seriesPath);
                UpdateImagesInSeries(seriesKey);
                UpdateSeriesInStudy(studyKey);
                group.push_back(item);
            }
            studies.push_back(group);
        }
    }
}

bool UpdateTransferredSeries(MCServiceLog* service, std::vector<CDicomFile*>& files,
                             std::vector<std::vector<MCTransferredSeries>>& studies,
                             std::vector<CStringA>& folders, CStringA& error, NSSQLServer* connection)
{
    CMutexLock lock(g_hSQLMutex);
    NSSQLServer local;
    // A new connection to a database whose log a connection just left reads all of that log first.
    NSSQLServer& server = connection && connection->IsConnected() ? *connection : local;
    if (!server.IsConnected() && !server.Open(DNL_GetImageFolder()))
    {
        error = "The database is not accessible";
        return false;
    }
    server.UpdateTransferredSeries(service, files, studies, folders, error);
    local.Close();
    return error.IsEmpty();
}
