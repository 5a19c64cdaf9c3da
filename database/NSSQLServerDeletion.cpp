// Deleting series and studies from the tables, and the read status of a study. The stored files are
// the caller's: it removes the folders the flags name.
#include "NSSQLServer.h"

#include "SQLStatement.h"
#include "SQLTransaction.h"

#include <sqlite3.h>

#include <string>

namespace
{
// Runs a statement with one key bound as ?1; false when it cannot be prepared or does not complete.
bool Change(sqlite3* db, const char* sql, long long key)
{
    SQLStatement statement(db, sql);
    if (!statement.IsPrepared()) return false;
    statement.BindInt(1, key);
    return statement.Step() == SQLITE_DONE;
}

// Whether a row of the table still names the folder; an error counts as "named", so that nothing is
// removed from disk on a guess.
bool StillNamed(sqlite3* db, const char* sql, const CStringA& path, bool& failed)
{
    SQLStatement find(db, sql);
    if (!find.IsPrepared())
    {
        failed = true;
        return true;
    }
    find.Bind(1, path);
    const int rc = find.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) failed = true;
    return rc != SQLITE_DONE;
}

// Whether any row answers the statement with ?1 bound to the key.
bool Exists(sqlite3* db, const char* sql, long long key, bool& failed)
{
    SQLStatement find(db, sql);
    if (!find.IsPrepared())
    {
        failed = true;
        return true;
    }
    find.BindInt(1, key);
    const int rc = find.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) failed = true;
    return rc == SQLITE_ROW;
}

CStringA Number(int64_t value)
{
    return CStringA(std::to_string(value).c_str());
}
} // namespace

bool NSSQLServer::DeleteStudyRows(long long studyKey, const CStringA& studyPath, long long patientKey,
                                  const CStringA& patientPath, bool& studyDeleted, bool& patientDeleted)
{
    // Images and series go with the study: orphans would join a new row that reuses the key.
    if (!Change(m_pDB,
                "DELETE FROM IMAGE WHERE SERIES_PRKEY IN (SELECT SERIES_PRKEY FROM SERIES WHERE STUDY_PRKEY "
                "= ?1)",
                studyKey) ||
        !Change(m_pDB, "DELETE FROM SERIES WHERE STUDY_PRKEY = ?1", studyKey) ||
        !Change(m_pDB, "DELETE FROM STUDY WHERE STUDY_PRKEY = ?1", studyKey))
        return false;
    // A database older than the table has nothing to delete there.
    Change(m_pDB, "DELETE FROM REFER_PHYSICIAN_AS_SENT WHERE STUDY_PRKEY = ?1", studyKey);
    bool failed = false;
    studyDeleted = !studyPath.IsEmpty() &&
                   !StillNamed(m_pDB, "SELECT 1 FROM STUDY WHERE STUDY_PATH = ?1", studyPath, failed);
    if (failed) return false;
    // Without a known patient nothing more is deleted.
    if (patientKey == 0 || Exists(m_pDB, "SELECT 1 FROM STUDY WHERE PATIENT_PRKEY = ?1", patientKey, failed))
        return !failed;
    if (!Change(m_pDB, "DELETE FROM PATIENT WHERE PATIENT_PRKEY = ?1", patientKey)) return false;
    // A database older than the table has nothing to delete there.
    Change(m_pDB, "DELETE FROM PATIENT_NAME_AS_SENT WHERE PATIENT_PRKEY = ?1", patientKey);
    Change(m_pDB, "DELETE FROM PATIENT_ID_AS_SENT WHERE PATIENT_PRKEY = ?1", patientKey);
    patientDeleted = !patientPath.IsEmpty() &&
                     !StillNamed(m_pDB, "SELECT 1 FROM PATIENT WHERE PATIENT_PATH = ?1", patientPath, failed);
    return !failed;
}

