// Isosurface extraction of a 512 x 512 x 300 volume (a ball in a ramp) with eight workers and with
// one, beside scikit-image's marching cubes of the same voxels timed in the same run; the peak
// resident memory after each is reported as a counter.
#include "MCIsosurface.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr size_t kW = 512, kH = 512, kD = 300;

const std::vector<float>& Volume()
{
    static const std::vector<float> v = []
    {
        std::vector<float> out(kW * kH * kD);
        for (size_t k = 0; k < kD; ++k)
            for (size_t j = 0; j < kH; ++j)
                for (size_t i = 0; i < kW; ++i)
                {
                    const double d = std::sqrt((i - 256.0) * (i - 256.0) + (j - 256.0) * (j - 256.0) +
                                               (k - 150.0) * (k - 150.0) * 3.0);
                    out[(k * kH + j) * kW + i] = float(std::fmin(1.0, std::fmax(0.0, 1.2 - d / 200.0)));
                }
        return out;
    }();
    return v;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_Isosurface(benchmark::State& state)
{
    const auto& v = Volume();
    MCIsosurface surface;
    for (auto _ : state)
    {
        surface.Build(v.data(), kW, kH, kD, 0.5f, int(state.range(0)));
        benchmark::DoNotOptimize(surface.GetVertexCount());
    }
    state.counters["vertices"] = double(surface.GetVertexCount());
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Isosurface)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// scikit-image's marching cubes of the same voxels; the time includes Python reading the file.
void BM_SkimageMarchingCubes(benchmark::State& state)
{
    const std::string path = "/tmp/qm_bench_isosurface.f32";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(Volume().data()), std::streamsize(Volume().size() * sizeof(float)));
    }
    const std::string script = "import sys, numpy as np\n"
                               "from skimage import measure\n"
                               "v = np.fromfile(sys.argv[1], np.float32).reshape(300, 512, 512)\n"
                               "measure.marching_cubes(v, 0.5)\n";
    for (auto _ : state)
        if (RunQuiet({"/usr/bin/python3", "-c", script, path}) != 0) state.SkipWithError("marching_cubes failed");
    std::remove(path.c_str());
}
BENCHMARK(BM_SkimageMarchingCubes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

BENCHMARK_MAIN();
