// The service report: reading and deleting rows of the service log database "Service.log".
#include "DicomNetSettings.h"
#include "DicomNetUtilities.h"
#include "SQLStatement.h"
#include "ServiceReportCondition.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <variant>

namespace
{
// The service log of the current log folder, opened only when it exists; a busy database is
// waited for in steps of 1 ms.
class ServiceLog
{
  public:
    // The handle stays null when the file is absent or cannot be opened, so users must check Get()
    // first.
    ServiceLog()
    {
        const CStringA path = DNL_GetLogFolder() + "Service.log";
        struct stat st;
        if (stat(path, &st) != 0) return;
        for (int tries = 0;;)
        {
            sqlite3* db = nullptr;
            // Without SQLITE_OPEN_CREATE a file that vanished since the stat() is not made anew.
            // NOMUTEX means one connection must not be used by two threads at once.
            const int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc == SQLITE_OK)
            {
                m_pDB = db;
                return;
            }
            // SQLite usually hands out a handle even when opening fails, and it has to be closed
            // before the next try.
            sqlite3_close(db);
            // The low byte is the primary code, so extended codes such as 261 (5 + 256) count as
            // busy too.
            if ((rc & 0xFF) != SQLITE_BUSY || !SQLStatement::WaitBusy(tries)) return;
        }
    }
    ~ServiceLog()
    {
        if (!m_pDB) return;
        sqlite3_close_v2(m_pDB);
    }
    // A copy would close the same connection a second time.
    ServiceLog(const ServiceLog&) = delete;
    ServiceLog& operator=(const ServiceLog&) = delete;
    sqlite3* Get() const { return m_pDB; }

  private:
    sqlite3* m_pDB = nullptr;
};
} // namespace

// Empty role and condition select every row. The list also stays empty when the condition is
// refused or the log cannot be opened.
void DNL_GetServiceReport(CStringA role, CStringA condition, std::vector<CDBService>& records)
{
    records.clear();
    ServiceReportCondition where;
    condition.Trim();
    if (!condition.IsEmpty() && !where.Parse(condition)) return;

    ServiceLog log;
    if (!log.Get()) return;
    CStringA sql = "SELECT SERVICE_PRKEY, SERVICE_ID, SERVICE, SERVICE_ROLE, AE_TITLE, PEER_AE_TITLE, "
                   "SERVICE_RESULT, SERVICE_DATE, SERVICE_TIME, SERVICE_DURATION, SERVICE_TEXT_SIZE, "
                   "SERVICE_MESSAGE FROM SERVICE";
    CStringA joiner = " WHERE ";
    if (!role.IsEmpty())
    {
        sql += joiner + "SERVICE_ROLE = ?";
        joiner = " AND ";
    }
    // The "?" for the role has to come before those of the condition, because binding follows that
    // order. Both together give "WHERE SERVICE_ROLE = ? AND (SERVICE_ID = ?)".
    if (!where.GetSQL().IsEmpty()) sql += joiner + "(" + where.GetSQL() + ")";
    sql += " ORDER BY SERVICE_PRKEY";

    SQLStatement select(log.Get(), sql);
    if (!select.IsPrepared()) return;
    // SQLite numbers parameters from 1, but result columns from 0.
    int index = 1;
    if (!role.IsEmpty()) select.Bind(index++, role);
    for (const auto& value : where.GetValues())
    {
        if (const auto* text = std::get_if<CStringA>(&value))
            select.Bind(index++, *text);
        else
            select.BindInt(index++, std::get<int64_t>(value));
    }
    while (select.Step() == SQLITE_ROW)
    {
        CDBService row;
        // The column numbers follow the SELECT list above, so a change to one needs the same
        // change in the other.
        row.nServicePrKey = (int32_t)select.Integer(0);
        row.strServiceID = select.Text(1);
        row.strService = select.Text(2);
        row.strServiceRole = select.Text(3);
        row.strAETitle = select.Text(4);
        row.strPeerAETitle = select.Text(5);
        row.strServiceResult = select.Text(6);
        row.strServiceDate = select.Text(7);
        row.strServiceTime = select.Text(8);
        row.nServiceDuration = (int32_t)select.Integer(9);
        row.nServiceTextSize = (int32_t)select.Integer(10);
        row.strServiceMessage = select.Text(11);
        records.push_back(row);
    }
}

void DNL_DeleteServiceReport(int64_t key)
{
    ServiceLog log;
    if (!log.Get()) return;
    // Declared after the log, the statement is destroyed before the connection closes. A key that
    // matches no row deletes nothing.
    SQLStatement remove(log.Get(), "DELETE FROM SERVICE WHERE SERVICE_PRKEY = ?");
    if (remove.IsPrepared())
    {
        remove.BindInt(1, key);
        remove.Run();
    }
}
