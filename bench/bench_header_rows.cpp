// The header viewer on a 1,000-frame enhanced MR: the "All" list and the UTF-16 export of the whole
// header (every functional group of every frame), against dcmdump of the same file in the same run.
#include "CDicomHeader.h"
#include "HeaderRowEngine.h"
#include "HeaderTextFile.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Setup fills both paths once and every benchmark reads them. They share one temporary folder,
// which the exit handler finds again from g_file alone.
std::string g_file, g_export;
CDicomHeader* g_header = nullptr;

// Each benchmark calls this before its timed loop, so any of them can be run alone by a filter.
// The first success makes and parses the file; later calls return at once.
bool Setup()
{
    if (g_header) return true;
    char folder[] = "/tmp/bench_header_rows_XXXXXX";
    if (!mkdtemp(folder)) return false;
    g_file = std::string(folder) + "/enhanced.dcm";
    g_export = std::string(folder) + "/enhanced-Header.txt";
    if (RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_enhanced_mr.py", g_file, "1000"}) != 0)
        return false;
    g_header = new CDicomHeader();
    if (!g_header->ReadFile(CStringA(g_file.c_str()), true)) return false;
    // atexit takes a plain function, so the lambda captures nothing and uses the globals. They
    // were constructed before this registration, so they are still alive when the handler runs.
    std::atexit(
        []
        {
            unlink(g_file.c_str());
            unlink(g_export.c_str());
            // rmdir removes only an empty folder, hence the two unlinks first.
            rmdir(g_file.substr(0, g_file.rfind('/')).c_str());
        });
    return true;
}

void AllList(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no enhanced MR (pydicom missing?)");
    for (auto _ : state)
        benchmark::DoNotOptimize(HeaderRowEngine::ListRows(*g_header, g_header->GetCodePageString(), {},
                                                           HeaderRowColours::GroupLengths));
}

void Export(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no enhanced MR (pydicom missing?)");
    for (auto _ : state)
        if (!HeaderTextFile::Write(*g_header, g_export)) state.SkipWithError("export failed");
}

void Dcmdump(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no enhanced MR (pydicom missing?)");
    // This time includes starting dcmdump and its parsing of the file, which the other two rows
    // leave to Setup.
    for (auto _ : state)
        if (RunQuiet({"dcmdump", "+L", g_file}) != 0) state.SkipWithError("dcmdump failed");
}
} // namespace

BENCHMARK(AllList)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Unit(benchmark::kMillisecond);
BENCHMARK(Dcmdump)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
