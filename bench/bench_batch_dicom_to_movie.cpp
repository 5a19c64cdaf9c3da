// Batch > DICOM To Movie on a folder holding one 300-frame 512 x 512 file (frame time 66.7 ms): the
// window's whole run (scan, opening the file, every frame's picture, the H.264 movie finished). Beside
// it, ffmpeg encoding the same frames, given as PNG pictures, to H.264 in MPEG-4 at the same rate (its
// time includes starting it). Offscreen, with a private home.
//
// Both sides encode with libx264 at its defaults (preset medium, CRF 23); ours also reads the file and
// draws every picture, ffmpeg decodes the PNG pictures of the same frames. Neither side is limited in
// the first pair of rows: libx264 and ffmpeg's PNG decoder take threads for every core in both, and our
// pictures are drawn one after another. The "one_core" twins run both sides on one processor
// (OneCore.h), and the summary gives the ratio of each pair.
#include "BenchProcess.h"
#include "DICOMSeries.h"
#include "FrameExport.h"
#include "NSBatchConvertDICOMToVideo.h"
#include "NSMacTestDriver.h"
#include "NSSelectAnnotations.h"
#include "PellucorBenchApp.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace
{
constexpr unsigned long kFrames = 300;
std::map<std::string, double> g_seconds;
const fs::path kWork = fs::temp_directory_path() / "qm-bench-batch-dicom-to-movie";
const fs::path kFile = kWork / "cine512.dcm";

void Keep(const char* name, std::chrono::steady_clock::time_point start)
{
    g_seconds[CoreKey(name)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BatchDicomToMovie(benchmark::State& state)
{
    NSMacTestDriver driver; // answers the progress session
    for (auto _ : state)
    {
        fs::remove(kWork / "cine512.mov");
        NSBatchConvertDICOMToVideo window;
        window.setOptions(BatchOptions{QString::fromStdString(kWork.string()), false, false, false});
        const auto start = std::chrono::steady_clock::now();
        window.onButtonConvert();
        Keep("viewer", start);
        if (window.processedFiles().isEmpty()) return state.SkipWithError("the movie was not written");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_BatchDicomToMovie)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FfmpegEncodesTheSamePngs(benchmark::State& state)
{
    for (bool& choice : g_arSelectAnnotations) choice = false;
    DICOMSeries wrapper;
    QTemporaryDir pngs;
    FrameExport::Report made;
    if (wrapper.openFile(QString::fromStdString(kFile.string())))
        FrameExport::exportSeriesFrames(&wrapper, pngs.path(), FrameExport::Format::PNG, made);
    wrapper.clear();
    if (made.written != kFrames) return state.SkipWithError("the PNG frames were not made");
    TimeFfmpegFromPngs(state, pngs.path() + "/%04d-cine512.png", "15", kFrames, g_seconds);
}
BENCHMARK(BM_FfmpegEncodesTheSamePngs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_BatchDicomToMovie)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_FfmpegEncodesTheSamePngs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv, [] {
        fs::create_directories(kWork);
        if (!fs::exists(kFile))
            RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/bench/make_movie_inputs.py", kWork.string(),
                      "512", "512", "cine512.dcm"});
    });
    PrintBenchRatio(g_seconds, "viewer", "ffmpeg", "batch DICOM to movie, 300 frames of 512 x 512",
                    "ffmpeg from PNGs");
    return 0;
}
