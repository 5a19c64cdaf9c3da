#include "DatabaseSchema.h"

#include "SQLStatement.h"

#include <sqlite3.h>

#include <string>

namespace
{
// Number-text columns are written as text but declared INTEGER, so that the stored value is a number
// and orders as one (a series' files are listed by IMAGE_NUMBER). The unique indexes are the identity
// of each level: the record writers look a row up by exactly these columns before they insert one.
// A patient is the exception: its cleaned name and ID may be those of another patient whose ID
// differs only in characters the cleaning blanks, so the ID as sent (PATIENT_ID_AS_SENT) completes
// its identity and PATIENT_IDENTITY only finds the candidates.
const char* const kMainSchema = R"SQL(
CREATE TABLE IF NOT EXISTS PATIENT (
  PATIENT_PRKEY INTEGER PRIMARY KEY,
  PATIENT_ID TEXT,
  PATIENT_NAME TEXT,
  PATIENT_BIRTHDATE TEXT,
  PATIENT_SEX TEXT,
  CHARACTER_SET TEXT,
  PATIENT_PATH TEXT);
CREATE INDEX IF NOT EXISTS PATIENT_IDENTITY ON PATIENT (PATIENT_NAME, PATIENT_ID);
CREATE INDEX IF NOT EXISTS PATIENT_BY_ID ON PATIENT (PATIENT_ID);

CREATE TABLE IF NOT EXISTS STUDY (
  STUDY_PRKEY INTEGER PRIMARY KEY,
  STUDY_STATUS INTEGER,
  STUDY_INSTANCE_UID TEXT,
  STUDY_ID TEXT,
  STUDY_DATE TEXT,
  STUDY_TIME TEXT,
  STUDY_DESCRIPTION TEXT,
  ACCESSION_NUMBER TEXT,
  REFER_PHYSICIAN TEXT,
  MODALITIES_IN_STUDY TEXT,
  SERIES_IN_STUDY INTEGER,
  FILES_IN_STUDY INTEGER,
  FRAMES_IN_STUDY INTEGER,
  STATION_NAME TEXT,
  INSTITUTIONAL_DEPARTMENT_NAME TEXT,
  INSTITUTION_NAME TEXT,
  PATIENT_AGE TEXT,
  PATIENT_WEIGHT TEXT,
  CHARACTER_SET TEXT,
  STUDY_PATH TEXT,
  PATIENT_PRKEY INTEGER);
CREATE UNIQUE INDEX IF NOT EXISTS STUDY_IDENTITY ON STUDY (STUDY_INSTANCE_UID, PATIENT_PRKEY);
CREATE INDEX IF NOT EXISTS STUDY_BY_PATIENT ON STUDY (PATIENT_PRKEY);
CREATE INDEX IF NOT EXISTS STUDY_BY_DATE ON STUDY (STUDY_DATE);
CREATE INDEX IF NOT EXISTS STUDY_BY_ACCESSION ON STUDY (ACCESSION_NUMBER);

CREATE TABLE IF NOT EXISTS SERIES (
  SERIES_PRKEY INTEGER PRIMARY KEY,
  SERIES_INSTANCE_UID TEXT,
  SERIES_NUMBER TEXT,
  SERIES_DATE TEXT,
  SERIES_TIME TEXT,
  SERIES_DESCRIPTION TEXT,
  MODALITY TEXT,
  PATIENT_POSITION TEXT,
  CONTRAST_BOLUS_AGENT TEXT,
  MANUFACTURER TEXT,
  MODEL_NAME TEXT,
  BODY_PART_EXAMINED TEXT,
  PROTOCOL_NAME TEXT,
  FILES_IN_SERIES INTEGER,
  FRAMES_IN_SERIES INTEGER,
  FRAME_OF_REFERENCE_UID TEXT,
  LOCALIZER_INSTANCE_UID TEXT,
  USER_COMMENTS TEXT,
  SERIES_PRIORITY INTEGER,
  SERIES_RATE INTEGER,
  SERIES_REVIEW_DATE TEXT,
  SERIES_REVIEW_TIME TEXT,
  SERIES_INSERTION_DATE TEXT,
  CHARACTER_SET TEXT,
  SERIES_PATH TEXT,
  PATH_IS_LINK INTEGER,
  STUDY_INSTANCE_UID TEXT,
  STUDY_PRKEY INTEGER);
CREATE UNIQUE INDEX IF NOT EXISTS SERIES_IDENTITY ON SERIES (SERIES_INSTANCE_UID, STUDY_PRKEY);
CREATE INDEX IF NOT EXISTS SERIES_BY_STUDY ON SERIES (STUDY_PRKEY);

CREATE TABLE IF NOT EXISTS IMAGE (
  IMAGE_PRKEY INTEGER PRIMARY KEY,
  SOP_INSTANCE_UID TEXT,
  SOP_CLASS_UID TEXT,
  IMAGE_TYPE TEXT,
  IMAGE_NUMBER INTEGER,
  IMAGE_DATE TEXT,
  IMAGE_TIME TEXT,
  ACQUISITION_DATE TEXT,
  ACQUISITION_TIME TEXT,
  ACQUISITION_NUMBER TEXT,
  NUMBER_OF_FRAMES INTEGER,
  SAMPLES_PER_PIXEL INTEGER,
  PHOTOMETRIC_INTERPRETATION TEXT,
  BITS_ALLOCATED INTEGER,
  ROWS INTEGER,
  COLUMNS INTEGER,
  IMAGE_PATH_NAME TEXT,
  PATIENT_ID TEXT,
  SERIES_PRKEY INTEGER);
CREATE UNIQUE INDEX IF NOT EXISTS IMAGE_IDENTITY ON IMAGE (SOP_INSTANCE_UID, SERIES_PRKEY)
  WHERE SOP_INSTANCE_UID <> '';
CREATE INDEX IF NOT EXISTS IMAGE_BY_SERIES ON IMAGE (SERIES_PRKEY);
)SQL";

