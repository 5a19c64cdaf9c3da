// The full viewer's MPR and series views painted offscreen on a 512 x 512 x 300 CT: a wheel notch in
// the coronal tile to its painted view, beside an axial frame step of the same view (the bound); and
// four series of one study painted with their cross-reference lines, beside the same paint without.
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "NSApplication.h"
#include "NSEvent.h"
#include "NSObject.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSViewMPR.h"
#include "NSViewSeries.h"
#include "ViewerDelegate.h"

#include "BenchProcess.h"
#include "MprViewInputs.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{
// The shell the views ask for the document, and the one that moves a series a frame on the wheel.
class BenchShell : public NSObject, public ViewerDelegate
{
  public:
    BenchShell()
    {
        DicomImage::installImageBridge();
        NSApp->setDelegate(this);
    }
    // The destructor clears the application's delegate whichever object dies, so a copy going out
    // of scope would leave the original shell unregistered while views still ask it for the
    // document.
    BenchShell(const BenchShell&) = delete;
    BenchShell& operator=(const BenchShell&) = delete;
    ~BenchShell() override { NSApp->setDelegate(nullptr); }
    DICOMDocument* getDocument() override { return &document; }
    void onSeriesNextImage(CDicomSeries* series) override { step(series, 1); }
    void onSeriesPreviousImage(CDicomSeries* series) override { step(series, -1); }
    // Steps around the ends of the series: adding n before the remainder keeps a backward step
    // from going below zero. With 300 frames, 299 + 1 gives 600 % 300 = 0, and 0 - 1 gives 299 %
    // 300 = 299. The series must have at least one frame, since n is the divisor.
    static void step(CDicomSeries* series, int by)
    {
        const long n = long(series->GetFrameCount());
        series->SetActiveFrame((unsigned long)((series->GetActiveFrame() + by + n) % n));
    }
    DICOMDocument document;
};

// The CT as the document's active series, its frames decoded and its reconstructions built.
CDicomSeries* OpenCT(benchmark::State& state, BenchShell& shell)
{
    CDicomSeries* series = OpenSeriesFolder(MprViewInputs() / "ct");
    if (!series || series->GetFrameCount() != 300)
    {
        // No DICOMSeries has wrapped the series yet, so it is freed here; deleting null does
        // nothing.
        delete series;
        state.SkipWithError("the CT did not open");
        return nullptr;
    }
    shell.document.addSeries(new DICOMSeries(series));
    shell.document.setActiveSeries(int32_t(shell.document.getSeriesCount() - 1));
    // Asking for each image now keeps the first decoding out of the timed loops.
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
        series->GetImage(i);
    series->CreateCoronalAndSagittalSeries(false);
    // The series is still returned after this error, so the callers that need the reconstructions
    // test GetXZSeries() again.
    if (!series->GetXZSeries() || !series->GetYZSeries()) state.SkipWithError("no reconstructions");
    return series;
}

// Build this only after the shell is registered and the CT is the active series, because the view
// takes its document from the shell. Declared after the shell in each benchmark, it is also
// destroyed before it. The canvas has the size of the view.
struct MPR
{
    NSViewMPR view;
    QImage canvas;
    MPR() : canvas(1500, 560, QImage::Format_RGB32)
    {
        view.resize(1500, 560);
        view.calculateTileSizesAndScales(false);
        view.onSeriesChanged(true);
    }
};

