// The processor's filters on a 512 x 512 16-bit frame beside scipy.ndimage's counterparts timed on the
// same data in the same run, and 64 frames filtered by one processor each in a parallel loop.
#include "CImageProc.h"
#include "MCImage.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs each filter case under Google Benchmark, then hands the same pixel values to a Python child
// that times scipy, and prints both as one table. kCases drives it all: its entries are registered
// as benchmarks, spliced into the Python script and looked up again for the table, joined by name.
// Collector keeps our times while the console report goes out as usual. Python starts only after
// our benchmarks have ended, so the two don't compete for cores.
extern char** environ;

namespace
{
constexpr unsigned kSide = 512;

// Repeatable pseudo-random samples from -1024 to 3071: multiplying spreads the index, and bits 20
// to 31 of the product are kept. With seed 0, k = 0 gives -1024 and k = 1 gives 2531 - 1024 =
// 1507. A seed starts the same sequence 7919 places further on.
std::vector<short> FrameValues(unsigned seed)
{
    std::vector<short> v(size_t(kSide) * kSide);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = short(((k + seed * 7919u) * 2654435761u >> 20) % 4096 - 1024);
    return v;
}

std::unique_ptr<MCImage> Frame(unsigned seed = 0)
{
    std::vector<short> v = FrameValues(seed);
    auto frame = std::make_unique<MCImage>(v.data(), true, kSide, kSide, 0, 0, 1024, 4096);
    frame->CalculateMinMaxValues();
    return frame;
}

// A 5 x 5 smoothing kernel with a sharpened centre.
struct Mask5
{
    int grid[1][7][7] = {};
    int divider = 0, offset = 0;
    tagMASKLIST list{};
    Mask5()
    {
        // The weights are the outer product of k with itself, so they sum to 9 * 9 = 81, the
        // divider, and the centre weighs 9. They fill rows and columns 1 to 5 of the 7 x 7 grid,
        // leaving a border of zeros. TimeScipy's script repeats k and must change with it.
        const int k[5] = {1, 2, 3, 2, 1};
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                divider += grid[0][1 + i][1 + j] = k[i] * k[j];
        // The list points into this object, so a copied Mask5 would still refer to the grid and
        // divider of its source.
        list = tagMASKLIST{2, 1, 0, grid, &divider, &offset, 0, 0};
    }
};

// Each case: our filter and the scipy expression that does the same work.
struct Case
{
    // Also the key of the scipy result, read back with >> and pasted into a Python format string:
    // no spaces, quotes or percent signs.
    const char* name;
    MCImage* (*run)(CImageProc&);
    const char* scipy;
};

// Global because the lambdas in kCases become plain function pointers and so can't capture a mask.
Mask5 gMask;

// A radius r on our side pairs with size 2r + 1 in scipy, so Median(3) meets size=7. For the
// Gaussian, truncate=2 at sigma 1 cuts scipy's kernel to radius 2, five taps.
const Case kCases[] = {
    {"Blur3", [](CImageProc& p) { return p.Blur(1); }, "ndimage.uniform_filter(a, size=3)"},
    {"Median3", [](CImageProc& p) { return p.Median(1); }, "ndimage.median_filter(a, size=3)"},
    {"Median7", [](CImageProc& p) { return p.Median(3); }, "ndimage.median_filter(a, size=7)"},
    {"Min3", [](CImageProc& p) { return p.Min(1); }, "ndimage.minimum_filter(a, size=3)"},
    {"Gaussian1", [](CImageProc& p) { return p.Gaussian(1.0); },
     "ndimage.gaussian_filter(a, sigma=1, truncate=2)"},
    {"Sobel", [](CImageProc& p) { return p.Sobel(); },
     "np.hypot(ndimage.sobel(a.astype(np.float64), 0), ndimage.sobel(a.astype(np.float64), 1))"},
    {"Mask5x5", [](CImageProc& p) { return p.CustomMask(gMask.list); },
     "ndimage.correlate(a, k5 / k5.sum())"},
};

void Filter(benchmark::State& state, const Case* c)
{
    auto frame = Frame();
    for (auto _ : state)
    {
        // Building the processor and freeing the result are part of the measured time; making the
        // frame is not.
        CImageProc proc(frame.get());
        std::unique_ptr<MCImage> out(c->run(proc));
        benchmark::DoNotOptimize(out.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

// 64 frames, one processor each, in a parallel loop limited to the given number of threads.
void SeriesMedian(benchmark::State& state)
{
    std::vector<std::unique_ptr<MCImage>> frames;
    for (unsigned k = 0; k < 64; ++k)
        frames.push_back(Frame(k));
    const int threads = int(state.range(0));
    // The calling thread takes one of the arena's slots, so with 1 it does all the work itself.
    tbb::task_arena arena(threads);
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<MCImage>> results(frames.size());
        arena.execute(
            [&]
            {
                tbb::parallel_for(size_t(0), frames.size(),
                                  [&](size_t k)
                                  {
                                      CImageProc proc(frames[k].get());
                                      // Each index writes only its own slot, so the loop needs no
                                      // lock.
                                      results[k].reset(proc.Median(1));
                                  });
            });
        benchmark::DoNotOptimize(results.data());
    }
    state.SetLabel(std::to_string(threads) + " thread(s)");
    state.SetItemsProcessed(int64_t(state.iterations()) * 64);
}

// Milliseconds per call of each scipy case on the same frame; empty when the interpreter is missing.
std::map<std::string, double> TimeScipy()
{
    std::map<std::string, double> ms;
    char dir[] = "/tmp/bench_filtersXXXXXX";
    if (!mkdtemp(dir)) return ms;
    const std::string data = std::string(dir) + "/frame.raw", out = std::string(dir) + "/times.txt";
    {
        const std::vector<short> v = FrameValues(0);
        // The stream's scope ends before Python starts, so the samples are flushed by then. The
        // script reads them as little-endian 16-bit and reshapes to a literal 512 x 512, which
        // must follow kSide.
        std::ofstream f(data, std::ios::binary);
        f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(short)));
    }
    std::string script = "import sys, timeit\nimport numpy as np\nfrom scipy import ndimage\n"
                         "a = np.fromfile(sys.argv[1], dtype='<i2').reshape(512, 512)\n"
                         "k = np.array([1, 2, 3, 2, 1], dtype=np.float64); k5 = np.outer(k, k)\n"
                         "out = open(sys.argv[2], 'w')\n";
    // autorange picks a repeat count n and returns it with the total seconds t: 50 calls in 0.25 s
    // are written as 5 ms.
    for (const Case& c : kCases)
        script += std::string("n, t = timeit.Timer(lambda: ") + c.scipy + ").autorange()\nout.write('" +
                  c.name + " %f\\n' % (1000 * t / n))\n";
    const char* argv[] = {"/usr/bin/python3", "-c", script.c_str(), data.c_str(), out.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
    {
        int status = 0;
        // The exit status is not consulted: the lines that reached the file count, and without
        // scipy there are none.
        waitpid(pid, &status, 0);
        std::ifstream f(out);
        std::string name;
        double t;
        while (f >> name >> t)
            ms[name] = t;
    }
    std::remove(data.c_str());
    std::remove(out.c_str());
    // rmdir takes only an empty folder, hence the files go first.
    rmdir(dir);
    return ms;
}

// Keeps the mean wall time of every run, by name, beside the console output.
class Collector : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            m_ms[r.benchmark_name()] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1000;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_ms;
};
} // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark((std::string("Filter/") + c.name).c_str(), Filter, &c)
            ->Unit(benchmark::kMillisecond);
    // hardware_concurrency may return 0 when the count is unknown.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    benchmark::RegisterBenchmark("SeriesMedian3x64", SeriesMedian)
        ->Arg(1)
        ->Arg(cores)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const std::map<std::string, double> scipy = TimeScipy();
    std::printf("\n%-12s %12s %12s %10s\n", "filter", "ours ms", "scipy ms", "ours/scipy");
    for (const Case& c : kCases)
    {
        const auto ours = reporter.m_ms.find(std::string("Filter/") + c.name);
        const auto theirs = scipy.find(c.name);
        // A case left out by a benchmark filter on the command line has no time of ours and gets
        // no row; one without a scipy time gets dashes.
        if (ours == reporter.m_ms.end()) continue;
        if (theirs == scipy.end())
            std::printf("%-12s %12.3f %12s %10s\n", c.name, ours->second, "-", "-");
        else
            std::printf("%-12s %12.3f %12.3f %10.2f\n", c.name, ours->second, theirs->second,
                        ours->second / theirs->second);
    }
    // The library builds these names from the argument and the suffix that UseRealTime adds, so
    // they must follow the registration above.
    const auto one = reporter.m_ms.find("SeriesMedian3x64/1/real_time");
    const auto all = reporter.m_ms.find("SeriesMedian3x64/" + std::to_string(cores) + "/real_time");
    if (one != reporter.m_ms.end() && all != reporter.m_ms.end() && cores > 1)
        std::printf("64 frames: %d threads %.1f ms, 1 thread %.1f ms, speed-up %.2f\n", cores, all->second,
                    one->second, one->second / all->second);
    benchmark::Shutdown();
    return 0;
}