// Indexes older databases have that no search uses: every IMAGE search goes by series, so an index
// of file paths only cost each stored object one more index write. Older code never needs them.
const char* const kUnusedIndexes[] = {"IMAGE_BY_PATH"};

// PATIENT_NAME, PATIENT_ID and REFER_PHYSICIAN are kept cleaned for folder names, the patient's
// identity and the database window; peers are answered with the values as the data sets had them
// (name components and their separators, an ID's "/", ":" and "^"), kept beside them by row key.
// Databases made before these tables get them when they are opened.
const char* const kNamesSchema = R"SQL(
CREATE TABLE IF NOT EXISTS PATIENT_NAME_AS_SENT (
  PATIENT_PRKEY INTEGER PRIMARY KEY,
  PATIENT_NAME TEXT);
CREATE TABLE IF NOT EXISTS PATIENT_ID_AS_SENT (
  PATIENT_PRKEY INTEGER PRIMARY KEY,
  PATIENT_ID TEXT);
CREATE TABLE IF NOT EXISTS REFER_PHYSICIAN_AS_SENT (
  STUDY_PRKEY INTEGER PRIMARY KEY,
  REFER_PHYSICIAN TEXT);
)SQL";

// The series whose folders filings are writing into, one row per connection (OWNER) and series, with
// the pid and start time of the process behind it; a row with an empty OWNER and series 0 says that a
// start looked through every series folder since this table exists, so that later starts need look
// only at the series noted here. Made when first needed; older code never reads it.
// TREE_SWEPT names the image folders a start swept whole of the temporary files interrupted writers
// left, since writers keep them in the image folder's temporaries folder: later starts sweep only that
// folder and the noted series.
const char* const kFilingSchema = R"SQL(
CREATE TABLE IF NOT EXISTS SERIES_IN_FILING (
  SERIES_PRKEY INTEGER,
  OWNER TEXT,
  PID INTEGER,
  PID_START INTEGER,
  PRIMARY KEY (SERIES_PRKEY, OWNER));
CREATE TABLE IF NOT EXISTS TREE_SWEPT (
  IMAGE_FOLDER TEXT PRIMARY KEY);
)SQL";

const char* const kServiceSchema = R"SQL(
CREATE TABLE IF NOT EXISTS SERVICE (
  SERVICE_PRKEY INTEGER PRIMARY KEY,
  SERVICE_ID TEXT,
  SERVICE TEXT,
  SERVICE_ROLE TEXT,
  AE_TITLE TEXT,
  PEER_AE_TITLE TEXT,
  SERVICE_RESULT TEXT,
  SERVICE_DATE TEXT,
  SERVICE_TIME TEXT,
  SERVICE_DURATION INTEGER,
  SERVICE_TEXT_SIZE INTEGER,
  SERVICE_MESSAGE TEXT);
