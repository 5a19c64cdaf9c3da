/*
 * Runs SQLite statements for their whole life: prepare or take from a cache, bind, step, read
 * columns, then finalise or give back. A statement that failed to prepare stays null, and the
 * calls on it do nothing or return a neutral value, so callers check IsPrepared. Preparing and
 * stepping share one wait for a busy database. The cache works only for a connection passed to
 * KeepPrepared before the statement is made.
 */
#include "SQLStatement.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
bool IsBusy(int rc)
{
    // The low byte is the primary result code, so extended codes count too: SQLITE_BUSY_SNAPSHOT
    // is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// The prepared statements of the connections that keep theirs, by statement text. Each connection
// belongs to one thread; the lock guards the table of connections.
std::mutex g_cacheMutex;
// A multimap, because two live statements of the same text each own a prepared statement and both
// come back here.
std::unordered_map<sqlite3*, std::unordered_multimap<std::string, sqlite3_stmt*>> g_cache;
} // namespace

bool SQLStatement::WaitBusy(int& tries)
{
    if (tries >= kBusyTries) return false;
    ++tries;
    sqlite3_sleep(1);
    return true;
}

void SQLStatement::KeepPrepared(sqlite3* db)
{
    if (!db) return;
    std::lock_guard lock(g_cacheMutex);
    g_cache.try_emplace(db);
}

void SQLStatement::ReleasePrepared(sqlite3* db)
{
    // Swapped out under the lock and finalised after it, so other threads don't wait for the
    // finalising.
    std::unordered_multimap<std::string, sqlite3_stmt*> statements;
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(db);
        if (it == g_cache.end()) return;
        statements.swap(it->second);
        g_cache.erase(it);
    }
    for (auto& [sql, stmt] : statements)
        sqlite3_finalize(stmt);
}

SQLStatement::SQLStatement(sqlite3* db, const char* sql)
{
    if (!db || !sql) return;
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(db);
        if (it != g_cache.end())
        {
            m_pCacheDB = db;
            auto cached = it->second.find(sql);
            if (cached != it->second.end())
            {
                m_pStmt = cached->second;
                // Taken out of the cache while in use, so a second statement of the same text,
                // nested in the first, prepares its own instead of disturbing the first one's
                // rows.
                it->second.erase(cached);
                return;
            }
        }
    }
    for (int tries = 0;;)
    {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
        {
            m_pStmt = stmt;
            return;
        }
        sqlite3_finalize(stmt);
        if (!IsBusy(rc) || !WaitBusy(tries)) return;
    }
}

SQLStatement::~SQLStatement()
{
    if (m_pStmt && m_pCacheDB)
    {
        // An unfinished SELECT would keep its read lock open while it sat in the cache; the reset
        // ends it.
        sqlite3_reset(m_pStmt);
        sqlite3_clear_bindings(m_pStmt);
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(m_pCacheDB);
        // When ReleasePrepared ran during this statement's life the entry is gone, and the
        // statement is finalised below instead.
        if (it != g_cache.end())
        {
            it->second.emplace(sqlite3_sql(m_pStmt), m_pStmt);
            return;
        }
    }
    // Finalising always frees the statement; a repeated call would free it twice.
    sqlite3_finalize(m_pStmt);
}

void SQLStatement::Bind(int index, const CStringA& text)
{
    Bind(index, text.GetString());
}

void SQLStatement::Bind(int index, const char* text)
{
    if (!m_pStmt) return;
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go before
    // Step. A null pointer binds empty text, not NULL.
    sqlite3_bind_text(m_pStmt, index, text ? text : "", -1, SQLITE_TRANSIENT);
}

void SQLStatement::BindInt(int index, int64_t value)
{
    if (m_pStmt) sqlite3_bind_int64(m_pStmt, index, value);
}

int SQLStatement::Step()
{
    if (!m_pStmt) return SQLITE_MISUSE;
    for (int tries = 0;;)
    {
        const int rc = sqlite3_step(m_pStmt);
        if (!IsBusy(rc)) return rc;
        // A busy step outside a transaction may simply be tried again after a reset.
        sqlite3_reset(m_pStmt);
        if (!WaitBusy(tries)) return rc;
    }
}

bool SQLStatement::Run()
{
    const int rc = Step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

void SQLStatement::Reset()
{
    if (!m_pStmt) return;
    sqlite3_reset(m_pStmt);
    // sqlite3_reset keeps the bound values; without this a parameter left unbound in the next run
    // would reuse the old one.
    sqlite3_clear_bindings(m_pStmt);
}

CStringA SQLStatement::Text(int column) const
{
    if (!m_pStmt) return CStringA();
    const unsigned char* text = sqlite3_column_text(m_pStmt, column);
    return text ? CStringA(reinterpret_cast<const char*>(text)) : CStringA();
}

bool SQLStatement::IsNull(int column) const
{
    return !m_pStmt || sqlite3_column_type(m_pStmt, column) == SQLITE_NULL;
}

int64_t SQLStatement::Integer(int column) const
{
    if (!m_pStmt) return 0;
    const unsigned char* text = sqlite3_column_text(m_pStmt, column);
    return text ? ParseInteger(reinterpret_cast<const char*>(text)) : 0;
}

int64_t SQLStatement::ParseInteger(const char* text)
{
    if (!text) return 0;
    // The cast matters: isspace is undefined for a negative char, which a UTF-8 byte can be.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint64_t value = 0;
    while (*text >= '0' && *text <= '9')
    {
        // Wraps like the C library's reading of an oversized number would clamp: either is garbage in.
        if (value < (UINT64_MAX - 9) / 10) value = value * 10 + uint64_t(*text - '0');
        ++text;
    }
    if (value > uint64_t(INT64_MAX)) value = uint64_t(INT64_MAX);
    return negative ? -int64_t(value) : int64_t(value);
}

bool SQLStatement::Execute(sqlite3* db, const char* sql)
{
    SQLStatement statement(db, sql);
    return statement.IsPrepared() && statement.Run();
}
