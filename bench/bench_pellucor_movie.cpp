// File > Export > Series To Movie File on a 300-frame 800 x 600 series (frame time 66.7 ms) with every
// burn-in group chosen: the movie writer's time for the whole H.264 movie, finished when it returns.
// Beside it, ffmpeg encoding the same frames, given as PNG pictures, to H.264 in MPEG-4 at the same rate
// (its time includes starting it). Offscreen, with a private home.
//
// Both sides encode with libx264 at its defaults (preset medium, CRF 23); ours draws every picture
// from the series with its burn-in, ffmpeg decodes the PNG pictures of the same frames. Neither side
// is limited in the first pair of rows: libx264 and ffmpeg's PNG decoder take threads for every core
// in both, and our pictures are drawn one after another. The "one_core" twins run both sides on one
// processor (OneCore.h), and the summary gives the ratio of each pair.
#include "BenchProcess.h"
#include "PellucorBenchApp.h"
#include "PellucorSeries.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FrameExport.h"
#include "MovieExport.h"
#include "NSSelectAnnotations.h"
#include "NSUserOptions.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace
{
constexpr unsigned long kFrames = 300;
std::map<std::string, double> g_seconds;
const fs::path kWork = fs::temp_directory_path() / "qm-bench-pellucor-movie";

std::unique_ptr<DICOMSeries> OpenSeries()
{
    const fs::path file = kWork / "movie300.dcm";
    if (!fs::exists(file))
        RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/bench/make_movie_inputs.py", kWork.string()});
    return OpenPellucorSeries(file);
}

void Keep(const char* name, std::chrono::steady_clock::time_point start)
{
    g_seconds[CoreKey(name)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MovieExportWithBurnIn(benchmark::State& state)
{
    for (bool& choice : g_arSelectAnnotations) choice = true;
    std::unique_ptr<DICOMSeries> wrapper = OpenSeries();
    if (!wrapper || wrapper->getFrameCount() != kFrames) return state.SkipWithError("the series did not open");
    for (auto _ : state)
    {
        QTemporaryDir out;
        const auto start = std::chrono::steady_clock::now();
        const MovieExport::Result r = MovieExport::writeMovie(wrapper.get(), out.filePath("movie.mov"));
        Keep("viewer", start);
        if (!r.written || r.frames != kFrames) return state.SkipWithError("the movie was not written");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_MovieExportWithBurnIn)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FfmpegEncodesTheSamePngs(benchmark::State& state)
{
    // The frames as the movie shows them, as PNG pictures.
    for (bool& choice : g_arSelectAnnotations) choice = true;
    std::unique_ptr<DICOMSeries> wrapper = OpenSeries();
    QTemporaryDir pngs;
    FrameExport::Report made;
    if (wrapper) FrameExport::exportSeriesFrames(wrapper.get(), pngs.path(), FrameExport::Format::PNG, made);
    if (made.written != kFrames) return state.SkipWithError("the PNG frames were not made");
    TimeFfmpegFromPngs(state, pngs.path() + "/%04d-movie300.png", "15", kFrames, g_seconds);
}
BENCHMARK(BM_FfmpegEncodesTheSamePngs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_MovieExportWithBurnIn)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_FfmpegEncodesTheSamePngs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv);
    PrintBenchRatio(g_seconds, "viewer", "ffmpeg", "300-frame H.264 movie with burn-in", "ffmpeg from PNGs");
    return 0;
}
