// Comparing two 1,000-frame enhanced MR headers (every functional group of every frame) and writing
// their HTML comparison report, beside dcmdump of both files in the same run (the bound).
#include "CDicomFile.h"
#include "ComparisonReport.h"
#include "TagListMerge.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Kept at file scope because the exit handler deletes the files by these names after the
// benchmarks are done.
std::string g_first, g_second, g_report;
CDicomFile* g_a = nullptr;
CDicomFile* g_b = nullptr;

// Called by each benchmark ahead of its timed loop, so making and reading the files is never
// measured. The first successful call does the work and the later ones share its files.
bool Setup()
{
    if (g_a) return true;
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/bench_compare_report_XXXXXX";
    if (!mkdtemp(folder)) return false;
    g_first = std::string(folder) + "/first.dcm";
    g_second = std::string(folder) + "/second.dcm";
    g_report = std::string(folder) + "/comparison.html";
    for (const std::string* path : {&g_first, &g_second})
        if (RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_enhanced_mr.py", *path, "1000"}) != 0)
            return false;
    g_a = new CDicomFile();
    g_b = new CDicomFile();
    if (!g_a->ReadFile(CStringA(g_first.c_str()), false) || !g_b->ReadFile(CStringA(g_second.c_str()), false))
        return false;
    // Registered only once both files are read. The cleanup waits for the exit of the process
    // because DcmdumpBoth still opens the files by path.
    std::atexit(
        []
        {
            for (const std::string* path : {&g_first, &g_second, &g_report})
                unlink(path->c_str());
            // rmdir removes only an empty folder, so the three files have to go first. The folder
            // is g_first up to its last slash.
            rmdir(g_first.substr(0, g_first.rfind('/')).c_str());
        });
    return true;
}

void Compare(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no enhanced MR (pydicom missing?)");
    for (auto _ : state)
        benchmark::DoNotOptimize(MergeDataSets(g_a, g_b));
}

// Starts from the two open files and not from a merge made by Compare; each iteration writes to
// the same report path.
void Report(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no enhanced MR (pydicom missing?)");
    for (auto _ : state)
        if (!WriteComparisonReport(g_report, g_a, g_b, ComparisonReportForm::Comparison, {g_first, g_second, ""}))
            state.SkipWithError("report failed");
}

// One iteration dumps both files in turn, so its time holds two program starts. +L makes dcmdump
// print long values in full.
void DcmdumpBoth(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no enhanced MR (pydicom missing?)");
    for (auto _ : state)
        if (RunQuiet({"dcmdump", "+L", g_first}) != 0 || RunQuiet({"dcmdump", "+L", g_second}) != 0)
            state.SkipWithError("dcmdump failed");
}
} // namespace

BENCHMARK(Compare)->Unit(benchmark::kMillisecond);
BENCHMARK(Report)->Unit(benchmark::kMillisecond);
BENCHMARK(DcmdumpBoth)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
