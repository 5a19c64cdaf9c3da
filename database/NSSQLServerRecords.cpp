// The PATIENT, STUDY, SERIES and IMAGE rows of a data set, each updated when its row exists and
// inserted otherwise, and the recounts of a series and a study.
#include "NSSQLServer.h"

#include "CDicomFile.h"
#include "NSDicomString.h"
#include "SQLStatement.h"
#include "SQLTransaction.h"

#include <sqlite3.h>

#include <string>
#include <variant>
#include <vector>

namespace
{
using Value = std::variant<CStringA, int64_t>;

struct Field
{
    const char* column;
    Value value;
};

void BindValue(SQLStatement& statement, int index, const Value& value)
{
    if (const auto* text = std::get_if<CStringA>(&value))
        statement.Bind(index, *text);
    else
        statement.BindInt(index, std::get<int64_t>(value));
}

// Looks the row up by the lookup fields and updates it, or inserts one, in one transaction, so that
// two writers never both insert the same row. The statement texts are made of column names only;
// every value is bound.
bool Upsert(sqlite3* db, const char* table, const char* keyColumn, const std::vector<Field>& lookup,
            const char* lookupExtra, const std::vector<Field>& update, const std::vector<Field>& insert,
            long long& key)
{
    SQLTransaction transaction(db);
    if (!transaction.IsActive()) return false;

    std::string sql = std::string("SELECT ") + keyColumn + " FROM " + table + " WHERE ";
    for (size_t i = 0; i < lookup.size(); ++i)
        sql += std::string(i ? " AND " : "") + lookup[i].column + " = ?" + std::to_string(i + 1);
    if (lookupExtra) sql += lookupExtra;
    sql += " ORDER BY " + std::string(keyColumn) + " LIMIT 1";
    SQLStatement find(db, sql.c_str());
    if (!find.IsPrepared()) return false;
    for (size_t i = 0; i < lookup.size(); ++i)
        BindValue(find, int(i + 1), lookup[i].value);
    const int rc = find.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
    const bool found = rc == SQLITE_ROW;
    if (found) key = find.Integer(0);

    if (found)
    {
        sql = std::string("UPDATE ") + table + " SET ";
        for (size_t i = 0; i < update.size(); ++i)
            sql += std::string(i ? ", " : "") + update[i].column + " = ?" + std::to_string(i + 1);
        sql += std::string(" WHERE ") + keyColumn + " = ?" + std::to_string(update.size() + 1);
        SQLStatement write(db, sql.c_str());
        for (size_t i = 0; i < update.size(); ++i)
            BindValue(write, int(i + 1), update[i].value);
        write.BindInt(int(update.size() + 1), key);
        // An update that did not run is a failure, not a success with the old values left in place.
        if (!write.IsPrepared() || !write.Run()) return false;
    }
    else
    {
        std::string columns, values;
        for (size_t i = 0; i < insert.size(); ++i)
        {
            columns += std::string(i ? ", " : "") + insert[i].column;
            values += std::string(i ? ", " : "") + "?" + std::to_string(i + 1);
        }
        sql = std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + values + ")";
        SQLStatement write(db, sql.c_str());
        for (size_t i = 0; i < insert.size(); ++i)
            BindValue(write, int(i + 1), insert[i].value);
        if (!write.IsPrepared() || !write.Run()) return false;
        key = sqlite3_last_insert_rowid(db);
    }
    return transaction.Commit();
}

// The row written by one INSERT for the many new rows an association writes. 0: written, the key
// handed back; 1: the row is there already (its unique index `conflict` found it) or the statement
// could not be made (a database whose index differs), so the caller looks the row up and updates it;
// -1: it failed. The key comes from the insert itself: a RETURNING clause would make SQLite gather its
// answer in a table of its own for every row. `sql` keeps the statement's text between calls of one
// call site, whose columns never change.
int UpsertInOne(sqlite3* db, const char* table, const char* conflict, const std::vector<Field>& insert,
                long long& key, std::string& sql)
{
    if (sql.empty())
    {
        std::string columns, values;
        for (size_t i = 0; i < insert.size(); ++i)
        {
            columns += std::string(i ? ", " : "") + insert[i].column;
            values += std::string(i ? ", " : "") + "?" + std::to_string(i + 1);
        }
        sql = std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + values + ") ON CONFLICT " +
              conflict + " DO NOTHING";
    }
    SQLStatement write(db, sql.c_str());
    if (!write.IsPrepared()) return 1;
    for (size_t i = 0; i < insert.size(); ++i)
        BindValue(write, int(i + 1), insert[i].value);
    if (write.Step() != SQLITE_DONE) return -1;
    if (sqlite3_changes(db) != 1) return 1;
    key = sqlite3_last_insert_rowid(db);
    return 0;
}

CStringA Cleaned(const CStringA& text)
{
    return NSSQLServer::GetValidString(text);
}

CStringA Decoded(const CStringA& bytes, const CStringA& charset)
{
    const CStringA text = NSDicomString::getString_ofCodepage(bytes, charset, "LO");
    return NSSQLServer::GetValidString(&text);
}

// A text value as the data set has it, decoded from its character set, without the cleaning: only the
// blanks around it, which carry no meaning, are dropped.
CStringA AsSent(const CStringA& bytes, const CStringA& charset, const char* vr)
{
    CStringA text = NSDicomString::getString_ofCodepage(bytes, charset, vr);
    text.Trim();
    return text;
}

CStringA Number(int64_t value)
{
    return CStringA(std::to_string(value).c_str());
}

CStringA JoinPath(const CStringA& folder, const CStringA& name)
{
    CStringA path(folder);
    while (!path.IsEmpty() && path[path.GetLength() - 1] == '/')
        path = path.Left(path.GetLength() - 1);
    return path + "/" + name;
}

// A person name (or another value of the given VR) decoded but not cleaned, beside the row of the
// given key. A database without the table keeps the cleaned value alone.
void KeepNameAsSent(sqlite3* db, const char* sql, long long key, const CStringA& bytes,
                    const CStringA& charset, const char* vr = "PN")
{
    const CStringA name = AsSent(bytes, charset, vr);
    SQLStatement keep(db, sql);
    if (!keep.IsPrepared()) return;
    keep.BindInt(1, key);
    keep.Bind(2, name);
    keep.Run();
}

int FrameCount(const CDicomFile* file)
{
    if (file->m_nFrames > 0) return file->m_nFrames;
    return file->m_nRows != 0 ? 1 : 0;
}
} // namespace

