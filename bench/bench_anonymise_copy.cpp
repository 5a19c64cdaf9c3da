// Anonymising and copying a 1,000-file study into a new folder with its DICOMDIR (the viewer's
// all-series command, messages answered offscreen), beside DCMTK doing the same job: `cp` of the files,
// `dcmodify` blanking the same elements in the copies, then `dcmmkdir`; the ratio is printed last.
#include "BenchDicom.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "FolderCopying.h"
#include "NSMacTestDriver.h"
#include "TarnwickDisc.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Paths of the files that could be read, filled in step with the list the series is built from, so
// its size is also the number of copies BM_Ours must find.
std::vector<std::string> g_files;
std::unique_ptr<CDicomSeries> g_series;
fs::path g_out;
// Each iteration overwrites its side's time, so the ratio in main compares the last successful
// iterations. Zero means that side never finished one.
double g_oursSeconds = 0, g_dcmtkSeconds = 0;

// Both benchmarks write to this one folder, so each iteration empties it first, with the timer
// paused. A folder that does not exist yet is no error to remove_all.
fs::path Fresh()
{
    fs::remove_all(g_out);
    fs::create_directories(g_out);
    return g_out;
}

// The elements the default switches blank that the benchmark disc carries.
const char* const kBlanked[] = {"(0010,0010)", "(0010,0020)", "(0010,0030)", "(0010,0040)", "(0008,0080)",
                                "(0008,0090)", "(0008,1030)", "(0008,103E)", "(0020,0010)"};

void BM_Ours(benchmark::State& state)
{
    NSMacTestDriver driver; // answers the closing message
    for (auto _ : state)
    {
        state.PauseTiming();
        const fs::path dest = Fresh();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        FolderCopying::copySeries({{g_series.get(), QString()}}, {g_series.get()}, SeriesScope::All,
                                  QString::fromStdString(dest.string()), true);
        g_oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        size_t written = 0;
        // Each test adds 0 or 1. The DICOMDIR is left out because it is no image: 1,000 files
        // copied give 1,000 here, and the index is checked on its own below.
        for (const auto& entry : fs::recursive_directory_iterator(dest))
            written += entry.is_regular_file() && entry.path().filename() != "DICOMDIR";
        if (written != g_files.size() || !fs::exists(dest / "DICOMDIR"))
        {
            state.SkipWithError("the copy is incomplete");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["files"] = double(g_files.size());
}

void BM_Dcmtk(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const fs::path dest = Fresh();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> cp{"cp"};
        cp.insert(cp.end(), g_files.begin(), g_files.end());
        cp.push_back(dest.string());
        // -nb stops dcmodify leaving backup files beside the copies, where dcmmkdir's recursive
        // search would meet them; -imt keeps a file that lacks one of the elements from failing
        // the run.
        std::vector<std::string> modify{"dcmodify", "-nb", "-q", "-imt"};
        // Nothing follows the equals sign, so "(0010,0010)=" empties the element and keeps it in
        // the file.
        for (const char* tag : kBlanked)
            modify.insert(modify.end(), {"-ma", std::string(tag) + "="});
        // cp drops the source subfolders, so each copy is found by its file name directly under
        // dest.
        for (const std::string& f : g_files)
            modify.push_back((dest / fs::path(f).filename()).string());
        if (RunQuiet(cp) != 0 || RunQuiet(modify) != 0 ||
            RunQuiet({"dcmmkdir", "-q", "-Pfl", "+id", dest.string(), "+D", (dest / "DICOMDIR").string(), "+r",
                      "-W", "+I"}) != 0)
        {
            state.SkipWithError("the DCMTK run failed");
            return;
        }
        g_dcmtkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}
} // namespace

BENCHMARK(BM_Dcmtk)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path disc = TarnwickBenchDisc();
    std::vector<CDicomFile*> files;
    for (const auto& entry : fs::recursive_directory_iterator(disc))
    {
        if (!entry.is_regular_file() || entry.path().filename() == "DICOMDIR") continue;
        CDicomFile* file = ReadSeriesFile(entry.path().string());
        if (!file) continue;
        files.push_back(file);
        g_files.push_back(entry.path().string());
    }
    if (files.empty())
    {
        std::fprintf(stderr, "the benchmark disc could not be made; nothing to measure\n");
        return 0;
    }
    g_series = std::make_unique<CDicomSeries>(files);
    // The process id keeps simultaneous runs out of each other's folder.
    g_out = fs::temp_directory_path() / ("qm-bench-anon-copy-" + std::to_string(getpid()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter that leaves out one benchmark, or a failed side, leaves a zero here and no ratio is
    // printed. A ratio of 0.50 means ours took half the time.
    if (g_oursSeconds > 0 && g_dcmtkSeconds > 0)
        std::printf("anonymise and copy of %zu files with a DICOMDIR: ours %.3f s, cp + dcmodify + dcmmkdir %.3f s, "
                    "ratio ours/DCMTK %.2f\n",
                    g_files.size(), g_oursSeconds, g_dcmtkSeconds, g_oursSeconds / g_dcmtkSeconds);
    // A global would outlive app, which goes at the end of main, so the series is released here.
    g_series.reset();
    std::error_code ec;
    fs::remove_all(g_out, ec);
    return 0;
}
