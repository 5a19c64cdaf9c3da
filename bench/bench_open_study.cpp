// Open Study on the offscreen platform: the generated 1,000-image disc's study opened from the dialog's
// "Open Study" button until its last series is open, beside the core reading the headers of the same
// files, which no opening can beat on one core: the opening may read and decode on every core while the
// bound reads one file after another, so the "one_core" twins run both on one processor (OneCore.h).
#include "BenchProcess.h"
#include "OneCore.h"
#include "CDialog.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CDlgOpenStudy.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "QtConvert.h"
#include "TarnwickBenchApp.h"
#include "TarnwickDisc.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

CKelmoDicomApp& App() { return TarnwickBenchApp("qm-bench-open-study-home"); }

void BM_OpenStudyUntilLastSeriesOpen(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CDicomDoc* pDoc = app.GetDocument();
    const fs::path disc = TarnwickBenchDisc();
    CWinTestDriver driver;
    for (auto _ : state)
    {
        pDoc->CloseAllSeries();
        // File > Open Study as the user runs it: the DICOMDIR chosen, the study selected, then the
        // dialog's "Open Study" button, timed until it returns with every series loaded.
        driver.fileAnswers.push_back(FromQString(QString::fromStdString((disc / "DICOMDIR").string())));
        double seconds = 0;
        driver.AnswerModal(
            [&](CDialog& d)
            {
                auto* tree = qobject_cast<QTreeWidget*>(d.GetDlgItem(3000)->GetWidget());
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->text(0).startsWith(QStringLiteral("Study 1"))) tree->setCurrentItem(*it);
                const auto start = std::chrono::steady_clock::now();
                d.SendMessage(WM_COMMAND, 8002);
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                d.SendMessage(WM_COMMAND, IDOK);
            });
        app.GetMainFrame()->RunCommand(ID_OPEN_STUDY);
        if (pDoc->GetSeriesCount() != 1 || pDoc->GetSeries(0)->GetFrameCount() != 1000 ||
            driver.unansweredModals != 0)
        {
            const std::string found =
                "the study did not open: " + std::to_string(pDoc->GetSeriesCount()) + " series, " +
                std::to_string(pDoc->GetSeriesCount() ? pDoc->GetSeries(0)->GetFrameCount() : 0) +
                " frames in the first";
            state.SkipWithError(found.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    pDoc->CloseAllSeries();
}
BENCHMARK(BM_OpenStudyUntilLastSeriesOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Bound_CoreReadsTheHeaders(benchmark::State& state)
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(TarnwickBenchDisc() / "DICOM"))
        if (e.is_regular_file()) files.push_back(e.path().string());
    for (auto _ : state)
        for (const std::string& f : files)
        {
            CDicomFile file;
            benchmark::DoNotOptimize(file.ReadHeader(CStringA(f.c_str()), true));
        }
}
BENCHMARK(BM_Bound_CoreReadsTheHeaders)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_ONE_CORE(BM_OpenStudyUntilLastSeriesOpen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_ONE_CORE(BM_Bound_CoreReadsTheHeaders)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv, InitWinApplication, EndTarnwickBenchApp);
}
