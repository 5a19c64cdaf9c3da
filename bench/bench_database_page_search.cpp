// The database page's name-and-date search over a generated database of 100,000 studies (20,000
// patients), from the button until the study table is filled with its first row's series, beside the
// same search (patients joined to their studies by key, same conditions) run by the sqlite3 program in
// the same run. Offscreen; the peer's time includes starting it.
#include "DatabaseSchema.h"
#include "NSMacTestDriver.h"
#include "NSUserDefaults.h"
#include "NSViewDatabase.h"
#include "PellucorBenchApp.h"
#include "StudyQuery.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace
{
// With 100,000 studies dealt out in turn, each patient gets exactly five.
constexpr int kPatients = 20000;
constexpr int kStudies = 100000;
QString g_folder;
// Milliseconds by row name. An entry exists only if its benchmark ran, which main tests before
// printing the comparison.
std::map<std::string, double> g_ms;
size_t g_rows = 0;
std::string g_peerRows;

QString DatabaseFile()
{
    return g_folder + QStringLiteral("/KelmoDBv3.db");
}

// Patients "NAME<n>^TEST", studies spread over the 365 days of 2099 with one series each.
bool Generate()
{
    // The schema has to exist first, since the SQL below only inserts rows.
    if (!DatabaseSchema::CreateMainDatabase(DatabaseFile().toUtf8().constData())) return false;
    // The recursive queries count from 1 to the number asked for, and one transaction holds all
    // three inserts. Study i goes to patient 1 + i % 20000, so study 1 belongs to patient 2 and
    // study 20000 to patient 1. Its date is i % 365 days after 1 January, so study 181 falls on 1
    // July. The first arg() fills both places marked %1.
    const QString sql = QStringLiteral(R"SQL(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO PATIENT (PATIENT_PRKEY, PATIENT_ID, PATIENT_NAME, PATIENT_BIRTHDATE, PATIENT_SEX)
SELECT i, 'ID' || i, 'NAME' || i || '^TEST', '19700101', 'O' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
INSERT INTO STUDY (STUDY_PRKEY, STUDY_STATUS, STUDY_INSTANCE_UID, STUDY_DATE, MODALITIES_IN_STUDY, PATIENT_PRKEY)
SELECT i, 0, '1.2.' || i, strftime('%Y%m%d', '2099-01-01', '+' || (i % 365) || ' days'), 'CT', 1 + (i % %1) FROM n;
INSERT INTO SERIES (SERIES_PRKEY, SERIES_INSTANCE_UID, MODALITY, STUDY_INSTANCE_UID, STUDY_PRKEY, PATH_IS_LINK)
SELECT STUDY_PRKEY, STUDY_INSTANCE_UID || '.1', 'CT', STUDY_INSTANCE_UID, STUDY_PRKEY, 0 FROM STUDY;
COMMIT;
)SQL")
                            .arg(kPatients)
                            .arg(kStudies);
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {DatabaseFile(), sql});
    // waitForFinished also returns false when sqlite3 cannot be started, so a missing program ends
    // up as a failed preparation. The limit is ten minutes.
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// Names beginning with "NAME1" (about 1/9 of the patients) and studies of the second half of 2099.
const QString kName = QStringLiteral("name1");
// Both ends are included, which makes 184 of the 365 days.
const QDate kFrom(2099, 7, 1), kTo(2099, 12, 31);

// Fills in the form before the clock starts, then times the click. click() runs the connected
// slots before it returns, and the results are read straight after it.
void BM_SearchByThePage(benchmark::State& state)
{
    NSMacTestDriver driver;
    QWidget host;
    NSViewDatabase page(&host);
    page.outlet<QLineEdit>("editPatientName")->setText(kName);
    page.outlet<QDateEdit>("dateStudyFrom")->setDate(kFrom);
    page.outlet<QDateEdit>("dateStudyTo")->setDate(kTo);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        page.outlet<QPushButton>("buttonSearchDates")->click();
        g_ms["page"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        g_rows = page.tableDBStudy().results().size();
        // An alert counts as failure too, because the driver collects alerts that a user would
        // have seen on screen.
        if (g_rows == 0 || !driver.alerts.empty()) state.SkipWithError("the search found nothing");
    }
    state.counters["rows"] = double(g_rows);
}
BENCHMARK(BM_SearchByThePage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SearchBySqlite3(benchmark::State& state)
{
    // The marker takes the first percent sign with it: '%1%' becomes 'name1%', a match on the
    // beginning of the name. UPPER on both sides lets the lower-case text find NAME1. Dates are
    // compared as text, which works because yyyyMMdd sorts in date order.
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM (SELECT P.PATIENT_NAME, S.* FROM PATIENT P JOIN STUDY S ON "
                       "S.PATIENT_PRKEY = P.PATIENT_PRKEY WHERE UPPER(P.PATIENT_NAME) LIKE UPPER('%1%') "
                       "AND S.STUDY_DATE >= '%2' AND S.STUDY_DATE <= '%3' ORDER BY P.PATIENT_PRKEY, S.STUDY_PRKEY);")
            .arg(kName, kFrom.toString(QStringLiteral("yyyyMMdd")), kTo.toString(QStringLiteral("yyyyMMdd")));
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        QProcess p;
        // The arguments go to the program without a shell, so the quotes and percent signs in the
        // SQL need no escaping.
        p.start(QStringLiteral("sqlite3"), {DatabaseFile(), sql});
        p.waitForFinished(300000);
        g_ms["sqlite3"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The query prints a single count; trimming its newline lets main show it on one line
        // beside the page's own row count.
        g_peerRows = p.readAllStandardOutput().trimmed().toStdString();
        if (p.exitCode() != 0) state.SkipWithError("sqlite3 failed");
    }
}
// Wall time is needed here, as the work is done in a child process whose processor time is not
// charged to this one.
BENCHMARK(BM_SearchBySqlite3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    const int status = RunPreparedPellucorBenchmarks(
        argc, argv,
        []
        {
            // The data folders live in the benchmark's private home.
            g_folder = QString::fromLocal8Bit(qgetenv("MENDREL_HOME"));
            // Set during preparation, before a benchmark creates the page, and pointing to the
            // same folder that Generate fills.
            NSUserDefaults::standardUserDefaults().setURL_forKey(QUrl::fromLocalFile(g_folder),
                                                                 QStringLiteral("Kelmo Database Folder"));
            if (Generate()) return true;
            std::fprintf(stderr, "cannot generate the database (sqlite3 is needed)\n");
            return false;
        },
        {false, false, true});
    if (status != 0) return status;
    // The two counts belong together: the times compare like with like only when both searches
    // found the same number of rows.
    std::printf("rows: page %zu, sqlite3 %s\n", g_rows, g_peerRows.c_str());
    // count() is used because reading a missing key with [] would insert a zero and then divide by
    // it.
    if (g_ms.count("page") && g_ms.count("sqlite3"))
        std::printf("page %.1f ms, sqlite3 %.1f ms: %.2fx\n", g_ms["page"], g_ms["sqlite3"],
                    g_ms["page"] / g_ms["sqlite3"]);
    return 0;
}
