// The full viewer's frames view stepping through 1,000 frames of a 256 x 256 CT, each frame made
// active and its tile painted (its picture built from the frame as the first showing builds it),
// beside FillUIImage making the pictures of the same frames alone: the bound of the step. Offscreen,
// with a private home.
#include "PellucorBenchApp.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FrontEndServices.h"
#include "NSApplication.h"
#include "NSObject.h"
#include "NSViewFrames.h"
#include "ViewerDelegate.h"

#include "BenchProcess.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr unsigned long kFrames = 1000;

std::string Input()
{
    static const std::string path =
        BenchInputs("qm-bench-pellucor-frames", "frames1000.dcm", "make_frames_view_inputs.py") +
        "/frames1000.dcm";
    return path;
}

// The shell the view asks for its document.
class BenchShell : public NSObject, public ViewerDelegate
{
  public:
    BenchShell() { NSApp->setDelegate(this); }
    ~BenchShell() override { NSApp->setDelegate(nullptr); }
    DICOMDocument* getDocument() override { return &document; }
    DICOMDocument document;
};

CDicomSeries* Open(benchmark::State& state, BenchShell& shell)
{
    DICOMSeries* opened = shell.document.openFile(QString::fromStdString(Input()));
    CDicomSeries* series = opened ? opened->getDICOMSeries() : nullptr;
    if (!series || series->GetFrameCount() != kFrames)
    {
        state.SkipWithError("the frames did not open");
        return nullptr;
    }
    shell.document.setActiveSeries(int32_t(shell.document.getSeriesCount() - 1));
    // Every frame decoded before timing: the step is what is measured, not the file's reading.
    for (unsigned long i = 0; i < kFrames; ++i)
        if (!series->GetImage(i))
        {
            state.SkipWithError("a frame has no image");
            return nullptr;
        }
    return series;
}

void BM_NextFrameToPaintedTile(benchmark::State& state)
{
    BenchShell shell;
    CDicomSeries* series = Open(state, shell);
    if (!series) return;
    NSViewFrames view;
    view.resize(600, 600);
    view.calculateTileSizesAndScales(false);
    QImage canvas(view.size(), QImage::Format_RGB32);
    for (auto _ : state)
    {
        state.PauseTiming();
        series->SetActiveFrame(0);
        DICOMSeries::discardUIImagesOf(series);
        state.ResumeTiming();
        for (unsigned long i = 0; i < kFrames; ++i)
        {
            series->SetActiveFrame(i);
            view.setFirstVisibleFrame(i);
            view.render(&canvas);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}

void BM_FillUIImageOfTheFrames(benchmark::State& state)
{
    BenchShell shell;
    CDicomSeries* series = Open(state, shell);
    if (!series) return;
    for (auto _ : state)
        for (unsigned long i = 0; i < kFrames; ++i)
        {
            CDicomFrame* frame = series->GetFrame(i);
            void* picture = FillUIImage(frame->GetDicomFile(), frame->GetImage(), (unsigned long)frame->GetFrameNumber(),
                                        GetViewOverlays(), 0x00FFFF, false, false, 0);
            benchmark::DoNotOptimize(picture);
            DiscardUIImage(picture);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
} // namespace

BENCHMARK(BM_NextFrameToPaintedTile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FillUIImageOfTheFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    return RunPellucorBenchmarks(argc, argv, [] { Input(); }, {true, false});
}
