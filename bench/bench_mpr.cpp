// Coronal and sagittal reconstruction of a 512-slice 512 x 512 CT of the sample disc's phantom (the disc's
// own CT samples it at 128 x 128): the series' CreateCoronalAndSagittalSeries on one thread and on all
// cores, beside numpy slicing the same volume (every row and column cut, stretched linearly along the
// stack to the same depth and rounded) in the same run. The images of one thread and of all cores are
// checked equal once, and their digest printed to compare builds.
#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "CDicomTag.h"
#include "CVolumeCut.h"
#include "CDicomFrame.h"
#include "MCImage.h"

#include "BenchDicom.h"
#include "BenchProcess.h"

#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kSize = 512, kSlices = 512;
// The phantom's field of view (128 pixels of 1.5 mm) at 512 pixels.
constexpr double kSpacing = 1.5 * 128 / kSize, kThickness = 0.5;

fs::path g_folder;
std::map<std::string, double> g_seconds;
std::vector<std::string> g_files;

// The sample disc's phantom in Hounsfield units: a water cylinder with a bone ring, a fat ellipse and
// contrast spheres.
double PhantomHU(double x, double y, double z)
{
    const double r = std::hypot(x, y);
    if (r > 90) return -1000;
    double hu = 0;
    if (r > 80) hu = 700;
    if ((x + 25) * (x + 25) / 400 + (y - 10) * (y - 10) / 900 < 1) hu = -100;
    if (std::hypot(x - 30, y + 20, z - 80) < 15) hu = 300;
    if (std::hypot(x - 5, y + 45, z - 40) < 8) hu = 1200;
    return hu;
}

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The slices as files, and the volume as raw little-endian 16-bit samples for numpy.
bool MakeVolume()
{
    char tmpl[] = "/tmp/bench_mpr_XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_folder = tmpl;
    const std::string study = NewUID(CDicom::m_strStudyUIDRoot), series = NewUID(CDicom::m_strSeriesUIDRoot);
    std::ofstream raw(g_folder / "volume.raw", std::ios::binary);
    std::vector<unsigned char> pixels(size_t(kSize) * kSize * 2);
    for (int slice = 0; slice < kSlices; ++slice)
    {
        const double z = slice * kThickness;
        for (int row = 0; row < kSize; ++row)
            for (int col = 0; col < kSize; ++col)
            {
                const double x = (col - kSize / 2 + 0.5) * kSpacing, y = (row - kSize / 2 + 0.5) * kSpacing;
                const double hu = std::hypot(x, y) > 95 ? -1024 : PhantomHU(x, y, z);
                const auto stored = uint16_t(std::clamp<long>(std::lround(hu + 1024), 0, 4095));
                pixels[(size_t(row) * kSize + col) * 2] = uint8_t(stored & 0xFF);
                pixels[(size_t(row) * kSize + col) * 2 + 1] = uint8_t(stored >> 8);
            }
        raw.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        const std::string path = (g_folder / ("IM" + std::to_string(slice + 1))).string();
        CDicomFile file(path.c_str(), "1.2.840.10008.1.2.1", NewUID(CDicom::m_strSOPInstanceUIDRoot).c_str(),
                        study.c_str(), series.c_str(), kSize, kSize, CDicomHeader::FILEMODE_MONO16,
                        pixels.data());
        PutText(file, 0x0008, 0x0060, "CT");
        PutText(file, 0x0020, 0x0013, std::to_string(slice + 1));
        PutText(file, 0x0020, 0x0032,
            Number(-kSize / 2 * kSpacing) + "\\" + Number(-kSize / 2 * kSpacing) + "\\" + Number(z));
        PutText(file, 0x0020, 0x0037, "1\\0\\0\\0\\1\\0");
        PutText(file, 0x0020, 0x1041, Number(z));
        PutText(file, 0x0028, 0x0030, Number(kSpacing) + "\\" + Number(kSpacing));
        PutText(file, 0x0018, 0x0050, Number(kThickness));
        PutSoftTissueWindow(file);
        if (!file.WriteFile(CStringA(path.c_str()))) return false;
        g_files.push_back(path);
    }
    return bool(raw);
}

std::unique_ptr<CDicomSeries> OpenSeries()
{
    std::vector<CDicomFile*> files;
    for (const std::string& f : g_files)
    {
        if (CDicomFile* file = ReadSeriesFile(f, false)) files.push_back(file);
    }
    return std::make_unique<CDicomSeries>(files);
}

