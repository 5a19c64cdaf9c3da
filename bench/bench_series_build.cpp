// Building a series from a folder of generated 512 x 512 CT files (1,000 unless QM_BENCH_SERIES_FILES
// says otherwise), in files per second, beside `dcmdump -q` over the same files and our header-only
// read of them in the same run. CreateFromFiles copies the headers and makes the frames' images on every
// core, where dcmdump and our reading run one thread: the "one_core" twins run every row on one
// processor (OneCore.h), and the summary gives both lines.
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"

#include "BenchDicom.h"
#include "BenchProcess.h"
#include "OneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace
{
// Paths in the order they were written, which is not instance order. MakeFolder fills the list
// before the first benchmark runs, and every row reads the same files from it.
std::vector<std::string> g_files;
fs::path g_folder;
// Each row's last time, [1] for its "one_core" twin.
double g_create[2] = {}, g_readCreate[2] = {}, g_header[2] = {}, g_dcmdump[2] = {};

// One CT series in shuffled instance order, written by the core itself.
bool MakeFolder(int count)
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bench_series_build_XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_folder = tmpl;
    const std::string study = NewUID(CDicom::m_strStudyUIDRoot), series = NewUID(CDicom::m_strSeriesUIDRoot);
    std::vector<unsigned char> pixels(512 * 512 * 2);
    for (size_t i = 0; i < pixels.size() / 2; ++i)
    {
        const uint16_t v = uint16_t(1024 + (i % 512) + (i / 512) % 200);
        pixels[2 * i] = uint8_t(v & 0xFF);
        pixels[2 * i + 1] = uint8_t(v >> 8);
    }
    std::vector<int> numbers(static_cast<size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 1);
    // The seed is fixed, so repeated runs of the same build hand the files over in the same
    // shuffled order and their times can be compared.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
    for (int i = 0; i < count; ++i)
    {
        const std::string sop = NewUID(CDicom::m_strSOPInstanceUIDRoot);
        const std::string path = (g_folder / ("IM" + std::to_string(i))).string();
        CDicomFile file(path.c_str(), "1.2.840.10008.1.2.1", sop.c_str(), study.c_str(), series.c_str(), 512,
                        512, CDicomHeader::FILEMODE_MONO16, pixels.data());
        // Instance number and slice position both come from this one number, so sorting by either
        // gives the same order. Number 3 lies at z = 7.5, and neighbours are 2.5 apart, equal to
        // the slice thickness, which leaves no gaps.
        const int number = numbers[size_t(i)];
        PutText(file, 0x0008, 0x0060, "CT");
        PutText(file, 0x0020, 0x0013, std::to_string(number));
        PutText(file, 0x0020, 0x0032, "-128\\-128\\" + std::to_string(number * 2.5));
        PutText(file, 0x0020, 0x0037, "1\\0\\0\\0\\1\\0");
        PutText(file, 0x0028, 0x0030, "0.5\\0.5");
        PutText(file, 0x0018, 0x0050, "2.5");
        PutSoftTissueWindow(file);
        if (!file.WriteFile(CStringA(path.c_str()))) return false;
        g_files.push_back(path);
    }
    return true;
}

std::vector<CDicomFile*> ReadAll()
{
    std::vector<CDicomFile*> files;
    files.reserve(g_files.size());
    for (const std::string& f : g_files)
    {
        // A file that comes back null is left out, so the result can be shorter than g_files.
        if (CDicomFile* file = ReadSeriesFile(f, false)) files.push_back(file);
    }
    return files;
}

// CreateFromFiles alone: the files are read beforehand, the series is torn down afterwards.
void BM_CreateFromFiles(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Reading the files and making the empty series stay outside both clocks, the framework's
        // and the steady_clock started below.
        state.PauseTiming();
        std::vector<CDicomFile*> files = ReadAll();
        auto series = std::make_unique<CDicomSeries>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        series->CreateFromFiles(files);
        benchmark::DoNotOptimize(series->GetFrameCount());
        // Overwritten in each iteration, so the summary shows the last one, while the framework
        // reports over both. Active() picks the slot: 0 for the plain row, 1 for its one-core
        // twin.
        g_create[OneCore::Active()] = SecondsSince(start);
        state.PauseTiming();
        series.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g_files.size()));
}

// What opening a folder costs: reading every file, then CreateFromFiles.
void BM_ReadAndCreateFromFiles(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<CDicomFile*> files = ReadAll();
        CDicomSeries series(files);
        benchmark::DoNotOptimize(series.GetFrameCount());
        g_readCreate[OneCore::Active()] = SecondsSince(start);
        // Closing the files is not timed. The series object itself is destroyed at the end of the
        // loop body, after timing has resumed; g_readCreate is already set by then and does not
        // include it.
        state.PauseTiming();
        series.CloseAllFiles();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g_files.size()));
}

// The lower bound for opening the folder: one header object per file, on this thread, with no
// series built from them.
void BM_ReadHeaderOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& f : g_files)
        {
            CDicomHeader header;
            benchmark::DoNotOptimize(header.ReadHeader(CStringA(f.c_str()), true));
        }
        g_header[OneCore::Active()] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g_files.size()));
}

void BM_DcmdumpQuiet(benchmark::State& state)
{
    // One dcmdump process is given every path, so its start-up is paid once per iteration and not
    // once per file.
    std::vector<std::string> argv = {"dcmdump", "-q"};
    argv.insert(argv.end(), g_files.begin(), g_files.end());
    TimeQuietRuns(state, argv, g_dcmdump[OneCore::Active()], "dcmdump could not be started");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g_files.size()));
}
} // namespace

// Wall time is what counts in these rows: CreateFromFiles spreads its work over threads and
// dcmdump runs in a child process, and the CPU time of the benchmark's own thread would miss both.
BENCHMARK(BM_CreateFromFiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReadAndCreateFromFiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReadHeaderOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DcmdumpQuiet)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_CreateFromFiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_ReadAndCreateFromFiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_ReadHeaderOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_DcmdumpQuiet)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    int count = 1000;
    // At least two files are made: "1", "0" and text that is not a number, which atoi turns into
    // 0, all end up as 2.
    if (const char* env = std::getenv("QM_BENCH_SERIES_FILES")) count = std::max(2, std::atoi(env));
    // The files must exist before any benchmark starts, so they are written even when a
    // command-line filter later selects few rows.
    if (!MakeFolder(count))
    {
        std::fprintf(stderr, "could not write the CT files\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double n = double(g_files.size());
    // A row that did not run still has 0 seconds and is printed as 0 instead of dividing by zero.
    // 1,000 files in 4 s give 250.
    auto rate = [n](double s) { return s > 0 ? n / s : 0.0; };
    // First the plain rows, then the one-core twins; a group is printed once its read-and-create
    // row or its dcmdump row has a time.
    for (int one : {0, 1})
        if (g_readCreate[one] > 0 || g_dcmdump[one] > 0)
            std::printf(
                "%zu CT files of 512 x 512, files per second%s: CreateFromFiles %.0f, read + CreateFromFiles "
                "%.0f, header-only read %.0f, dcmdump -q %.0f\n",
                g_files.size(), one ? " on one core" : "", rate(g_create[one]), rate(g_readCreate[one]),
                rate(g_header[one]), rate(g_dcmdump[one]));
    // With an error_code, remove_all does not throw when something cannot be deleted, so the exit
    // code stays 0.
    std::error_code ec;
    fs::remove_all(g_folder, ec);
    return 0;
}
