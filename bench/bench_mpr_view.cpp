// The MPR view painted on an image through Qt. One wheel notch in the coronal tile of a 512 x 512 x 300
// CT (the plane steps, the reconstructions' cached pictures go, the three tiles are painted again),
// beside one axial frame step with its paint, which bounds it; and a paint of the four-tile mode
// whose scout carries the localizer lines of all 500 slices, beside the same paint with only the
// active slice's line.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomMPRView.h"
#include "CDicomSeries.h"
#include "CWinApp.h"
#include "CommandIds.h"
#include "FrameBitmaps.h"
#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"

#include "BenchProcess.h"
#include "MprViewInputs.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A document with one series in an MPR view of 1600 x 1000 pixels that is the active view.
struct Scene
{
    Scene(const fs::path& folder, bool bFourTiles) : view(&doc)
    {
        AfxGetApp()->WriteProfileInt(u"Settings", u"MPR Mode", bFourTiles ? 1 : 0);
        CDicomSeries* pSeries = OpenSeriesFolder(folder);
        if (!pSeries) return;
        if (bFourTiles)
        {
            scout.reset(OpenSeriesFolder(folder / "scout"));
            if (!scout || !pSeries->SelectScoutLocalizer(scout.get())) return;
        }
        doc.AddSeries(pSeries);
        view.OnCreate();
        view.OnSize(1600, 1000);
        doc.SetActiveView(&view);
        doc.CreateOrientationVolumes(false);
        series = pSeries;
        ok = pSeries->GetXZSeries() && pSeries->GetYZSeries();
    }
    ~Scene() { doc.SetActiveView(nullptr); }
    void Paint()
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter, measurer);
        view.OnDraw(canvas);
    }
    CDicomDoc doc;
    CDicomMPRView view;
    std::unique_ptr<CDicomSeries> scout;
    CDicomSeries* series = nullptr;
    bool ok = false;
    QtTextMeasurer measurer;
    QImage image{1600, 1000, QImage::Format_RGB32};
};

Scene& Volume()
{
    static Scene scene(MprViewInputs() / "ct", false);
    return scene;
}

Scene& Localizers()
{
    static Scene scene(MprViewInputs() / "loc", true);
    return scene;
}

// Makes a tile the active one by a click, then turns the wheel a notch back and forth, so the plane
// stays in the middle of the volume.
void WheelNotches(benchmark::State& state, int tile)
{
    Scene& s = Volume();
    if (!s.ok)
    {
        state.SkipWithError("no reconstructions");
        return;
    }
    s.view.OnLButtonDown(MK_LBUTTON, s.view.GetMode().GetTile(tile)->m_rcDest.TopLeft() + CPoint(5, 5));
    s.view.OnLButtonUp(0, s.view.GetMode().GetTile(tile)->m_rcDest.TopLeft() + CPoint(5, 5));
    s.Paint();
    short delta = 120;
    for (auto _ : state)
    {
        s.view.OnMouseWheel(0, delta, CPoint());
        s.Paint();
        delta = static_cast<short>(-delta);
    }
}

// The coronal tile.
void BM_WheelNotchCoronal(benchmark::State& state)
{
    WheelNotches(state, 1);
}
BENCHMARK(BM_WheelNotchCoronal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The axial tile.
void BM_AxialFrameStep(benchmark::State& state)
{
    WheelNotches(state, 0);
}
BENCHMARK(BM_AxialFrameStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PaintScout(benchmark::State& state, bool bAll)
{
    Scene& s = Localizers();
    if (!s.ok)
    {
        state.SkipWithError("no reconstructions");
        return;
    }
    if (s.view.GetShowAllLocalizerLines() != bAll)
        s.view.OnCmdMsg(ID_ALL_LOCALIZER_LINES, CN_COMMAND, nullptr, nullptr);
    for (auto _ : state)
        s.Paint();
    state.counters["frames"] = static_cast<double>(s.series->GetFrameCount());
}

void BM_PaintAllLocalizerLines(benchmark::State& state)
{
    PaintScout(state, true);
}
BENCHMARK(BM_PaintAllLocalizerLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PaintActiveLocalizerLine(benchmark::State& state)
{
    PaintScout(state, false);
}
BENCHMARK(BM_PaintActiveLocalizerLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // The view reads and writes its mode in a profile of its own.
    QTemporaryDir home;
    return RunOffscreenBenchmarks<QApplication>(argc, argv,
                                                [&home]
                                                {
                                                    qputenv("TARNWICK_HOME", home.path().toLocal8Bit());
                                                    InitWinApplication();
                                                    InstallFrameBitmapServices();
                                                });
}
