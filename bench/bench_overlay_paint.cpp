// Painting the frames view: a 4 x 4 layout of 512 x 512 CT tiles with corner texts, rulers and 20
// measurements on every frame, beside the same paint with every overlay switched off, in one run. The
// difference is what the overlays cost a paint.
#include "CAnnotation.h"
#include "CDicomDoc.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CRoi.h"
#include "FrameBitmaps.h"
#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"

#include "BenchProcess.h"
#include "DocumentSeries.h"
#include "OffscreenBench.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Draws one prepared view into an image in memory, with the overlay switches as the only
// difference between the two benchmarks. Scene opens the input and puts the measurements on its
// frames. Paint() builds it once, on its first call and outside the timed loop, and both
// benchmarks share it. Paint() also sets the global switches and the global text measurer, so two
// paints must not run at the same time.
std::string Input()
{
    static const std::string path =
        BenchInputs("qm-bench-overlays", "ct16.dcm", "make_overlay_inputs.py") + "/ct16.dcm";
    return path;
}

// Twelve distances, six angles and two ROIs spread over a frame.
void Measure(CDicomFrame& frame)
{
    _MRGBQUAD orange{0, 128, 255, 0};
    for (int i = 0; i < 12; ++i)
        frame.CreateDistanceAnnotation(CPoint(20 + 30 * i, 40 + 20 * i), CPoint(200 + 20 * i, 60 + 25 * i))
            ->SetColor(orange);
    for (int i = 0; i < 6; ++i)
        frame
            .CreateAngleAnnotation(CPoint(100 + 50 * i, 300), CPoint(140 + 50 * i, 300),
                                   CPoint(100 + 50 * i, 250))
            ->SetColor(orange);
    // The first ROI is a rectangle from (60, 380) to (160, 460); the second is not, and lies 200
    // further right. The area is a fixed figure, not computed from pixels.
    for (int i = 0; i < 2; ++i)
    {
        CRoi roi;
        roi.SetIsRectangle(i == 0);
        roi.SetROIRect(CRect(60 + 200 * i, 380, 160 + 200 * i, 460));
        roi.SetROITextPoint(CPoint(60 + 200 * i, 465));
        roi.SetROIArea(12.5);
        frame.AddRoi(roi);
    }
}

struct Scene
{
    // doc is declared before view, so it is built first and outlives the view that holds its
    // address.
    Scene() : view(&doc)
    {
        view.OnCreate(4, 4);
        view.OnSize(1600, 1222);
        CDicomSeries* pSeries = OpenSeriesInto(doc, Input());
        if (!pSeries) return;
        for (unsigned long f = 0; f < pSeries->GetFrameCount(); ++f)
            if (CDicomFrame* pFrame = pSeries->GetFrame(f)) Measure(*pFrame);
        // Sixteen frames give each tile of the 4 x 4 layout one to draw.
        ok = pSeries->GetFrameCount() == 16;
    }
    CDicomDoc doc;
    CDicomImageView view;
    bool ok = false;
};

void Paint(benchmark::State& state, bool bOverlays)
{
    static Scene scene;
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    // Starting from fresh switches keeps the previous benchmark's settings from carrying over.
    g_DisplaySwitches = CDisplaySwitches();
    g_DisplaySwitches.bShowAnnotations = bOverlays;
    g_DisplaySwitches.bShowTextsAndArrows = bOverlays;
    g_DisplaySwitches.bShowMeasurements = bOverlays;
    QtTextMeasurer measurer;
    SetTextMeasurer(&measurer);
    QImage image(1600, 1222, QImage::Format_RGB32);
    for (auto _ : state)
    {
        // Made anew in each pass: an image takes one active painter at a time, and the destructor
        // ends the painting.
        QPainter painter(&image);
        QPainterCanvas canvas(painter, measurer);
        scene.view.OnDraw(canvas);
    }
    // The measurer is a local, so the global pointer is cleared before it goes out of scope.
    SetTextMeasurer(nullptr);
    state.counters["tiles"] = 16;
}

void BM_PaintWithOverlays(benchmark::State& state)
{
    Paint(state, true);
}
BENCHMARK(BM_PaintWithOverlays)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PaintOverlaysOff(benchmark::State& state)
{
    Paint(state, false);
}
BENCHMARK(BM_PaintOverlaysOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QGuiApplication>(argc, argv, InstallFrameBitmapServices);
}
