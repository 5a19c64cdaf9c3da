// The frames view's selection and region tools on large frames: a magic-wand click on a 2048 x 2048
// frame until its outline is drawn, beside scipy.ndimage labelling the same threshold mask; a
// 1500 x 1500 region of interest dragged, its statistics made at every move, beside the core's
// statistics of that rectangle alone. All in the same run. scipy labels every part of the mask before
// the clicked one is taken, more than the wand does; scikit-image's 8-connected flood from the clicked
// pixel over the same mask does the wand's work alone and is timed beside it too. Both peers run one
// thread and are timed inside Python, the mask already read.
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CRoi.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "ITextMeasurer.h"
#include "MCRegion.h"
#include "NSApplication.h"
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
#include <fstream>
#include <memory>
#include <string>

namespace
{
class Shell : public NSObject, public ViewerDelegate
{
  public:
    DICOMDocument* getDocument() override { return &document; }
    DICOMDocument document;
};

std::string Folder()
{
    static const std::string d =
        BenchInputs("qm-bench-selection-tools", "wand2048.mask", "make_selection_tools_inputs.py");
    return d;
}

CDicomSeries* OpenSeries(benchmark::State& state)
{
    static std::unique_ptr<Shell> shell;
    if (!shell)
    {
        DicomImage::installImageBridge();
        shell = std::make_unique<Shell>();
        NSApp->setDelegate(shell.get());
        if (shell->document.openFile(QString::fromStdString(Folder() + "/wand2048.dcm")))
            shell->document.setActiveSeries(0);
    }
    DICOMSeries* series = shell->document.getSeries();
    if (!series || !series->getDICOMSeries()->GetImage())
    {
        state.SkipWithError("input not readable");
        return nullptr;
    }
    series->getDICOMSeries()->SetSelectionTolerance(10);
    return series->getDICOMSeries();
}

// One tile of 1024 x 1024 view pixels: the frame at half size.
void LayOut(NSViewFrames& view)
{
    view.resize(1032, 1054);
    view.setTilesLayoutWithRows_andColumns_andFirstSize(1, 1, 1);
    view.calculateTileSizesAndScales(false);
}

void WandClickToDrawnOutline(benchmark::State& state)
{
    CDicomSeries* series = OpenSeries(state);
    if (!series) return;
    NSViewFrames view;
    LayOut(view);
    QImage target(view.width(), view.height(), QImage::Format_RGB32);
    DICOMDocument* doc = view.getDocument();
    const auto paint = [&]
    {
        QPainter painter(&target);
        QPainterCanvas canvas(painter, *GetTextMeasurer());
        view.displayInCanvas(canvas, &painter);
    };
    paint();
    size_t pixels = 0;
    for (auto _ : state)
    {
        doc->newMagicWand_XPos_YPos(series, 1350, 1024);
        paint();
        pixels = series->GetSelectionPixelNum(series->GetRegion());
    }
    state.counters["selected"] = double(pixels);
}

// A Python peer's work on the same mask (`m`, read before the clock starts), timed inside Python (its
// start-up excluded).
void TimePythonOnTheMask(benchmark::State& state, const std::string& imports, const std::string& work)
{
    const std::string folder = Folder();
    const std::string script = "import numpy as np, time\n" + imports + "m = np.fromfile('" + folder +
                               "/wand2048.mask', np.uint8).reshape(2048, 2048)\n"
                               "t = time.perf_counter()\n" +
                               work + "open('" + folder +
                               "/scipy_seconds.txt', 'w').write(repr(time.perf_counter() - t))\n";
    for (auto _ : state)
    {
        RunQuiet({"/usr/bin/python3", "-c", script});
        std::ifstream in(folder + "/scipy_seconds.txt");
        double seconds = 0;
        in >> seconds;
        state.SetIterationTime(seconds);
    }
}

// scipy's 8-connected labelling of the same mask, then the clicked part taken from it.
void ScipyLabelOfTheSameMask(benchmark::State& state)
{
    TimePythonOnTheMask(state, "from scipy import ndimage\n",
                        "labels, n = ndimage.label(m, structure=np.ones((3, 3)))\n"
                        "part = labels == labels[1024, 1350]\n");
}

// scikit-image's 8-connected flood from the clicked pixel over the same mask: the clicked part alone.
void SkimageFloodOfTheSameMask(benchmark::State& state)
{
    TimePythonOnTheMask(state, "from skimage.segmentation import flood\n",
                        "part = flood(m, (1024, 1350), connectivity=2)\n");
}

void RoiDragWithStatisticsPerMove(benchmark::State& state)
{
    CDicomSeries* series = OpenSeries(state);
    if (!series) return;
    series->DeleteAllRois();
    NSViewFrames view;
    LayOut(view);
    view.setScaleFactorOfTile_Scale_Redraw(0, 0.5, false);
    series->CreateRoi(200, 200, 1500, 1500, CPoint(200, 1710), true);
    auto viewPoint = [&](double x, double y)
    {
        NSPoint p(x, y);
        view.imageToScreenOfTile_Point(0, &p);
        return p;
    };
    int moves = 0;
    for (auto _ : state)
    {
        // Pick it up in the middle, drag 40 pixels right in steps of 2 view pixels (4 image pixels),
        // and back.
        view.onMoveROIToolAction_inPoint(0, viewPoint(950, 950));
        for (int k = 1; k <= 10; ++k, ++moves)
            view.onMoveROIToolAction_inPoint(1, viewPoint(950 + 4 * k, 950));
        view.onMoveROIToolAction_inPoint(2, viewPoint(990, 950));
        view.onMoveROIToolAction_inPoint(0, viewPoint(990, 950));
        for (int k = 1; k <= 10; ++k, ++moves)
            view.onMoveROIToolAction_inPoint(1, viewPoint(990 - 4 * k, 950));
        view.onMoveROIToolAction_inPoint(2, viewPoint(950, 950));
    }
    state.SetItemsProcessed(moves);
    state.counters["rois"] = double(series->GetRoiCount());
}

void CoreStatisticsOfTheSameRectangle(benchmark::State& state)
{
    CDicomSeries* series = OpenSeries(state);
    if (!series) return;
    MCImage* image = series->GetImage();
    MCRegion region(image->GetWidth(), image->GetHeight());
    CRect rc(200, 200, 1700, 1700);
    region.NewRegion(rc);
    int n = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(series->GetMinValue(&region) + series->GetMaxValue(&region) +
                                 series->GetMeanValue(&region) + series->GetStdDeviation(&region));
        ++n;
    }
    state.SetItemsProcessed(n);
}
} // namespace

BENCHMARK(WandClickToDrawnOutline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScipyLabelOfTheSameMask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(SkimageFloodOfTheSameMask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(RoiDragWithStatisticsPerMove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CoreStatisticsOfTheSameRectangle)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv, [] { NSApplication::sharedApplication(); });
}
