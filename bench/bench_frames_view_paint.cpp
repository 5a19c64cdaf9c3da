// The frames view painted through Qt: a 4 x 4 layout of 512 x 512 CT frames with ruler strips, corner
// texts and centimetre bars, once the frames' pictures exist; beside FillUIImage making the 16 pictures
// of those frames (what a paint costs the first time, the bound), in the same run.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FrontEndServices.h"
#include "ITextMeasurer.h"
#include "NSApplication.h"
#include "NSDefaultAnnotation.h"
#include "NSObject.h"
#include "NSViewFrames.h"
#include "QPainterCanvas.h"
#include "ViewerDelegate.h"

#include "BenchProcess.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
class Shell : public NSObject, public ViewerDelegate
{
  public:
    DICOMDocument* getDocument() override { return &document; }
    bool getShowHorizontalRuler() override { return true; }
    bool getShowVerticalRuler() override { return true; }
    DICOMDocument document;
};

std::string Input()
{
    static const std::string path =
        BenchInputs("qm-bench-frames-paint", "ct16.dcm", "make_frames_paint_inputs.py") + "/ct16.dcm";
    return path;
}

// The shell with the series open and active; null (and the benchmark skipped) when it does not open.
Shell* OpenSeries(benchmark::State& state)
{
    static std::unique_ptr<Shell> shell;
    if (!shell)
    {
        DicomImage::installImageBridge();
        NSDefaultAnnotation::readAllDefaultModalities();
        shell = std::make_unique<Shell>();
        NSApp->setDelegate(shell.get());
        if (shell->document.openFile(QString::fromStdString(Input()))) shell->document.setActiveSeries(0);
    }
    DICOMSeries* series = shell->document.getSeries();
    if (!series || series->getDICOMSeries()->GetFrameCount() != 16)
    {
        state.SkipWithError("input not readable");
        return nullptr;
    }
    return shell.get();
}

void PaintFramesView(benchmark::State& state)
{
    if (!OpenSeries(state)) return;
    NSViewFrames view;
    // Tiles of 537 pixels, inner rectangles over 512 less the fit margin: every frame at zoom 1.
    view.resize(2172, 2200);
    view.setTilesLayoutWithRows_andColumns_andFirstSize(4, 4, 1);
    view.calculateTileSizesAndScales(false);
    QImage target(view.width(), view.height(), QImage::Format_RGB32);
    const auto paint = [&]
    {
        QPainter painter(&target);
        QPainterCanvas canvas(painter, *GetTextMeasurer());
        view.displayInCanvas(canvas, &painter);
    };
    paint(); // makes the frames' pictures
    for (auto _ : state)
        paint();
    benchmark::DoNotOptimize(target.constBits());
    state.SetItemsProcessed(state.iterations() * 16);
}

void FillUIImageOfTheFrames(benchmark::State& state)
{
    Shell* shell = OpenSeries(state);
    if (!shell) return;
    CDicomSeries* series = shell->document.getSeries()->getDICOMSeries();
    for (auto _ : state)
        for (unsigned long f = 0; f < 16; ++f)
        {
            CDicomFrame* frame = series->GetFrame(f);
            void* picture =
                FillUIImage(frame->GetDicomFile(), frame->GetImage(), (unsigned long)frame->GetFrameNumber(),
                            true, 0x00FFFF, false, false, 0);
            benchmark::DoNotOptimize(picture);
            DiscardUIImage(picture);
        }
    state.SetItemsProcessed(state.iterations() * 16);
}
} // namespace

BENCHMARK(PaintFramesView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FillUIImageOfTheFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv, [] { NSApplication::sharedApplication(); });
}