bool NSSQLServer::CreatePatientDBRecord(CDicomFile* file, const CStringA& patientFolder,
                                        long long& patientKey)
{
    if (!file || !m_bConnected) return false;
    CStringA name, patientID, idAsSent;
    GetPatientIdentity(file, name, patientID, idAsSent);
    const std::vector<Field> values = {
        {"PATIENT_ID", patientID},
        {"PATIENT_NAME", name},
        {"PATIENT_BIRTHDATE", file->GetPatientBirthDate()},
        {"PATIENT_SEX", file->GetPatientSex()},
        {"CHARACTER_SET", file->GetCodePageString()},
        {"PATIENT_PATH", patientFolder},
    };
    // The row is looked up with the ID as sent, which no index of the table holds: the lookup and the
    // insert share one transaction, so that two writers never both insert the same patient.
    SQLTransaction transaction(m_pDB);
    if (!transaction.IsActive()) return false;
    long long found = 0;
    CStringA folder;
    const int rc = LookUpPatient(name, patientID, idAsSent, found, folder);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
    // Keys start at 1: key 0 finds no row, and a new one is inserted.
    if (!Upsert(m_pDB, "PATIENT", "PATIENT_PRKEY", {{"PATIENT_PRKEY", int64_t(found)}}, nullptr, values,
                values, patientKey))
        return false;
    // The name as the data set has it, for the answers to peers; the last data set filed names it.
    KeepNameAsSent(
        m_pDB, "INSERT OR REPLACE INTO PATIENT_NAME_AS_SENT (PATIENT_PRKEY, PATIENT_NAME) VALUES (?1, ?2)",
        patientKey, file->GetPatientName(), file->GetCodePageString());
    // The ID likewise; it is part of the patient's identity, so a row without it (filed before) takes it.
    KeepNameAsSent(m_pDB,
                   "INSERT OR REPLACE INTO PATIENT_ID_AS_SENT (PATIENT_PRKEY, PATIENT_ID) VALUES (?1, ?2)",
                   patientKey, file->GetPatientID(), file->GetCodePageString(), "LO");
    return transaction.Commit();
}

