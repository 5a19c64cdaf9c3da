// Cine and level/window in the frames view, in one run: Fast Forward over 1,000 frames of 512 x 512
// 16-bit pixels (frames painted per second) beside decoding and filling the bitmaps of the same frames;
// Play at a Frame Time of 33.3 ms against its 30 frames per second; a level/window drag's release on a
// 4 x 4 layout until its tiles are painted, beside one bitmap fill per tile.
//
// Fast Forward decodes the frames ahead on threads of their own while the bound decodes and fills one
// frame after another on one: the "one_core" twins of both run on one processor (OneCore.h), where the
// bound is what a step cannot go below.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDisplaySwitches.h"
#include "CommandIds.h"
#include "FillUIImage.h"
#include "FrameBitmaps.h"
#include "MCImage.h"
#include "MouseTools.h"
#include "QPainterCanvas.h"
#include "QtTextMeasurer.h"
#include "WinInput.h"

#include "BenchProcess.h"
#include "OneCore.h"
#include "DocumentSeries.h"
#include "OffscreenBench.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Input()
{
    static const std::string path =
        BenchInputs("qm-bench-cine", "cine1000.dcm", "make_cine_inputs.py") + "/cine1000.dcm";
    return path;
}

// A frames view of the cine series, painted into an image the way its window would be.
struct Scene
{
    explicit Scene(unsigned nTiles) : view(&doc)
    {
        view.OnCreate(nTiles, nTiles);
        view.OnSize(1024, 1046);
        CDicomSeries* pSeries = OpenSeriesInto(doc, Input());
        if (!pSeries) return;
        ok = pSeries->GetFrameCount() == 1000;
        view.m_fnInvalidate = [](bool) {};
    }
    void Paint()
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter, measurer);
        view.OnDraw(canvas);
    }
    QtTextMeasurer measurer;
    QImage image{1024, 1046, QImage::Format_RGB32};
    CDicomDoc doc;
    CDicomImageView view;
    bool ok = false;
};

void BM_CineFastForward(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh series each run: every frame is read, decoded and filled as the cine reaches it.
        auto scene = std::make_unique<Scene>(1);
        if (!scene->ok)
        {
            state.SkipWithError("input not readable");
            return;
        }
        scene->doc.m_fnCineFrameShown = [&] {
            scene->Paint();
            ++frames;
        };
        state.ResumeTiming();
        scene->doc.OnCmdMsg(ID_PLAY_FAST_FORWARD, CN_COMMAND, nullptr, nullptr);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CineFastForward)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_DecodeAndFillUIImage(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pSeries = std::make_unique<CDicomSeries>();
        CStringA path(Input().c_str());
        if (!pSeries->OpenFile(path))
        {
            state.SkipWithError("input not readable");
            return;
        }
        state.ResumeTiming();
        for (unsigned long f = 0; f < pSeries->GetFrameCount(); ++f)
        {
            CDicomFrame* pFrame = pSeries->GetFrame(f);
            MCImage* pImage = pFrame ? pFrame->GetImage() : nullptr;
            auto bitmap = FillUIImage(pFrame->GetDicomFile(), pImage, false, false, 0);
            benchmark::DoNotOptimize(bitmap.get());
            ++frames;
        }
        state.PauseTiming();
        pSeries.reset();
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndFillUIImage)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_CineFastForward)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_DecodeAndFillUIImage)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_CinePlay33ms(benchmark::State& state)
{
    static Scene scene(1);
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state)
    {
        // The last 60 frames: two seconds at the file's 30 frames per second.
        scene.doc.SetActiveFrame(939);
        scene.doc.m_fnCineFrameShown = [&] {
            scene.Paint();
            ++frames;
        };
        scene.doc.OnCmdMsg(ID_PLAY, CN_COMMAND, nullptr, nullptr);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["target frames/s"] = 1000.0 / scene.doc.GetCineInterval();
}
BENCHMARK(BM_CinePlay33ms)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_LevelWindowReleaseToPaintedTiles(benchmark::State& state)
{
    static Scene scene(4);
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    CPoint cursor;
    SetCursorPosHook([&] { return cursor; });
    g_nMouseTool = TOOL_LEVEL_WINDOW;
    const CPoint a = scene.view.GetMode().GetTile(0)->m_rcDest.CenterPoint();
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        cursor = a;
        scene.view.OnLButtonDown(MK_LBUTTON, a);
        scene.view.OnMouseMove(MK_LBUTTON, CPoint(a.x + 20, a.y + 10));
        const CPoint end(a.x + 10 + (step++ % 2) * 20, a.y);
        state.ResumeTiming();
        // The release applies the window to the series; the paint fills the 16 tiles' bitmaps again.
        scene.view.OnLButtonUp(0, end);
        scene.Paint();
    }
    SetCursorPosHook(nullptr);
    g_nMouseTool = TOOL_PAN_HAND;
    state.counters["tiles"] = 16;
}
BENCHMARK(BM_LevelWindowReleaseToPaintedTiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FillUIImagePerTile(benchmark::State& state)
{
    static Scene scene(4);
    if (!scene.ok)
    {
        state.SkipWithError("input not readable");
        return;
    }
    std::vector<CDicomFrame*> frames;
    for (unsigned long f = 0; f < 16; ++f)
        if (CDicomFrame* pFrame = scene.doc.GetActiveSeries()->GetFrame(f); pFrame && pFrame->GetImage())
            frames.push_back(pFrame);
    for (auto _ : state)
        for (CDicomFrame* pFrame : frames)
        {
            auto bitmap = FillUIImage(pFrame->GetDicomFile(), pFrame->GetImage(), false, false, 0);
            benchmark::DoNotOptimize(bitmap.get());
        }
    state.counters["tiles"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_FillUIImagePerTile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QGuiApplication>(argc, argv, InstallFrameBitmapServices);
}
