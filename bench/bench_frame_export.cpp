// File > Export > Frames To JPEG Files on a 1,000-frame CT file (256 x 256, 16-bit, 0.7 mm pixels) with
// every burn-in group chosen and a distance and an arrow on each frame: the writer's time for all
// frames. Beside it, ImageMagick's mogrify converting the same frames, as PNG pictures, to JPEG files
// (its time includes starting it). Offscreen, with a private home.
//
// Ours does more than mogrify: it draws each picture from the DICOM frame with its burn-in and writes a
// colour JPEG at quality 100, where mogrify decodes a grey PNG and writes a grey JPEG at its default 92.
// In the first pair of rows neither is limited (ours draws and writes one frame after another,
// ImageMagick's OpenMP may take every core within a picture); the "one_core" twins run both on one
// processor (OneCore.h), and the summary gives the ratio of each pair.
#include "BenchProcess.h"
#include "PellucorBenchApp.h"
#include "PellucorSeries.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FrameExport.h"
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
constexpr int kFrames = 1000;
std::map<std::string, double> g_seconds;

const fs::path& Cine()
{
    static const fs::path path =
        ScriptInput("qm-bench-frame-export-cine.dcm",
                    "from pydicom.uid import generate_uid\n"
                    "from bench_inputs import new_dataset, ramp_cine, save\n"
                    "d = new_dataset(); d.PatientName = 'Bench^Frames'; d.SeriesDate = '20261219'\n"
                    "d.StudyInstanceUID = generate_uid(); d.SeriesInstanceUID = generate_uid()\n"
                    "d.PixelSpacing = [0.7, 0.7]\n"
                    "ramp_cine(d, 8, 4, 3)\n"
                    "save(d, sys.argv[1])\n");
    return path;
}

std::unique_ptr<DICOMSeries> OpenCine()
{
    std::unique_ptr<DICOMSeries> wrapper = OpenPellucorSeries(Cine());
    if (!wrapper) return nullptr;
    CDicomSeries* series = wrapper->getDICOMSeries();
    series->SetUnit(1);
    for (unsigned long f = 0; f < series->GetFrameCount(); ++f)
        if (CDicomFrame* frame = series->GetFrame(f))
        {
            frame->CreateDistanceAnnotation(CPoint(20, 200), CPoint(230, 120));
            frame->CreateArrowAnnotation(CPoint(60, 60), CPoint(140, 30));
        }
    return wrapper;
}

void Keep(const char* name, std::chrono::steady_clock::time_point start)
{
    g_seconds[CoreKey(name)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExportFramesToJpegWithBurnIn(benchmark::State& state)
{
    for (bool& choice : g_arSelectAnnotations) choice = true;
    std::unique_ptr<DICOMSeries> wrapper = OpenCine();
    if (!wrapper || wrapper->getFrameCount() != kFrames)
    {
        state.SkipWithError("the cine file did not open");
        return;
    }
    for (auto _ : state)
    {
        QTemporaryDir out;
        FrameExport::Report report;
        const auto start = std::chrono::steady_clock::now();
        FrameExport::exportSeriesFrames(wrapper.get(), out.path(), FrameExport::Format::JPEG, report);
        Keep("export", start);
        if (report.written != kFrames || !report.failed.isEmpty())
        {
            state.SkipWithError("not every frame was written");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ExportFramesToJpegWithBurnIn)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImageMagickConvertsTheSameFrames(benchmark::State& state)
{
    // The frames as the viewer shows them, without burn-in, as PNG pictures.
    for (bool& choice : g_arSelectAnnotations) choice = false;
    std::unique_ptr<DICOMSeries> wrapper = OpenCine();
    QTemporaryDir pngs;
    FrameExport::Report made;
    if (wrapper) FrameExport::exportSeriesFrames(wrapper.get(), pngs.path(), FrameExport::Format::PNG, made);
    if (made.written != kFrames)
    {
        state.SkipWithError("the PNG frames were not made");
        return;
    }
    std::vector<std::string> argv{"mogrify", "-format", "jpg", "-path", ""};
    for (const QString& name : QDir(pngs.path()).entryList({"*.png"}, QDir::Files, QDir::Name))
        argv.push_back((pngs.path() + "/" + name).toStdString());
    for (auto _ : state)
    {
        QTemporaryDir out;
        argv[4] = out.path().toStdString();
        const auto start = std::chrono::steady_clock::now();
        if (RunQuiet(argv) != 0)
        {
            state.SkipWithError("mogrify failed");
            break;
        }
        Keep("mogrify", start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_ImageMagickConvertsTheSameFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_ExportFramesToJpegWithBurnIn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_ONE_CORE(BM_ImageMagickConvertsTheSameFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv, [] { Cine(); });
    PrintBenchRatio(g_seconds, "export", "mogrify", "JPEG export with burn-in");
    return 0;
}
