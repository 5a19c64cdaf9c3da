// Copying a 1,000-file series into a new folder through the copy-to-folder function (each file to a
// temporary name renamed over its target), with and without the new DICOMDIR, beside `cp -r` of the
// same files in the same run; the ratios are printed last.
#include "CDicomDir.h"
#include "FolderCopy.h"
#include "TarnwickDisc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// File names as the disc's DICOMDIR gives them, filled by main before any benchmark runs; Job
// hands the whole list to each copy.
std::vector<std::string> g_names;
fs::path g_out;
// Seconds of the last completed iteration. Zero means the row did not run, which main checks
// before it divides.
double g_copySeconds = 0, g_indexedSeconds = 0, g_cpSeconds = 0;

// A fresh, empty destination for one iteration.
fs::path Fresh()
{
    // remove_all accepts a folder that does not exist yet, so the first iteration needs no special
    // case.
    fs::remove_all(g_out);
    fs::create_directories(g_out);
    return g_out;
}

// Runs one kind of copy per iteration and leaves the time of the last one in seconds. The separate
// clock is there because main prints the ratio after the library has finished its own report.
void Time(benchmark::State& state, double& seconds, const std::function<bool(const fs::path&)>& run)
{
    for (auto _ : state)
    {
        // Deleting the previous iteration's files can take as long as copying them, so it happens
        // with the timer stopped.
        state.PauseTiming();
        const fs::path dest = Fresh();
        // The page cache holds the sources for every row alike after the first pass.
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!run(dest))
        {
            // Returning here leaves seconds at the value of the last good iteration, or at zero.
            state.SkipWithError("the copy failed");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["files"] = double(g_names.size());
}

// Source and destination are both given with a closing slash, while the names are passed on
// unchanged.
CopyToFolderJob Job(const fs::path& dest)
{
    CopyToFolderJob job;
    job.source = TarnwickBenchDisc().string() + "/";
    job.destination = dest.string() + "/";
    job.names = g_names;
    return job;
}

void BM_CopyToFolder(benchmark::State& state)
{
    Time(state, g_copySeconds,
         [](const fs::path& dest) { return CopyToFolder(Job(dest)).result == CopyToFolderResult::Copied; });
}

void BM_CopyToFolderWithDicomdir(benchmark::State& state)
{
    Time(state, g_indexedSeconds,
         [](const fs::path& dest)
         {
             CopyToFolderJob job = Job(dest);
             // Builds the index from the copied files in the folder it is given, so its time
             // includes reading them back. If no patient is found, no DICOMDIR is written and the
             // callback reports failure.
             job.writeIndex = [](const std::string& folder)
             {
                 CDicomDir dir;
                 dir.CreateFromPath(CStringA((folder + "/").c_str()), true, CStringA(), false);
                 return dir.GetPatientCount() > 0 && CDicomDir::CreateDICOMDIRFile(dir, true);
             };
             return CopyToFolder(job).result == CopyToFolderResult::Copied;
         });
}

void BM_Cp(benchmark::State& state)
{
    Time(
        state, g_cpSeconds,
        [](const fs::path& dest) {
            // The destination already exists, so cp creates a DICOM folder inside it. The time
            // includes starting the program.
            return RunQuiet({"cp", "-r", (TarnwickBenchDisc() / "DICOM").string(), dest.string() + "/"}) == 0;
        });
}
} // namespace

BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyToFolder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyToFolderWithDicomdir)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    const fs::path disc = TarnwickBenchDisc();
    CDicomDir dir;
    if (!dir.CreateFromDICOMDIR(CStringA((disc.string() + "/").c_str()), CStringA("DICOMDIR")))
    {
        std::fprintf(stderr, "the benchmark disc could not be made; nothing to measure\n");
        return 0;
    }
    // The loop ends at the first index for which GetSeries returns null.
    for (unsigned long k = 0; dir.GetSeries(k); ++k)
        for (unsigned long i = 0; i < dir.GetSeries(k)->GetFileCount(); ++i)
            g_names.push_back(dir.GetSeries(k)->GetFileName(i).GetString());
    // The process id keeps two runs at the same time from deleting each other's folder.
    g_out = fs::temp_directory_path() / ("qm-bench-copy-" + std::to_string(getpid()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A ratio above 1 means ours is slower: 0.30 s against 0.20 s for cp prints 1.50.
    if (g_cpSeconds > 0 && g_copySeconds > 0)
        std::printf(
            "copy of %zu files: ours %.3f s (with DICOMDIR %.3f s), cp -r %.3f s, ratio ours/cp %.2f\n",
            g_names.size(), g_copySeconds, g_indexedSeconds, g_cpSeconds, g_copySeconds / g_cpSeconds);
    // With an error code passed in, a failed cleanup does not throw and the run still ends
    // normally.
    std::error_code ec;
    fs::remove_all(g_out, ec);
    return 0;
}