bool NSSQLServer::CreateStudyDBRecord(CDicomFile* file, const CStringA& studyFolder, long long patientKey,
                                      long long& studyKey)
{
    if (!file || !m_bConnected) return false;
    const CStringA charset = file->GetCodePageString();
    // The UID as read, not cleaned: a row must name the study the peer sent, whatever its folder is called.
    const CStringA uid = file->GetStudyInstanceUID();
    const std::vector<Field> update = {
        {"STUDY_ID", Cleaned(file->GetStudyID())},
        {"STUDY_DATE", Cleaned(file->GetStudyDate())},
        {"STUDY_TIME", Cleaned(file->GetStudyTime())},
        // Stored as sent: no folder or identity is made of them.
        {"STUDY_DESCRIPTION", AsSent(file->GetStudyDescription(), charset, "LO")},
        {"ACCESSION_NUMBER", AsSent(file->GetAccessionNumber(), charset, "SH")},
        {"REFER_PHYSICIAN", Decoded(file->GetReferPhysician(), charset)},
        {"MODALITIES_IN_STUDY", Cleaned(file->GetModalitiesInStudy())},
        {"STATION_NAME", Decoded(file->GetStationName(), charset)},
        {"INSTITUTIONAL_DEPARTMENT_NAME", Decoded(file->GetInstitutionalDepartmentName(), charset)},
        {"PATIENT_AGE", Cleaned(file->GetPatientAge())},
        {"PATIENT_WEIGHT", Cleaned(file->GetPatientWeight())},
        {"CHARACTER_SET", charset},
        {"STUDY_PATH", studyFolder},
        {"INSTITUTION_NAME", Decoded(file->GetInstitutionName(), charset)},
    };
    const std::vector<Field> insert = {
        {"STUDY_STATUS", int64_t(0)},
        {"STUDY_INSTANCE_UID", uid},
        {"STUDY_ID", Cleaned(file->GetStudyID())},
        {"STUDY_DATE", Cleaned(file->GetStudyDate())},
        {"STUDY_TIME", Cleaned(file->GetStudyTime())},
        {"STUDY_DESCRIPTION", AsSent(file->GetStudyDescription(), charset, "LO")},
        {"ACCESSION_NUMBER", AsSent(file->GetAccessionNumber(), charset, "SH")},
        {"REFER_PHYSICIAN", Cleaned(file->GetReferPhysician())},
        {"MODALITIES_IN_STUDY", Cleaned(file->GetModalitiesInStudy())},
        {"SERIES_IN_STUDY", CStringA("0")},
        {"FILES_IN_STUDY", CStringA("0")},
        {"FRAMES_IN_STUDY", CStringA("0")},
        {"STATION_NAME", Cleaned(file->GetStationName())},
        {"INSTITUTIONAL_DEPARTMENT_NAME", Cleaned(file->GetInstitutionalDepartmentName())},
        {"INSTITUTION_NAME", Cleaned(file->GetInstitutionName())},
        {"PATIENT_AGE", Cleaned(file->GetPatientAge())},
        {"PATIENT_WEIGHT", Cleaned(file->GetPatientWeight())},
        {"CHARACTER_SET", charset},
        {"STUDY_PATH", studyFolder},
        {"PATIENT_PRKEY", int64_t(patientKey)},
    };
    if (!Upsert(m_pDB, "STUDY", "STUDY_PRKEY",
                {{"STUDY_INSTANCE_UID", uid}, {"PATIENT_PRKEY", int64_t(patientKey)}}, nullptr, update,
                insert, studyKey))
        return false;
    KeepNameAsSent(
        m_pDB,
        "INSERT OR REPLACE INTO REFER_PHYSICIAN_AS_SENT (STUDY_PRKEY, REFER_PHYSICIAN) VALUES (?1, ?2)",
        studyKey, file->GetReferPhysician(), charset);
    return true;
}

