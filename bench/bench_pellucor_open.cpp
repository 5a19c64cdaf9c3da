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
std::map<std::string, double> g_seconds;

const std::vector<std::string>& DiscFiles()
{
    static const std::vector<std::string> files = FilesBelow(PellucorBenchDisc() / "DICOM");
    return files;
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
    const QString dicomdir = QString::fromStdString((PellucorBenchDisc() / "DICOMDIR").string());
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        app.openCommandLineDICOMDIRs({dicomdir});
        g_seconds["open"] = SecondsSince(start);
        state.PauseTiming();
        DICOMDocument& doc = *app.getDocument();
        if (doc.getSeriesCount() != kPellucorBenchSeries ||
            doc.getSeries(kPellucorBenchSeries - 1)->getFileCount() !=
                kPellucorBenchImages / kPellucorBenchSeries)
        {
            state.SkipWithError("the disc did not open whole");
            break;
        }
        doc.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
    app.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
}
BENCHMARK(BM_OpenDiscToLastSeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DcmdumpFiles(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!RunQuietOverFiles({"dcmdump", "-q"}, DiscFiles()))
        {
            state.SkipWithError("dcmdump failed");
            break;
        }
        g_seconds["dcmdump"] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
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
    const QString dicomdir = QString::fromStdString((PellucorBenchDisc() / "DICOMDIR").string());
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
        g_seconds["import"] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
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
        set.CreateFromDICOMDIR(CStringA((PellucorBenchDisc().string() + "/").c_str()), "DICOMDIR");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!LinkFileSetToDatabase(set))
        {
            state.SkipWithError("the import failed");
            break;
        }
        g_seconds["link"] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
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
        if (!RunQuietOverFiles({"dcmqridx", area.path().toStdString()}, DiscFiles()))
        {
            state.SkipWithError("dcmqridx failed");
            break;
        }
        g_seconds["dcmqridx"] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
}
BENCHMARK(BM_Dcmqridx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv, [] { PellucorBenchDisc(); }, {false, false});
    PrintBenchRatio(g_seconds, "open", "dcmdump");
    PrintBenchRatio(g_seconds, "import", "dcmqridx");
    PrintBenchRatio(g_seconds, "link", "dcmqridx");
    return 0;
}