// state.range(0): threads, 0 for all cores.
void BM_CoronalAndSagittalSeries(benchmark::State& state)
{
    const size_t threads =
        state.range(0) ? size_t(state.range(0)) : std::max(1u, std::thread::hardware_concurrency());
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    auto series = OpenSeries();
    if (series->GetFrameCount() != kSlices)
    {
        state.SkipWithError("the CT files could not be read");
        return;
    }
    double total = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        series->CreateCoronalAndSagittalSeries(true);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!series->GetXZSeries() || !series->GetYZSeries())
        {
            state.SkipWithError("no reconstruction was built");
            return;
        }
        benchmark::DoNotOptimize(series->GetXZSeries()->GetFrameCount());
    }
    g_seconds[state.range(0) == 1 ? "one thread" : "all cores"] = total / double(state.iterations());
    state.counters["threads"] = double(threads);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kSize);
}

// The same cuts with numpy: each row and column slice of the volume sampled every `step` slices
// along the stack, linearly between the two slices around each sample, rounded to 16-bit samples, on
// numpy's one thread. The script times itself, without its start-up and the reading of the volume.
void BM_NumpyReslice(benchmark::State& state)
{
    const std::string script = R"(
import sys, time
import numpy as np
folder, slices, size, samples = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
step = float(sys.argv[5])
v = np.fromfile(folder + '/volume.raw', '<u2').reshape(slices, size, size)
start = time.perf_counter()
t = np.minimum(np.arange(samples) * step, slices - 1)
j = np.minimum(t.astype(np.intp), slices - 1)
j1 = np.minimum(j + 1, slices - 1)
f = (t - j)[:, None]
for i in range(size):
    for cut in (v[:, i, :], v[:, :, i]):
        a = cut[j].astype(np.float64)
        out = np.rint(a + (cut[j1] - a) * f).astype(np.uint16)
open(folder + '/numpy_seconds.txt', 'w').write(str(time.perf_counter() - start))
)";
    const double step = kSpacing / kThickness;
    const unsigned samples = CVolumeCut::SpacedLength(kSlices, step);
    char stepText[32];
    std::snprintf(stepText, sizeof stepText, "%.17g", step);
    double total = 0;
    for (auto _ : state)
    {
        if (RunQuiet({"/usr/bin/python3", "-c", script, g_folder.string(), std::to_string(kSlices),
                      std::to_string(kSize), std::to_string(samples), stepText}) != 0)
        {
            state.SkipWithError("numpy and scipy could not run");
            return;
        }
        double seconds = 0;
        std::ifstream(g_folder / "numpy_seconds.txt") >> seconds;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_seconds["numpy"] = total / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kSize);
}
} // namespace

BENCHMARK(BM_CoronalAndSagittalSeries)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_NumpyReslice)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// A digest of every reconstructed image's pixels, so a change of speed can be shown to keep the images.
uint64_t OutputDigest(size_t threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    auto series = OpenSeries();
    series->CreateCoronalAndSagittalSeries(true);
    uint64_t h = 1469598103934665603ull;
    for (CDicomSeries* s : {series->GetXZSeries(), series->GetYZSeries()})
        for (unsigned long n = 0; s && n < s->GetFrameCount(); ++n)
        {
            MCImage* image = s->GetFrame(n)->GetImage();
            const unsigned char* bits = image->GetImageBits();
            const size_t size =
                size_t(image->GetWidth()) * image->GetHeight() * (image->GetImageBitCount() / 8);
            for (size_t k = 0; k < size; ++k)
                h = (h ^ bits[k]) * 1099511628211ull;
        }
    return h;
}

int main(int argc, char** argv)
{
    if (!MakeVolume())
    {
        std::fprintf(stderr, "could not write the CT volume\n");
        return 1;
    }
    const uint64_t one = OutputDigest(1),
                   all = OutputDigest(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("pixel digest of the reconstructions: %016llx (all cores %s)\n", (unsigned long long)one,
                one == all ? "the same" : "DIFFERENT");
    if (one != all) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto ratio = [](const char* a, const char* b)
    {
        if (g_seconds.count(a) && g_seconds.count(b) && g_seconds[b] > 0)
            std::printf("%-34s %8.3f s / %8.3f s = %.2f\n", (std::string(a) + " / " + b).c_str(),
                        g_seconds[a], g_seconds[b], g_seconds[a] / g_seconds[b]);
    };
    std::printf("\ncoronal and sagittal of %d x %d x %d, %u threads on all cores:\n", kSize, kSize, kSlices,
                std::max(1u, std::thread::hardware_concurrency()));
    ratio("one thread", "all cores");
    ratio("one thread", "numpy");
    std::error_code ec;
    fs::remove_all(g_folder, ec);
    return 0;
}
