// The disc viewer started from its bundle beside a generated disc of 1,000 CT images in 10 series, until
// every series is open and shown (the program reports its series once launching is done), beside the
// full viewer started on the same DICOMDIR from its command line. Both are whole programs, offscreen,
// each with a private home, measured in the same run.
#include "BenchProcess.h"
#include "NetTestSupport.h"
#include "PellucorBenchApp.h"
#include "TarnwickDisc.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace
{
constexpr int kImages = 1000;
constexpr int kSeries = 10;
std::map<std::string, double> g_seconds;

// The disc with the disc viewer's bundle copied beside its DICOMDIR, as a burnt disc holds it.
const fs::path& Disc()
{
    static const fs::path disc = []
    {
        const fs::path d = MakeBenchDisc("qm-bench-ostrane-disc", kImages, kSeries);
        fs::remove_all(d / "Ostrane.app");
        fs::copy(QM_OSTRANE_BUNDLE, d / "Ostrane.app", fs::copy_options::recursive);
        return d;
    }();
    return disc;
}

// Starts the program over a fresh home and waits for its report of the open series; the seconds from
// the start to the report, or a negative value when it never came or lacks series. The program is then
// asked to quit (not measured).
double SecondsUntilShown(const std::vector<std::string>& argv, const char* application)
{
    QTemporaryDir home;
    const QString report = home.filePath(QStringLiteral("opened.json"));
    if (application)
    {
        QDir().mkpath(home.filePath(QString::fromLatin1(application)));
        QFile defaults(home.filePath(QString::fromLatin1(application) + QStringLiteral("/Defaults.json")));
        if (defaults.open(QIODevice::WriteOnly))
            defaults.write(QStringLiteral("{\"Client Port\": %1}").arg(nettest::FreePort()).toUtf8());
    }
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    qputenv("MENDREL_OPENED_SERIES", report.toLocal8Bit());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnQuiet(argv);
    if (pid < 0) return -1;
    double seconds = -1;
    while (seconds < 0)
    {
        if (QFile::exists(report))
            seconds = SecondsSince(start);
        else if (waitpid(pid, nullptr, WNOHANG) == pid)
            return -1;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    StopPeer(pid);
    qunsetenv("MENDREL_OPENED_SERIES");
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QJsonArray series = QJsonDocument::fromJson(file.readAll()).array();
    int files = 0;
    for (const auto& one : series) files += one.toArray().at(0).toInt();
    return series.size() == kSeries && files == kImages ? seconds : -1;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv, const char* application,
             const char* name)
{
    for (auto _ : state)
    {
        const double seconds = SecondsUntilShown(argv, application);
        if (seconds < 0)
        {
            state.SkipWithError("the disc did not open whole");
            break;
        }
        state.SetIterationTime(seconds);
        g_seconds[name] = seconds;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}

void BM_OstraneStartupToEverySeries(benchmark::State& state)
{
    Measure(state, {(Disc() / "Ostrane.app/Contents/MacOS/ostrane").string()}, nullptr, "ostrane");
}
BENCHMARK(BM_OstraneStartupToEverySeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_PellucorStartupOnTheSameDICOMDIR(benchmark::State& state)
{
    Measure(state, {QM_PELLUCOR, (Disc() / "DICOMDIR").string()}, "Pellucor", "pellucor");
}
BENCHMARK(BM_PellucorStartupOnTheSameDICOMDIR)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv, [] { Disc(); }, {false, false});
    PrintBenchRatio(g_seconds, "ostrane", "pellucor");
    return 0;
}