CREATE INDEX IF NOT EXISTS SERVICE_BY_ROLE ON SERVICE (SERVICE_ROLE);
)SQL";
} // namespace

const char* DatabaseSchema::MainSchema()
{
    return kMainSchema;
}

const char* DatabaseSchema::NamesSchema()
{
    return kNamesSchema;
}

bool DatabaseSchema::AddNamesTable(sqlite3* db)
{
    auto has = [db](const char* table)
    {
        SQLStatement find(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        find.Bind(1, table);
        return find.IsPrepared() && find.Step() == SQLITE_ROW;
    };
    // A file without the study tables is not a study database; one that has the table is done.
    if (!has("PATIENT") ||
        (has("PATIENT_NAME_AS_SENT") && has("REFER_PHYSICIAN_AS_SENT") && has("PATIENT_ID_AS_SENT")))
        return true;
    // Another connection may be writing; it is waited for a while, not for ever.
    for (int attempt = 0; attempt < 5000; ++attempt)
    {
        const int rc = sqlite3_exec(db, kNamesSchema, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) return false;
        sqlite3_sleep(1);
    }
    return false;
}

bool DatabaseSchema::AllowPatientsOfOneCleanedIdentity(sqlite3* db)
{
    SQLStatement find(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'PATIENT_IDENTITY'");
    if (!find.IsPrepared() || find.Step() != SQLITE_ROW) return true;
    const CStringA sql = find.Text(0);
    find.Reset();
    if (sql.Left(13).CompareNoCase("CREATE UNIQUE") != 0) return true;
    // The index keeps its name, so that older code, which makes it when missing, finds it there.
    const char* const replace = "BEGIN IMMEDIATE; DROP INDEX PATIENT_IDENTITY; "
                                "CREATE INDEX PATIENT_IDENTITY ON PATIENT (PATIENT_NAME, PATIENT_ID); COMMIT";
    for (int attempt = 0; attempt < 5000; ++attempt)
    {
        const int rc = sqlite3_exec(db, replace, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) return false;
        sqlite3_sleep(1);
    }
    return false;
}

bool DatabaseSchema::DropUnusedIndexes(sqlite3* db)
{
    bool ok = true;
    for (const char* index : kUnusedIndexes)
    {
        SQLStatement find(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
        find.Bind(1, index);
        if (!find.IsPrepared() || find.Step() != SQLITE_ROW) continue;
        find.Reset();
        // The name is one of ours, not a value. A busy database keeps the index until a later open.
        const std::string drop = std::string("DROP INDEX IF EXISTS ") + index;
        ok = sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    return ok;
}

const char* DatabaseSchema::FilingSchema()
{
    return kFilingSchema;
}

const char* DatabaseSchema::ServiceSchema()
{
    return kServiceSchema;
}

bool DatabaseSchema::CreateMainDatabase(const CStringA& path)
{
    return Create(path, (std::string(kMainSchema) + kNamesSchema).c_str(), true);
}

bool DatabaseSchema::CreateServiceLog(const CStringA& path)
{
    return Create(path, kServiceSchema, false);
}

bool DatabaseSchema::Create(const CStringA& path, const char* schema, bool writeAheadLog)
{
    if (path.IsEmpty()) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return false;
    }
    // Readers (queries, the database window) then never wait for a filing thread's write.
    if (writeAheadLog) SQLStatement::Execute(db, "PRAGMA journal_mode=WAL");
    bool ok = SQLStatement::Execute(db, "BEGIN IMMEDIATE");
    // The schema text holds several statements; sqlite3_exec runs them in order. No value is in it.
    char* error = nullptr;
    ok = ok && sqlite3_exec(db, schema, nullptr, nullptr, &error) == SQLITE_OK;
    sqlite3_free(error);
    ok = ok && SQLStatement::Execute(db, "COMMIT");
    if (!ok && !sqlite3_get_autocommit(db)) SQLStatement::Execute(db, "ROLLBACK");
    int tries = 0;
    while (sqlite3_close(db) == SQLITE_BUSY)
        if (!SQLStatement::WaitBusy(tries))
        {
            sqlite3_close_v2(db);
            break;
        }
    return ok;
}