bool NSSQLServer::CreateSeriesDBRecord(CDicomFile* file, const CStringA& seriesFolder, long long studyKey,
                                       unsigned long fileCount, unsigned long frameCount, signed char isLink,
                                       long long& seriesKey)
{
    if (!file || !m_bConnected) return false;
    const CStringA uid = file->GetSeriesInstanceUID();
    std::vector<Field> update = {
        {"SERIES_NUMBER", Cleaned(file->GetSeriesNumber())},
        {"SERIES_DATE", Cleaned(file->GetSeriesDate())},
        {"SERIES_TIME", Cleaned(file->GetSeriesTime())},
        {"SERIES_DESCRIPTION", AsSent(file->GetSeriesDescription(), file->GetCodePageString(), "LO")},
        {"MODALITY", Cleaned(file->GetModality())},
        {"PATIENT_POSITION", Cleaned(file->GetPatientPosition())},
        {"CONTRAST_BOLUS_AGENT", Cleaned(file->GetContrastBolusAgent())},
        {"MANUFACTURER", Cleaned(file->GetManufacturer())},
        {"MODEL_NAME", Cleaned(file->GetModelName())},
        {"BODY_PART_EXAMINED", Cleaned(file->GetBodyPartExamined())},
        {"PROTOCOL_NAME", Cleaned(file->GetProtocolName())},
        {"FILES_IN_SERIES", Number(int64_t(fileCount))},
        {"FRAMES_IN_SERIES", Number(int64_t(frameCount))},
        {"FRAME_OF_REFERENCE_UID", Cleaned(file->GetFrameOfReferenceUID())},
        {"LOCALIZER_INSTANCE_UID", CStringA(" ")},
        {"USER_COMMENTS", CStringA()},
        {"SERIES_PRIORITY", int64_t(0)},
        {"SERIES_RATE", int64_t(0)},
        {"SERIES_REVIEW_DATE", CStringA()},
        {"SERIES_REVIEW_TIME", CStringA()},
        {"SERIES_INSERTION_DATE", CStringA()},
        {"CHARACTER_SET", file->GetCodePageString()},
        {"SERIES_PATH", seriesFolder},
        {"PATH_IS_LINK", int64_t(isLink != 0 ? 1 : 0)},
        {"STUDY_INSTANCE_UID", file->GetStudyInstanceUID()},
    };
    std::vector<Field> insert = update;
    insert.insert(insert.begin(), Field{"SERIES_INSTANCE_UID", uid});
    insert.push_back({"STUDY_PRKEY", int64_t(studyKey)});
    return Upsert(m_pDB, "SERIES", "SERIES_PRKEY",
                  {{"SERIES_INSTANCE_UID", uid}, {"STUDY_PRKEY", int64_t(studyKey)}}, nullptr, update, insert,
                  seriesKey);
}

bool NSSQLServer::UpsertImage(CDicomFile* file, const CStringA& seriesFolder, long long seriesKey,
                              long long& imageKey)
{
    const CStringA uid = file->GetSOPInstanceUID();
    const CStringA path = JoinPath(seriesFolder, file->GetFileName());
    CStringA imageType = Cleaned(file->GetImageType());
    if (imageType.GetLength() > 126) imageType = imageType.Left(126);
    const int samples = file->m_nSamplesPerPixel ? file->m_nSamplesPerPixel : 1;
    std::vector<Field> update = {
        {"SOP_CLASS_UID", Cleaned(file->GetSOPClassUID())},
        {"IMAGE_TYPE", imageType},
        {"IMAGE_NUMBER", Number(file->m_nInstanceNumber)},
        {"IMAGE_DATE", Cleaned(file->GetImageDate())},
        {"IMAGE_TIME", Cleaned(file->GetImageTime())},
        {"ACQUISITION_DATE", Cleaned(file->GetAcquisitionDate())},
        {"ACQUISITION_TIME", Cleaned(file->GetAcquisitionTime())},
        {"ACQUISITION_NUMBER", Cleaned(file->GetAcquisitionNumber())},
        {"NUMBER_OF_FRAMES", Number(FrameCount(file))},
        {"SAMPLES_PER_PIXEL", Number(samples)},
        {"PHOTOMETRIC_INTERPRETATION", Cleaned(file->GetPhotometricInterpretation())},
        {"BITS_ALLOCATED", int64_t(file->m_nBitsAllocated)},
        {"ROWS", int64_t(file->m_nRows)},
        {"COLUMNS", int64_t(file->m_nColumns)},
        {"IMAGE_PATH_NAME", path},
        {"PATIENT_ID", Cleaned(file->GetPatientID())},
    };
    std::vector<Field> insert = update;
    insert.insert(insert.begin(), Field{"SOP_INSTANCE_UID", uid});
    insert.push_back({"SERIES_PRKEY", int64_t(seriesKey)});
    // Images without a SOP Instance UID cannot be told apart by it: each keeps its own row by its file.
    if (uid.IsEmpty())
        return Upsert(
            m_pDB, "IMAGE", "IMAGE_PRKEY",
            {{"SOP_INSTANCE_UID", uid}, {"SERIES_PRKEY", int64_t(seriesKey)}, {"IMAGE_PATH_NAME", path}},
            nullptr, update, insert, imageKey);
    // IMAGE_IDENTITY is the row's identity: a new image, the common case, is made by one statement;
    // an image received again, or any in a database without that index, is looked up and updated.
    thread_local std::string sql;
    const int inOne = UpsertInOne(m_pDB, "IMAGE",
                                  "(SOP_INSTANCE_UID, SERIES_PRKEY) WHERE SOP_INSTANCE_UID <> ''", insert,
                                  imageKey, sql);
    if (inOne != 1) return inOne == 0;
    return Upsert(m_pDB, "IMAGE", "IMAGE_PRKEY",
                  {{"SOP_INSTANCE_UID", uid}, {"SERIES_PRKEY", int64_t(seriesKey)}},
                  " AND SOP_INSTANCE_UID <> ''", update, insert, imageKey);
}

