// The viewer opening a generated disc of 1,000 CT images in 10 series from its DICOMDIR, as its command
// line does, until the last series is loaded, beside dcmdump -q reading the same files; and the disc
// imported into a fresh study database (copied, and recorded where it lies) beside dcmqridx indexing the
// same files. The peers' times include starting them. Offscreen, with a private home.
#include "AppDelegate.h"
#include "CDicomDir.h"
#include "DICOMSeries.h"
#include "DatabaseImport.h"
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSUserDefaults.h"
#include "PellucorBenchApp.h"
#include "TarnwickDisc.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace fs = std::filesystem;

namespace
{
constexpr int kImages = 1000;
constexpr int kSeries = 10;
std::map<std::string, double> g_seconds;

const fs::path& Disc()
{
    static const fs::path disc = MakeBenchDisc("qm-bench-pellucor-disc", kImages, kSeries);
    return disc;
}

const std::vector<std::string>& DiscFiles()
{
    static const std::vector<std::string> files = []
    {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(Disc() / "DICOM"))
            if (e.is_regular_file()) all.push_back(e.path().string());
        std::sort(all.begin(), all.end());
        return all;
    }();
    return files;
}

void Keep(const char* name, std::chrono::steady_clock::time_point start)
{
    g_seconds[name] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a peer over every file of the disc, 200 paths per run.
bool RunOverFiles(std::vector<std::string> head)
{
    const auto& files = DiscFiles();
    for (size_t first = 0; first < files.size(); first += 200)
    {
        std::vector<std::string> argv = head;
        for (size_t i = first; i < std::min(files.size(), first + 200); ++i)
            argv.push_back(files[i]);
        if (RunQuiet(argv) != 0) return false;
    }
    return true;
}

void BM_OpenDiscToLastSeries(benchmark::State& state)
{
    NSMacTestDriver driver;
    AppDelegate app;
    NSApp->setDelegate(&app);
    app.awakeFromNib();
    // No listener: its port stays unbound, and the warning is answered.
    NSUserDefaults::standardUserDefaults().setInteger_forKey(1, QStringLiteral("Client Port"));
    app.applicationDidFinishLaunching();
    const QString dicomdir = QString::fromStdString((Disc() / "DICOMDIR").string());
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        app.openCommandLineDICOMDIRs({dicomdir});
        Keep("open", start);
        state.PauseTiming();
        DICOMDocument& doc = *app.getDocument();
        if (doc.getSeriesCount() != kSeries ||
            doc.getSeries(kSeries - 1)->getFileCount() != kImages / kSeries)
        {
            state.SkipWithError("the disc did not open whole");
            break;
        }
        doc.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
    app.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
}
BENCHMARK(BM_OpenDiscToLastSeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DcmdumpFiles(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!RunOverFiles({"dcmdump", "-q"}))
        {
            state.SkipWithError("dcmdump failed");
            break;
        }
        Keep("dcmdump", start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}
BENCHMARK(BM_DcmdumpFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A fresh database and image folder for one import.
struct FreshArchive
{
    FreshArchive()
    {
        fs::create_directories(fs::path(dir.path().toStdString()) / "images");
        const std::string db = dir.filePath(QStringLiteral("study.db")).toStdString();
        DatabaseSchema::CreateMainDatabase(db.c_str());
        DNL_InitDBase(db.c_str(), dir.filePath(QStringLiteral("images")).toStdString().c_str());
    }
    QTemporaryDir dir;
};

void BM_ImportDiscCopying(benchmark::State& state)
{
    NSMacTestDriver driver;
    const QString dicomdir = QString::fromStdString((Disc() / "DICOMDIR").string());
    for (auto _ : state)
    {
        state.PauseTiming();
        FreshArchive archive;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!ImportDICOMDIRFileToDatabase(dicomdir, true))
        {
            state.SkipWithError("the import failed");
            break;
        }
        Keep("import", start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}
BENCHMARK(BM_ImportDiscCopying)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportDiscInPlace(benchmark::State& state)
{
    NSMacTestDriver driver;
    for (auto _ : state)
    {
        state.PauseTiming();
        FreshArchive archive;
        CDicomDir set;
        set.CreateFromDICOMDIR(CStringA((Disc().string() + "/").c_str()), "DICOMDIR");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!LinkFileSetToDatabase(set))
        {
            state.SkipWithError("the import failed");
            break;
        }
        Keep("link", start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}
BENCHMARK(BM_ImportDiscInPlace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Dcmqridx(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        QTemporaryDir area;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!RunOverFiles({"dcmqridx", area.path().toStdString()}))
        {
            state.SkipWithError("dcmqridx failed");
            break;
        }
        Keep("dcmqridx", start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}
BENCHMARK(BM_Dcmqridx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv, [] { Disc(); }, {false, false});
    PrintBenchRatio(g_seconds, "open", "dcmdump");
    PrintBenchRatio(g_seconds, "import", "dcmqridx");
    PrintBenchRatio(g_seconds, "link", "dcmqridx");
    return 0;
}