void BM_CoronalTileWheelNotchToPaintedView(benchmark::State& state)
{
    NSUserDefaults::standardUserDefaults().setInteger_forKey(0, QStringLiteral("MPR Mode"));
    BenchShell shell;
    CDicomSeries* series = OpenCT(state, shell);
    if (!series || !series->GetXZSeries()) return;
    MPR mpr;
    // A click makes the coronal tile active; the wheel then moves its series.
    const CRect r = mpr.view.getTile(1)->GetDestRect();
    // Dividing by 2.0 keeps the half: edges at 500 and 999 give 749.5.
    const NSPoint at((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    NSEvent press = NSEvent::mouseEvent(NSEventTypeLeftMouseDown, mpr.view.convertPointToWindow(at), 0, 1, 0);
    mpr.view.dispatchEvent(press);
    NSEvent release = NSEvent::mouseEvent(NSEventTypeLeftMouseUp, mpr.view.convertPointToWindow(at), 0, 1, 0);
    mpr.view.dispatchEvent(release);
    // One untimed paint, so the first timed notch does not carry the cost of the view's first
    // picture.
    mpr.view.render(&mpr.canvas);
    for (auto _ : state)
    {
        NSEvent notch = NSEvent::scrollEvent(mpr.view.convertPointToWindow(at), 0, -1);
        mpr.view.dispatchEvent(notch);
        mpr.view.render(&mpr.canvas);
    }
    // Had the click missed, the notches would have timed another tile, so the run is reported as
    // an error instead of a figure.
    if (mpr.view.getActiveTile() != 1) state.SkipWithError("the coronal tile was not active");
}

void BM_AxialFrameStepToPaintedView(benchmark::State& state)
{
    NSUserDefaults::standardUserDefaults().setInteger_forKey(0, QStringLiteral("MPR Mode"));
    BenchShell shell;
    CDicomSeries* series = OpenCT(state, shell);
    if (!series || !series->GetXZSeries()) return;
    MPR mpr;
    mpr.view.render(&mpr.canvas);
    for (auto _ : state)
    {
        // The step is called directly, with no wheel event to dispatch.
        BenchShell::step(series, 1);
        mpr.view.render(&mpr.canvas);
    }
}

// The CT and three sagittal series of its study in a 2 x 2 series view, the CT active.
void FourSeriesPaint(benchmark::State& state, bool lines)
{
    BenchShell shell;
    CDicomSeries* ct = OpenCT(state, shell);
    if (!ct) return;
    // Static, so the folders outlast one call: whichever benchmark runs first generates the series
    // and the other finds them.
    static QTemporaryDir sagittal;
    const std::string reference = (MprViewInputs() / "ct" / "IM000.dcm").string();
    // Taken while the CT is the active series and before any other is added, so entry 0 is the CT.
    std::vector<DICOMSeries*> shown{shell.document.getSeries()};
    for (int k = 0; k < 3; ++k)
    {
        const std::string folder = sagittal.path().toStdString() + "/s" + std::to_string(k);
        if (!std::filesystem::exists(folder))
        {
            std::filesystem::create_directories(folder);
            RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/tests/mac/viewer/views/series_fixtures.py", "sagittal",
                      folder, reference, std::to_string(10 + k), "300", "512", "0.7"});
        }
        CDicomSeries* s = OpenSeriesFolder(folder);
        if (!s)
        {
            state.SkipWithError("a sagittal series did not open");
            return;
        }
        shell.document.addSeries(new DICOMSeries(s));
        shown.push_back(shell.document.getSeries(shell.document.getSeriesCount() - 1));
    }
    g_bLoadSeriesAutomatically = true;
    NSViewSeries view;
    view.resize(1200, 1000);
    view.setTilesLayoutWithRows_andColumns_andFirstSize(2, 2, 1);
    // Goes from 3 down to 0 so that the CT is dropped last and ends up active.
    for (int i = 3; i >= 0; --i)
        view.dropSeries_RedropInNewTile(shown[size_t(i)], false);
    view.setDrawCrossReferenceLines(lines);
    QImage canvas(view.size(), QImage::Format_RGB32);
    view.render(&canvas);
    for (auto _ : state)
    {
        // Only the CT moves. Both variants take the same steps, so their difference is the cost of
        // the lines.
        BenchShell::step(ct, 1);
        view.render(&canvas);
    }
}

void BM_FourSeriesPaintWithCrossReferenceLines(benchmark::State& state)
{
    FourSeriesPaint(state, true);
}

void BM_FourSeriesPaintWithoutLines(benchmark::State& state)
{
    FourSeriesPaint(state, false);
}
} // namespace

// Fixed counts give both sides of a pair the same number of steps and keep the library from
// calling a benchmark again with growing counts, which would reopen the CT each time.
BENCHMARK(BM_CoronalTileWheelNotchToPaintedView)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_AxialFrameStepToPaintedView)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_FourSeriesPaintWithCrossReferenceLines)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK(BM_FourSeriesPaintWithoutLines)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Set before anything of the viewer starts, and the folder lives until the benchmarks have
    // returned.
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    return RunOffscreenBenchmarks<QApplication>(argc, argv);
}
