// One prepared SQLite statement with bound values, run the way every statement of the database is
// run: a busy database is waited for in steps of 1 ms, without limit.
#pragma once

#include "CStringA.h"

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

class SQLStatement
{
  public:
    // One more wait of 1 ms for a database another connection holds busy; false once a caller
    // has waited kBusyTries times (about 10 s), so that no call waits for ever.
    static constexpr int kBusyTries = 10000;
    static bool WaitBusy(int& tries);

    // Prepares the statement; IsPrepared() tells whether that worked.
    SQLStatement(sqlite3* db, const char* sql);
    ~SQLStatement();
    SQLStatement(const SQLStatement&) = delete;
    SQLStatement& operator=(const SQLStatement&) = delete;

    bool IsPrepared() const { return m_pStmt != nullptr; }

    // Parameters count from 1.
    void Bind(int index, const CStringA& text);
    void Bind(int index, const char* text);
    void BindInt(int index, int64_t value);

    // SQLITE_ROW, SQLITE_DONE or an error code; busy answers are waited out.
    int Step();
    // Runs a statement that returns no rows; true when it completed.
    bool Run();
    void Reset();

    // Columns are read as text; a NULL column gives empty text.
    CStringA Text(int column) const;
    bool IsNull(int column) const;
    // The column's text as a decimal integer: leading blanks, a sign, the leading digits; 0 for none.
    int64_t Integer(int column) const;

    // Executes statement text without parameters (schema, transactions).
    static bool Execute(sqlite3* db, const char* sql);
    static int64_t ParseInteger(const char* text);

    // A connection that runs the same statements over and over (the filing of an association's
    // objects) keeps them prepared: a statement made on it comes from its cache when one of the same
    // text is there, and goes back to it, reset and unbound, when it ends. ReleasePrepared finalises
    // the cache; it must run before the connection closes.
    static void KeepPrepared(sqlite3* db);
    static void ReleasePrepared(sqlite3* db);

  private:
    sqlite3_stmt* m_pStmt = nullptr;
    // Set when the statement goes back to its connection's cache.
    sqlite3* m_pCacheDB = nullptr;
};
