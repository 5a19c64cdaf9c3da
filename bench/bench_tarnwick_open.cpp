// The viewer in process on the offscreen platform: the first frame on screen after opening a generated
// 1,000-image disc (beside dcmdump -q reading the same files' headers), and Next Frame through its 1,000
// frames to the painted tile (beside decoding that frame's file and rendering it with FillUIImage).
#include "BenchProcess.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CMainFrame.h"
#include "FillUIImage.h"
#include "MCImage.h"
#include "QtConvert.h"
#include "TarnwickBenchApp.h"
#include "TarnwickDisc.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> DiscFiles()
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(TarnwickBenchDisc() / "DICOM"))
        if (e.is_regular_file()) files.push_back(e.path().string());
    return files;
}

CKelmoDicomApp& App() { return TarnwickBenchApp("qm-bench-tarnwick-home", QSize(1280, 900)); }

void BM_FirstFrameOnScreen(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomImageView* pView = app.GetMainFrame()->GetTabView()->GetImageView();
    const CString disc = FromQString(QString::fromStdString(TarnwickBenchDisc().string()));
    double allLoaded = 0;
    for (auto _ : state)
    {
        pDoc->CloseAllSeries();
        pDoc->ReleaseFrameBitmaps();
        bool bShown = false;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point shown;
        // The first repaint request that finds a frame paints it; that is when it is on screen.
        pView->m_fnInvalidate = [&](bool)
        {
            CDicomSeries* p = pDoc->GetActiveSeries();
            if (bShown || !p || p->GetFrameCount() == 0) return;
            pView->GetWidget()->grab();
            bShown = true;
            shown = std::chrono::steady_clock::now();
        };
        app.OpenPath(disc);
        app.WaitForSeriesThreads();
        const auto end = std::chrono::steady_clock::now();
        pView->m_fnInvalidate = nullptr;
        if (!bShown)
        {
            state.SkipWithError("no frame was shown");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        allLoaded += std::chrono::duration<double>(end - start).count();
    }
    state.counters["all_loaded_s"] = benchmark::Counter(allLoaded, benchmark::Counter::kAvgIterations);
    pDoc->CloseAllSeries();
}
BENCHMARK(BM_FirstFrameOnScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Peer_DcmdumpHeaders(benchmark::State& state)
{
    std::vector<std::string> args = {"dcmdump", "-q"};
    for (const std::string& f : DiscFiles())
        args.push_back(f);
    for (auto _ : state)
        if (RunQuiet(args) != 0) state.SkipWithError("dcmdump failed");
}
BENCHMARK(BM_Peer_DcmdumpHeaders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NextFramePainted(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomImageView* pView = app.GetMainFrame()->GetTabView()->GetImageView();
    pDoc->CloseAllSeries();
    app.OpenPath(FromQString(QString::fromStdString(TarnwickBenchDisc().string())));
    app.WaitForSeriesThreads();
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    if (!pSeries || pSeries->GetFrameCount() < 1000)
    {
        state.SkipWithError("the disc did not open");
        return;
    }
    for (auto _ : state)
    {
        if (pSeries->GetActiveFrame() + 1 >= static_cast<int>(pSeries->GetFrameCount()))
            pDoc->FirstFrame();
        else
            pDoc->NextFrame();
        pView->GetWidget()->repaint();
    }
    pDoc->CloseAllSeries();
}
BENCHMARK(BM_NextFramePainted)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_Peer_DecodeAndFillUIImage(benchmark::State& state)
{
    const std::vector<std::string> files = DiscFiles();
    size_t i = 0;
    for (auto _ : state)
    {
        CDicomFile file;
        file.ReadFile(CStringA(files[i++ % files.size()].c_str()), true);
        MCImage* pImage = file.GetImage(0u);
        auto bitmap = pImage ? FillUIImage(&file, pImage, false, false, 0) : nullptr;
        benchmark::DoNotOptimize(bitmap);
    }
}
BENCHMARK(BM_Peer_DecodeAndFillUIImage)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    InitWinApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
