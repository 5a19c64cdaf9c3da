// Reading files whose private elements come in falling tag order after an image: 10^4, 10^5 and 10^6 of
// them, made by the tests' fixture script. Each row reports its processor time per n log2 n (wall time
// on a shared machine says little); the last lines give how that grows from one size to the next (1.0
// or less is no faster than n log n), beside pydicom reading the smaller files in the same run.
#include "CDicomHeader.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <time.h>

namespace fs = std::filesystem;

namespace
{
struct Folder
{
    fs::path dir;
    ~Folder()
    {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

Folder g_folder;
std::map<long, double> g_perNLogN; // seconds per n log2 n of each size

std::string FileFor(long count)
{
    if (g_folder.dir.empty())
    {
        char name[] = "/tmp/qm_out_of_order_XXXXXX";
        if (!mkdtemp(name)) return {};
        g_folder.dir = name;
    }
    const fs::path path = g_folder.dir / ("falling" + std::to_string(count) + ".dcm");
    if (!fs::exists(path) && RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/tests/hostile_loading_fixtures.py",
                                       "outoforder", path.string(), std::to_string(count)}) != 0)
        return {};
    return path.string();
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double NLogN(long n)
{
    return double(n) * std::log2(double(n));
}

void OutOfOrderLoad(benchmark::State& state)
{
    const long count = long(state.range(0));
    const std::string path = FileFor(count);
    if (path.empty())
    {
        state.SkipWithError("the file could not be made");
        return;
    }
    double seconds = 0;
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        CDicomHeader h;
        if (!h.ReadFile(CStringA(path.c_str()), true) || h.GetTagCount() < static_cast<unsigned long>(count))
        {
            state.SkipWithError("read failed");
            return;
        }
        seconds += ThreadSeconds() - start;
    }
    const double perRead = seconds / double(state.iterations());
    g_perNLogN[count] = perRead / NLogN(count);
    state.counters["ns/(n log n)"] = g_perNLogN[count] * 1e9;
}

// pydicom reading the same file, every element's value included, as the peer.
void PydicomLoad(benchmark::State& state)
{
    const long count = long(state.range(0));
    const std::string path = FileFor(count);
    if (path.empty())
    {
        state.SkipWithError("the file could not be made");
        return;
    }
    for (auto _ : state)
        if (RunQuiet({"/usr/bin/python3", "-c",
                      "import sys, pydicom\nds = pydicom.dcmread(sys.argv[1])\nsum(1 for e in ds)", path}) !=
            0)
        {
            state.SkipWithError("pydicom failed");
            return;
        }
}
} // namespace

BENCHMARK(OutOfOrderLoad)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(PydicomLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = g_perNLogN.begin(); it != g_perNLogN.end() && std::next(it) != g_perNLogN.end(); ++it)
        std::printf(
            "time per n log n from %ld to %ld elements grows %.2f times (1.0 or less: n log n at most)\n",
            it->first, std::next(it)->first, std::next(it)->second / it->second);
    return 0;
}
