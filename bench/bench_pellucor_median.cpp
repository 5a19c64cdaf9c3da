// Filter > Median Mask... with radius 1 (a 3 x 3 median) applied to the frame range of a 300-frame
// 512 x 512 series: the dialog answered offscreen, then the series operation over the whole range, done
// when the command returns. Progress is counted per frame through the frames whose image changed.
// Beside it, ImageMagick's -statistic Median 3x3 over the same 300 frames read as raw grey pictures
// (its time includes starting it and reading and writing the frames).
//
// The ratio sets ours beside ImageMagick's filtering alone: its whole run less the same run without the
// filter (started, the frames read and written as they are), timed beside it; the whole run is printed
// too. Ours also keeps every frame's undo copy. In the first rows neither side is limited: our filter
// runs the frames in parallel, ImageMagick's may take OpenMP threads (this filter was seen to run one);
// the "one_core" twins run both on one processor (OneCore.h).
#include "BenchProcess.h"
#include "PellucorBenchApp.h"
#include "PellucorSeries.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "MCImage.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSSelectRadius.h"
#include "NSSlider.h"
#include "NSUserOptions.h"

#include <QAbstractButton>
#include <QApplication>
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
const fs::path kWork = fs::temp_directory_path() / "qm-bench-pellucor-median";

void MakeInputs()
{
    if (!fs::exists(kWork / "median300.dcm") || !fs::exists(kWork / "median300.gray"))
        RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/bench/make_median_inputs.py",
                  kWork.string()});
}

std::unique_ptr<DICOMSeries> OpenSeries()
{
    MakeInputs();
    return OpenPellucorSeries(kWork / "median300.dcm");
}

void Keep(const char* name, std::chrono::steady_clock::time_point start)
{
    g_seconds[CoreKey(name)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MedianDialogOverTheFrameRange(benchmark::State& state)
{
    std::unique_ptr<DICOMSeries> wrapper = OpenSeries();
    CDicomSeries* series = wrapper ? wrapper->getDICOMSeries() : nullptr;
    if (!series || series->GetFrameCount() != kFrames) return state.SkipWithError("the series did not open");
    SetApplyProcessingToRange(true);
    series->SetFrameRangeFrom(0);
    series->SetFrameRangeTo(kFrames - 1);
    NSMacTestDriver driver;
    unsigned long changed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<MCImage*> before;
        for (unsigned long i = 0; i < kFrames; ++i)
            before.push_back(series->GetFrame(i)->GetImage());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        NSSelectRadius dialog;
        dialog.setType(3);
        dialog.setSeries(series);
        driver.answerModal(
            [&dialog](QWidget*)
            {
                dialog.outlet<NSSlider>("sliderRadius")->setIntValue(1);
                dialog.onButtonOK();
            });
        if (dialog.runModal() != 0) series->FilterMedianMask(dialog.getRadius());
        Keep("viewer", start);
        state.PauseTiming();
        changed = 0;
        for (unsigned long i = 0; i < kFrames; ++i)
            changed += series->GetFrame(i)->GetImage() != before[i] ? 1 : 0;
        series->Undo();
        state.ResumeTiming();
        if (changed != kFrames) return state.SkipWithError("not every frame of the range was filtered");
    }
    state.counters["frames"] = double(changed);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_MedianDialogOverTheFrameRange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ImageMagick over the raw frames, with the 3 x 3 median or (`filter` false) without it.
void TimeImageMagick(benchmark::State& state, bool filter)
{
    MakeInputs();
    for (auto _ : state)
    {
        QTemporaryDir out;
        std::vector<std::string> argv{"convert", "-size", "512x512",
                                      "-depth",  "8",     "gray:" + (kWork / "median300.gray").string()};
        if (filter) argv.insert(argv.end(), {"-statistic", "Median", "3x3"});
        argv.push_back("gray:" + (out.path() + "/median.gray").toStdString());
        const auto start = std::chrono::steady_clock::now();
        if (RunQuiet(argv) != 0) return state.SkipWithError("ImageMagick failed");
        Keep(filter ? "imagemagick" : "imagemagick copy", start);
        if (fs::file_size((out.path() + "/median.gray").toStdString()) != kFrames * 512 * 512)
            return state.SkipWithError("ImageMagick did not write 300 frames");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}

void BM_ImageMagickMedian3x3(benchmark::State& state)
{
    TimeImageMagick(state, true);
}
BENCHMARK(BM_ImageMagickMedian3x3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickCopyWithoutFilter(benchmark::State& state)
{
    TimeImageMagick(state, false);
}
BENCHMARK(BM_ImageMagickCopyWithoutFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_MedianDialogOverTheFrameRange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_ONE_CORE(BM_ImageMagickMedian3x3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_ImageMagickCopyWithoutFilter)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv);
    for (const std::string cores : {"", " (one core)"})
        if (g_seconds.count("imagemagick" + cores) && g_seconds.count("imagemagick copy" + cores))
        {
            std::printf("ImageMagick%s: whole run %.0f ms, the same run without the filter %.0f ms\n",
                        cores.c_str(), g_seconds["imagemagick" + cores] * 1000,
                        g_seconds["imagemagick copy" + cores] * 1000);
            g_seconds["imagemagick filter" + cores] =
                g_seconds["imagemagick" + cores] - g_seconds["imagemagick copy" + cores];
        }
    PrintBenchRatio(g_seconds, "viewer", "imagemagick filter",
                    "3 x 3 median over 300 frames of 512 x 512: viewer", "ImageMagick's filter alone");
    return 0;
}
