// The image dialogs in the viewer on the offscreen platform: an Unsharp Mask preview of radius 12 on a
// 512 x 512 16-bit frame from the Preview click to the painted tile (beside CImageProc::Unsharp alone),
// and a palette command on a 1,000-image series shown in a 4 x 4 layout from the command to the painted
// view (beside the 16 FillUIImage calls of the tiles).
#include "BenchProcess.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CDlgRadiusAmountThreshold.h"
#include "CImageProc.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CMainFrame.h"
#include "CommandIds.h"
#include "FillUIImage.h"
#include "MCImage.h"
#include "QtConvert.h"
#include "TarnwickBenchApp.h"
#include "TarnwickDisc.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// All benchmarks that need the viewer get it here, so they ask for the same home and the same
// size, and the painted and peer rows work under equal conditions.
CKelmoDicomApp& App() { return TarnwickBenchApp("qm-bench-image-dialogs-home", QSize(1280, 900)); }

// A 512 x 512 frame of 12-bit noise over a ramp, as a CT might hold.
MCImage* MakeFrame()
{
    // The caller takes over the returned image. The seed is fixed, so the dialog and the peer
    // filter identical pixels. Values run from 0 to 511 * 6 + 400 = 3466, which stays within 12
    // bits and far from overflowing a short.
    std::vector<short> pixels(512 * 512);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(0, 400);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            pixels[static_cast<size_t>(y) * 512 + x] = static_cast<short>(x * 6 + noise(random));
    return new MCImage(pixels.data(), false, 512, 512, 0, 4095, 2048, 4096);
}

void BM_UnsharpPreviewPainted(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomImageView* pView = app.GetMainFrame()->GetTabView()->GetImageView();
    pDoc->CloseAllSeries();
    // With a single tile, the repaint in the loop draws just the filtered frame.
    pView->SetTilesLayout(1, 1, 1);
    auto* pSeries = new CDicomSeries;
    CStringA path("/tmp/qm-bench-unsharp.dcm");
    if (!pSeries->CreateFromImages({MakeFrame()}, path))
    {
        // Until AddSeries the series belongs to this function, so a failure must delete it here.
        // Afterwards the document has it, and CloseAllSeries ends its use.
        delete pSeries;
        state.SkipWithError("no series");
        return;
    }
    pDoc->AddSeries(pSeries);
    CDlgRadiusAmountThreshold dlg(pDoc, pSeries, nullptr);
    dlg.m_strTitle = u"Unsharp Mask";
    dlg.Create(1047);
    // The slider and the member are set to the same radius, and UpdateData(FALSE) then copies the
    // members to the controls, so no control is left with another value for Preview to pick up.
    dlg.m_sliderRadius.SetPos(12);
    dlg.m_nRadius = 12;
    dlg.UpdateData(FALSE);
    for (auto _ : state)
    {
        // SendMessage returns after the handler has run, and repaint() paints at once where
        // update() would only schedule it. Both costs therefore fall within the iteration.
        dlg.SendMessage(WM_COMMAND, 8001);
        pView->GetWidget()->repaint();
    }
    // A radius changed along the way would make the comparison with the peer's 12 meaningless.
    if (dlg.m_nRadius != 12) state.SkipWithError("the radius did not hold");
    // The dialog was given the document and the series, so it is cancelled and destroyed before
    // the series is closed.
    dlg.SendMessage(WM_COMMAND, IDCANCEL);
    dlg.DestroyWindow();
    pDoc->CloseAllSeries();
}
BENCHMARK(BM_UnsharpPreviewPainted)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same filter with no dialog, document or painting; the gap to the row above is what the
// viewer adds. Freeing each result is part of the time.
void BM_Peer_UnsharpAlone(benchmark::State& state)
{
    std::unique_ptr<MCImage> image(MakeFrame());
    for (auto _ : state)
    {
        CImageProc proc(image.get());
        std::unique_ptr<MCImage> result(proc.Unsharp(12, 100, 0));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Peer_UnsharpAlone)->Unit(benchmark::kMillisecond)->Iterations(20);

// Returns null unless the active series has at least 1,000 frames. The pointer is the document's:
// callers must not delete it, nor use it after CloseAllSeries.
CDicomSeries* OpenDiscInFourByFour(CKelmoDicomApp& app)
{
    CDicomDoc* pDoc = app.GetDocument();
    pDoc->CloseAllSeries();
    app.OpenPath(FromQString(QString::fromStdString(TarnwickBenchDisc().string())));
    app.WaitForSeriesThreads();
    app.GetMainFrame()->GetTabView()->GetImageView()->SetTilesLayout(4, 4, 1);
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    return pSeries && pSeries->GetFrameCount() >= 1000 ? pSeries : nullptr;
}

void BM_PaletteCommandPainted(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CMainFrame* pFrame = app.GetMainFrame();
    CDicomImageView* pView = pFrame->GetTabView()->GetImageView();
    if (!OpenDiscInFourByFour(app))
    {
        state.SkipWithError("the disc did not open");
        return;
    }
    // Paints the freshly opened layout once, so that first paint is not charged to the first
    // palette command.
    pView->GetWidget()->repaint();
    UINT palette = 0;
    for (auto _ : state)
    {
        // Steps before use: 1, 2, up to 11, then 0 and round again. Each command thus picks
        // another palette than the last, and never repeats the one already set.
        palette = (palette + 1) % 12;
        pFrame->RunCommand(ID_PALETTE_FIRST + palette);
        pView->GetWidget()->repaint();
    }
    app.GetDocument()->CloseAllSeries();
}
BENCHMARK(BM_PaletteCommandPainted)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_Peer_SixteenFillUIImage(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CDicomSeries* pSeries = OpenDiscInFourByFour(app);
    if (!pSeries)
    {
        state.SkipWithError("the disc did not open");
        return;
    }
    // Borrowed pointers, collected ahead of the loop so that looking up frames is not timed. They
    // hold only while the series stays open.
    std::vector<std::pair<CDicomFrame*, MCImage*>> tiles;
    for (unsigned long i = 0; i < 16; ++i)
        if (CDicomFrame* pFrame = pSeries->GetFrame(i)) tiles.emplace_back(pFrame, pFrame->GetImage());
    int palette = 0;
    for (auto _ : state)
    {
        palette = (palette + 1) % 12;
        for (auto& [pFrame, pImage] : tiles)
        {
            // Follows the same palette cycle as the command row, so each picture is composed with
            // a changed palette here too.
            pImage->SetPalette(palette);
            auto bitmap = FillUIImage(pFrame->GetDicomFile(), pImage, false, false, 0);
            benchmark::DoNotOptimize(bitmap);
        }
    }
    app.GetDocument()->CloseAllSeries();
}
BENCHMARK(BM_Peer_SixteenFillUIImage)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv, InitWinApplication, EndTarnwickBenchApp);
}
