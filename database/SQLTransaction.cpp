/*
 * Wraps SQLite's transaction statements in a scope, with the connection's autocommit flag telling
 * whether one is already open. Only the object that began the transaction sends COMMIT or
 * ROLLBACK.
 */
#include "SQLTransaction.h"

#include "SQLStatement.h"

#include <sqlite3.h>

SQLTransaction::SQLTransaction(sqlite3* db) : m_pDB(db)
{
    if (!db) return;
    m_bJoined = !sqlite3_get_autocommit(db);
    m_bActive = m_bJoined || SQLStatement::Execute(db, "BEGIN IMMEDIATE");
}

SQLTransaction::~SQLTransaction()
{
    Rollback();
}

bool SQLTransaction::Commit()
{
    if (!m_bActive) return false;
    if (m_bJoined)
    {
        m_bActive = false;
        return true;
    }
    if (SQLStatement::Execute(m_pDB, "COMMIT"))
    {
        m_bActive = false;
        return true;
    }
    Rollback();
    return false;
}

void SQLTransaction::Rollback()
{
    if (!m_bActive) return;
    // Cleared first, so the destructor does nothing after an explicit Rollback.
    m_bActive = false;
    if (m_bJoined) return;
    // A failed commit may already have ended the transaction; then there is nothing to roll back.
    if (!sqlite3_get_autocommit(m_pDB)) SQLStatement::Execute(m_pDB, "ROLLBACK");
}
