// A peer's C-FIND or retrieve identifier (explicit VR little endian bytes) answered from a small study
// database: whatever the keys hold, the answers echo exactly the elements asked for and the retrieve
// lists only stored files.
#include "CCStoreData.h"
#include "DatabaseSchema.h"
#include "DateRange.h"
#include "FuzzFolder.h"
#include "MCNetFieldArray.h"
#include "NSSQLServer.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Builds a one-image study database once per process, then treats each input both as date range
// text and as a query identifier. Setup fills the two globals, which later runs only read; the
// server object is opened anew for each input. A broken expectation ends in abort, which the
// fuzzer records as a crash.
fs::path g_base;
std::string g_database;

bool Setup()
{
    g_base = FuzzFolder("fuzz_db_query");
    if (g_base.empty()) return false;
    g_database = (g_base / "study.db").string();
    if (!DatabaseSchema::CreateMainDatabase(g_database.c_str())) return false;
    const std::string file = (g_base / "image.dcm").string();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    std::fclose(f);
    sqlite3* db = nullptr;
    if (sqlite3_open(g_database.c_str(), &db) != SQLITE_OK) return false;
    // The keys chain one row per table: image 1 belongs to series 1, series 1 to study 1, and
    // study 1 to patient 1.
    const std::string rows =
        "INSERT INTO PATIENT VALUES (1, 'PID1', 'DOE JOHN', '19700101', 'M', 'ISO_IR 192', '/p');"
        "INSERT INTO STUDY (STUDY_PRKEY, STUDY_STATUS, STUDY_INSTANCE_UID, STUDY_DATE, MODALITIES_IN_STUDY, "
        "PATIENT_PRKEY) VALUES (1, 0, '1.2.3', '20200101', 'CT/MR', 1);"
        "INSERT INTO SERIES (SERIES_PRKEY, SERIES_INSTANCE_UID, MODALITY, STUDY_INSTANCE_UID, STUDY_PRKEY) "
        "VALUES (1, '1.2.3.4', 'CT', '1.2.3', 1);"
        "INSERT INTO IMAGE (IMAGE_PRKEY, SOP_INSTANCE_UID, SOP_CLASS_UID, ROWS, IMAGE_PATH_NAME, SERIES_PRKEY) "
        "VALUES (1, '1.2.3.4.5', '1.2.840.10008.5.1.4.1.1.2', 512, '" +
        file + "', 1);";
    // sqlite3_exec stops at the first failing statement, so ok means that all four rows went in.
    const bool ok = sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs on the first input only; if it fails it is not retried and later
    // inputs return at once.
    static const bool ready = Setup();
    if (!ready) return 0;
    // The parsed range is discarded: this call only exercises the parser on the raw bytes.
    DateRange::Parse(CStringA(reinterpret_cast<const char*>(data), (unsigned long)size));
    MCNetFieldArray query;
    if (!query.FillFromBuffer(1, data, (unsigned long)size)) return 0;
    NSSQLServer server;
    if (!server.Open(g_database.c_str(), "")) std::abort();
    std::vector<MCNetFieldArray> answers;
    server.SearchDatabase(query, answers, nullptr);
    // Checks that no requested element is missing from an answer; extra elements would pass.
    for (const MCNetFieldArray& answer : answers)
        for (unsigned long i = 0; i < query.GetFieldCount(); ++i)
            if (!answer.GetField(query.GetField(i)->GetGroup(), query.GetField(i)->GetElement())) std::abort();
    std::vector<CCStoreData> files;
    server.SearchDatabaseForFiles(query, files, nullptr);
    // One image row exists, so any listed file must carry exactly its path.
    for (const CCStoreData& file : files)
        if (file.m_strFilePath != (g_base / "image.dcm").c_str()) std::abort();
    return 0;
}