bool NSSQLServer::CreateImageDBRecord(CDicomFile* file, const CStringA& seriesFolder, long long seriesKey,
                                      long long& imageKey)
{
    if (!file || !m_bConnected) return false;
    return UpsertImage(file, seriesFolder, seriesKey, imageKey);
}

bool NSSQLServer::UpdateImagesInSeries(long long seriesKey)
{
    if (seriesKey == 0 || !m_bConnected) return false;
    SQLTransaction transaction(m_pDB);
    if (!transaction.IsActive()) return false;
    int64_t files = 0, frames = 0;
    {
        SQLStatement images(m_pDB, "SELECT NUMBER_OF_FRAMES FROM IMAGE WHERE SERIES_PRKEY = ?1");
        if (!images.IsPrepared()) return false;
        images.BindInt(1, seriesKey);
        int rc;
        while ((rc = images.Step()) == SQLITE_ROW)
        {
            ++files;
            frames += images.Integer(0);
        }
        if (rc != SQLITE_DONE) return false;
    }
    SQLStatement update(
        m_pDB, "UPDATE SERIES SET FILES_IN_SERIES = ?1, FRAMES_IN_SERIES = ?2 WHERE SERIES_PRKEY = ?3");
    update.Bind(1, Number(files));
    update.Bind(2, Number(frames));
    update.BindInt(3, seriesKey);
    if (!update.IsPrepared() || !update.Run() || sqlite3_changes(m_pDB) == 0) return false;
    return transaction.Commit();
}

void NSSQLServer::FindSeriesCountAndModalities(long long studyKey, int& seriesCount, int& fileCount,
                                               int& frameCount, CStringA& modalities)
{
    seriesCount = fileCount = frameCount = 0;
    modalities.Empty();
    if (!m_bConnected) return;
    SQLStatement series(m_pDB, "SELECT FILES_IN_SERIES, FRAMES_IN_SERIES, MODALITY FROM SERIES "
                               "WHERE STUDY_PRKEY = ?1 ORDER BY SERIES_PRKEY");
    if (!series.IsPrepared()) return;
    series.BindInt(1, studyKey);
    std::vector<CStringA> seen;
    while (series.Step() == SQLITE_ROW)
    {
        ++seriesCount;
        fileCount += int(series.Integer(0));
        frameCount += int(series.Integer(1));
        const CStringA modality = series.Text(2);
        bool known = false;
        for (const CStringA& m : seen)
            known = known || m == modality;
        if (!known) seen.push_back(modality);
    }
    for (size_t i = 0; i < seen.size(); ++i)
    {
        if (i) modalities += "/";
        modalities += seen[i];
    }
}

bool NSSQLServer::UpdateSeriesInStudy(long long studyKey)
{
    if (!m_bConnected) return false;
    SQLTransaction transaction(m_pDB);
    if (!transaction.IsActive()) return false;
    int series = 0, files = 0, frames = 0;
    CStringA modalities;
    FindSeriesCountAndModalities(studyKey, series, files, frames, modalities);
    SQLStatement update(m_pDB, "UPDATE STUDY SET MODALITIES_IN_STUDY = ?1, SERIES_IN_STUDY = ?2, "
                               "FILES_IN_STUDY = ?3, FRAMES_IN_STUDY = ?4 WHERE STUDY_PRKEY = ?5");
    update.Bind(1, modalities);
    update.Bind(2, Number(series));
    update.Bind(3, Number(files));
    update.Bind(4, Number(frames));
    update.BindInt(5, studyKey);
    if (!update.IsPrepared() || !update.Run() || sqlite3_changes(m_pDB) == 0) return false;
    return transaction.Commit();
}