bool NSSQLServer::DeleteSeries(NSDBSeries& series, bool& seriesDeleted, bool& studyDeleted,
                               bool& patientDeleted)
{
    seriesDeleted = studyDeleted = patientDeleted = false;
    if (!m_bConnected) return false;
    SQLTransaction transaction(m_pDB);
    if (!transaction.IsActive()) return false;

    const long long studyKey =
        series.record.nStudyPrKey ? series.record.nStudyPrKey : series.record.study.nStudyPrKey;
    // The study's patient and folders as the tables hold them; the record's copies only where the
    // rows are gone.
    long long patientKey = series.GetPatientPrKey();
    CStringA studyPath = series.GetStudyPath(), patientPath = series.GetPatientPath();
    {
        SQLStatement study(m_pDB, "SELECT PATIENT_PRKEY, STUDY_PATH FROM STUDY WHERE STUDY_PRKEY = ?1");
        if (!study.IsPrepared()) return false;
        study.BindInt(1, studyKey);
        const int rc = study.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
        if (rc == SQLITE_ROW)
        {
            patientKey = study.Integer(0);
            studyPath = study.Text(1);
        }
    }
    {
        SQLStatement patient(m_pDB, "SELECT PATIENT_PATH FROM PATIENT WHERE PATIENT_PRKEY = ?1");
        if (!patient.IsPrepared()) return false;
        patient.BindInt(1, patientKey);
        const int rc = patient.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
        if (rc == SQLITE_ROW) patientPath = patient.Text(0);
    }

    bool ok = true, failed = false;
    {
        const char* images = "DELETE FROM IMAGE WHERE SERIES_PRKEY IN (SELECT SERIES_PRKEY FROM SERIES "
                             "WHERE SERIES_INSTANCE_UID = ?1 AND STUDY_PRKEY = ?2)";
        const char* rows = "DELETE FROM SERIES WHERE SERIES_INSTANCE_UID = ?1 AND STUDY_PRKEY = ?2";
        for (const char* sql : {images, rows})
        {
            SQLStatement statement(m_pDB, sql);
            if (!statement.IsPrepared()) return false;
            statement.Bind(1, series.record.strSeriesInstanceUID);
            statement.BindInt(2, studyKey);
            if (statement.Step() != SQLITE_DONE) return false;
        }
    }
    bool seriesFlag = !series.record.strSeriesPath.IsEmpty() &&
                      !StillNamed(m_pDB, "SELECT 1 FROM SERIES WHERE SERIES_PATH = ?1",
                                  series.record.strSeriesPath, failed);
    bool studyFlag = false, patientFlag = false;
    if (failed) return false;
    if (Exists(m_pDB, "SELECT 1 FROM SERIES WHERE STUDY_PRKEY = ?1", studyKey, failed))
    {
        if (failed) return false;
        // The study keeps series: its counts and modalities no longer include the deleted one.
        int seriesCount = 0, files = 0, frames = 0;
        CStringA modalities;
        FindSeriesCountAndModalities(studyKey, seriesCount, files, frames, modalities);
        SQLStatement update(m_pDB, "UPDATE STUDY SET MODALITIES_IN_STUDY = ?1, SERIES_IN_STUDY = ?2, "
                                   "FILES_IN_STUDY = ?3, FRAMES_IN_STUDY = ?4 WHERE STUDY_PRKEY = ?5");
        if (!update.IsPrepared()) return false;
        update.Bind(1, modalities);
        update.Bind(2, Number(seriesCount));
        update.Bind(3, Number(files));
        update.Bind(4, Number(frames));
        update.BindInt(5, studyKey);
        ok = update.Step() == SQLITE_DONE;
    }
    else
    {
        ok = DeleteStudyRows(studyKey, studyPath, patientKey, patientPath, studyFlag, patientFlag);
    }
    if (!ok || !transaction.Commit()) return false;
    seriesDeleted = seriesFlag;
    studyDeleted = studyFlag;
    patientDeleted = patientFlag;
    return true;
}

bool NSSQLServer::DeleteStudy(NSDBStudy& study, bool& studyDeleted, bool& patientDeleted)
{
    studyDeleted = patientDeleted = false;
    if (!m_bConnected) return false;
    SQLTransaction transaction(m_pDB);
    if (!transaction.IsActive()) return false;
    long long patientKey = study.record.nPatientPrKey;
    CStringA studyPath = study.record.strStudyPath, patientPath = study.record.patient.strPatientPath;
    {
        SQLStatement row(m_pDB,
                         "SELECT STUDY.PATIENT_PRKEY, STUDY.STUDY_PATH, PATIENT.PATIENT_PATH FROM STUDY "
                         "LEFT JOIN PATIENT ON PATIENT.PATIENT_PRKEY = STUDY.PATIENT_PRKEY "
                         "WHERE STUDY.STUDY_PRKEY = ?1");
        if (!row.IsPrepared()) return false;
        row.BindInt(1, study.record.nStudyPrKey);
        const int rc = row.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
        if (rc == SQLITE_ROW)
        {
            patientKey = row.Integer(0);
            studyPath = row.Text(1);
            if (!row.IsNull(2)) patientPath = row.Text(2);
        }
    }
    bool studyFlag = false, patientFlag = false;
    if (!DeleteStudyRows(study.record.nStudyPrKey, studyPath, patientKey, patientPath, studyFlag,
                         patientFlag) ||
        !transaction.Commit())
        return false;
    studyDeleted = studyFlag;
    patientDeleted = patientFlag;
    return true;
}

bool NSSQLServer::UpdateStudyStatus(NSDBStudy& study)
{
    if (!m_bConnected) return false;
    SQLStatement update(m_pDB, "UPDATE STUDY SET STUDY_STATUS = ?1 WHERE STUDY_PRKEY = ?2");
    if (!update.IsPrepared()) return false;
    update.BindInt(1, study.record.nStudyStatus);
    update.BindInt(2, study.record.nStudyPrKey);
    return update.Step() == SQLITE_DONE;
}
