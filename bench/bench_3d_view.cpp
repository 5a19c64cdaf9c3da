// "Create 3D Model" of a 512 x 512 x 300 CT in the 3D view with all three models shown, on Mesa's
// software renderer, until each model window has drawn its first picture; beside it the two steps it
// cannot go below: the volume build alone, and the volume build with the isosurface extraction.
//
// Without a display the program runs itself again under xvfb-run.
#include "C3DView.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CWinApp.h"
#include "MCIsosurface.h"
#include "MCVolume.h"
#include "MCWnd3D.h"
#include "WinServices.h"

#include "BenchProcess.h"
#include "GlContexts.h"
#include "BenchDisplay.h"
#include "MprViewInputs.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A document with the CT and a 3D view of 1200 x 420 showing the three models, in a shown window.
struct Scene
{
    static Scene& Get()
    {
        static Scene scene;
        return scene;
    }
    Scene()
    {
        AfxGetApp()->WriteProfileInt(u"Settings", u"Show Isosurface", 1);
        AfxGetApp()->WriteProfileInt(u"Settings", u"Show Transfer Function", 1);
        AfxGetApp()->WriteProfileInt(u"Settings", u"Show Maximum Intensity Projection", 1);
        series = OpenSeriesFolder(MprViewInputs() / "ct");
        if (!series) return;
        doc.AddSeries(series);
        // The pixels are decoded once, before any timing, as the viewer has them after loading.
        for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
            if (CDicomFrame* p = series->GetFrame(i)) p->GetImage();
        host = std::make_unique<QWidget>();
        host->resize(1200, 420);
        host->show();
        view = std::make_unique<C3DView>(&doc);
        view->Create(host.get());
        view->GetWidget()->setGeometry(0, 0, 1200, 420);
        view->GetWidget()->show();
        QApplication::processEvents();
        extents = CDicomDoc::Get3DModelExtents(*series, series);
    }
    void Close()
    {
        view.reset();
        host.reset();
        for (int i = doc.GetSeriesCount() - 1; i >= 0; --i) doc.CloseSeries(i);
    }
    CDicomDoc doc;
    CDicomSeries* series = nullptr;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<C3DView> view;
    C3DModelExtents extents;
};

void BM_Create3DModel(benchmark::State& state)
{
    Scene& s = Scene::Get();
    if (!s.series || !s.view)
    {
        state.SkipWithError("no CT");
        return;
    }
    for (auto _ : state)
    {
        s.view->CreateModel(s.series, s.extents.x, s.extents.y, s.extents.z);
        // Shown means drawn: each window's first picture, read back so that it is finished.
        int drawn = 0;
        for (int nMode : {C3DViewBase::kModelIsosurface, C3DViewBase::kModelTransferFunction, C3DViewBase::kModelMIP})
            if (MCWnd3D* p = s.view->GetModelWindow(nMode); p && !p->Grab().isNull()) ++drawn;
        if (drawn != 3) state.SkipWithError("a model did not show");
    }
}

// The volume made from the series, and with `isosurface` its surface too.
void VolumeBuild(benchmark::State& state, bool isosurface)
{
    Scene& s = Scene::Get();
    if (!s.series)
    {
        state.SkipWithError("no CT");
        return;
    }
    for (auto _ : state)
    {
        MCVolume volume;
        volume.CreateFromSeries(s.series, s.extents.x, s.extents.y, s.extents.z, true, true);
        if (!isosurface)
        {
            benchmark::DoNotOptimize(volume.GetData());
            continue;
        }
        MCIsosurface surface;
        surface.Build(volume.GetData(), volume.GetWidth(), volume.GetHeight(), volume.GetDepth(), 0.5f);
        benchmark::DoNotOptimize(surface.GetVertexCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    RerunUnderXvfb(argv);
    // The settings the view reads and writes stay out of the user's.
    const fs::path home = fs::temp_directory_path() / "qm-bench-3d-view-home";
    setenv("TARNWICK_HOME", home.c_str(), 1);
    PrepareSharedGlContexts();
    QApplication app(argc, argv);
    InitWinApplication();
    PrintedMessageBoxes boxes;
    CWinServices::SetMessageBoxes(&boxes);
    benchmark::RegisterBenchmark("BM_Create3DModel", BM_Create3DModel)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (bool isosurface : {false, true})
        benchmark::RegisterBenchmark(isosurface ? "BM_VolumeBuildAndIsosurface" : "BM_VolumeBuild", VolumeBuild,
                                     isosurface)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    RunSelectedBenchmarks(argc, argv);
    Scene::Get().Close();
    return 0;
}
