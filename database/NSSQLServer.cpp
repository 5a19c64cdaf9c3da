#include "NSSQLServer.h"

#include "DatabaseSchema.h"
#include "DatabaseSearch.h"
#include "TimeRange.h"

#include "DatabaseNetLink.h"
#include "SQLStatement.h"

#include <sqlite3.h>
#include <unistd.h>

namespace
{
// A stored time of day as the matching of a query's time keys compares it.
void TimeOfDay(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const unsigned char* text = sqlite3_value_text(arguments[0]);
    const CStringA normalised =
        text ? TimeRange::Normalised(CStringA(reinterpret_cast<const char*>(text))) : CStringA();
    sqlite3_result_text(context, normalised.GetString(), normalised.GetLength(), SQLITE_TRANSIENT);
}
} // namespace

NSSQLServer::~NSSQLServer()
{
    Close();
}

bool NSSQLServer::Open(const CStringA& path, const CStringA& /*imageFolder*/)
{
    if (m_bConnected) Close();
    m_bConnected = false;
    if (path.IsEmpty()) return false;
    // Only an existing file: a new empty one would have no tables and every statement would fail on it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    for (int tries = 0;;)
    {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(path, &db, flags, nullptr);
        if (rc == SQLITE_OK)
        {
            m_pDB = db;
            m_bConnected = true;
            // A connection lives for one filing or one query. Closing it must not checkpoint the
            // write-ahead log each time; SQLite does so once the log has grown. Commits reach the log
            // in order; what a power cut may lose is the last commits, never the database's consistency.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            SQLStatement::Execute(db, "PRAGMA synchronous=NORMAL");
            sqlite3_create_function_v2(db, DatabaseSearch::kTimeOfDayFunction, 1,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &TimeOfDay, nullptr,
                                       nullptr, nullptr);
            DatabaseSchema::AddNamesTable(db);
            DatabaseSchema::AllowPatientsOfOneCleanedIdentity(db);
            DatabaseSchema::DropUnusedIndexes(db);
            break;
        }
        // A handle from a failed open is only good for closing.
        sqlite3_close(db);
        if ((rc & 0xFF) != SQLITE_BUSY || !SQLStatement::WaitBusy(tries)) break;
    }
    return m_bConnected;
}

bool NSSQLServer::Open(const CStringA& imageFolder)
{
    return Open(DNL_GetDBFile(), imageFolder);
}

void NSSQLServer::CheckpointLog()
{
    if (m_bConnected && m_pDB)
        sqlite3_wal_checkpoint_v2(m_pDB, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void NSSQLServer::Close()
{
    if (m_spare.fd >= 0) ::close(m_spare.fd);
    if (m_spare.folderFd >= 0) ::close(m_spare.folderFd);
    m_spare = SpareFile();
    if (m_bConnected && m_pDB)
    {
        // Every file this connection linked into place has its row or was removed again: nothing of
        // its series is left for the next start to look for.
        if (m_bNotedSeries)
        {
            SQLStatement done(m_pDB, "DELETE FROM SERIES_IN_FILING WHERE OWNER = ?1");
            done.Bind(1, m_strFilingOwner);
            if (done.IsPrepared()) done.Run();
        }
        m_bNotedSeries = false;
        SQLStatement::ReleasePrepared(m_pDB);
        // A close is busy only while a statement is unfinished: after the bounded wait the handle
        // is left to close itself once that statement is finalised.
        int tries = 0;
        while (sqlite3_close(m_pDB) == SQLITE_BUSY)
            if (!SQLStatement::WaitBusy(tries))
            {
                sqlite3_close_v2(m_pDB);
                break;
            }
    }
    m_pDB = nullptr;
    m_bConnected = false;
}
