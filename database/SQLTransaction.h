// A write transaction held for a scope: taken at once (so lookups and the writes that follow them see
// one state of the database), rolled back unless committed. Inside a transaction already open on the
// connection it joins that one: its commit is the outer one's, and a failure is reported to the
// owner of the outer transaction, which rolls back.
#pragma once

struct sqlite3;

class SQLTransaction
{
  public:
    explicit SQLTransaction(sqlite3* db);
    ~SQLTransaction();
    SQLTransaction(const SQLTransaction&) = delete;
    SQLTransaction& operator=(const SQLTransaction&) = delete;

    bool IsActive() const { return m_bActive; }
    // True when the changes are in the database.
    bool Commit();
    void Rollback();

  private:
    sqlite3* m_pDB;
    bool m_bActive = false;
    bool m_bJoined = false;
};
