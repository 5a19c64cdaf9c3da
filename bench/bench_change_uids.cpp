// Edit > Change UIDs > Current Study on an open study of 1,000 images in four series (the choice window
// answered offscreen, all three UIDs ticked; the files change in memory with their undo steps), beside
// DCMTK giving the same files on disk new Study, Series and SOP Instance UIDs with
// `dcmodify -gst -gse -gin`. dcmodify reads, changes and writes every file, so the ratio is taken from
// the row that does the same work: the files read (headers and pixel data, no images), the study's UIDs
// changed and every file written to a fresh folder. The in-memory change alone is reported beside it.
#include "BenchDicom.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "NSChangeUIDs.h"
#include "NSMacTestDriver.h"
#include "TarnwickDisc.h"
#include "UIDChanging.h"

#include <QAbstractButton>
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::vector<std::string> g_files;
std::vector<std::unique_ptr<CDicomSeries>> g_series;
fs::path g_out;
double g_oursSeconds = 0, g_dcmtkSeconds = 0, g_oursWholeSeconds = 0;

// Answers the choice window as the user does: every UID ticked, OK.
void AnswerOk(NSMacTestDriver& driver)
{
    driver.answerModal(
        [](QWidget* w)
        {
            NSWindowController* panel = NSWindowController::controllerOfWindow(w);
            NSMacTestDriver::click(panel->outlet<QAbstractButton>("buttonOK"));
        });
}

void BM_Ours(benchmark::State& state)
{
    NSMacTestDriver driver;
    std::vector<CDicomSeries*> open;
    for (const auto& s : g_series)
        open.push_back(s.get());
    for (auto _ : state)
    {
        AnswerOk(driver);
        const CStringA before = open.back()->GetDicomFile(0)->GetStudyInstanceUID();
        const auto start = std::chrono::steady_clock::now();
        const bool changed = UIDChanging::changeUIDs(open, open.front(), EditScope::Study);
        g_oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!changed || open.back()->GetDicomFile(0)->GetStudyInstanceUID() == before)
        {
            state.SkipWithError("the study kept its UIDs");
            return;
        }
    }
    state.counters["files"] = double(g_files.size());
}

// The work dcmodify does, done by ours: every file read, the study's UIDs changed, every file written.
void BM_OursReadChangeWrite(benchmark::State& state)
{
    NSMacTestDriver driver;
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove_all(g_out);
        fs::create_directories(g_out);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::map<std::string, std::vector<CDicomFile*>> folders;
        for (const std::string& p : g_files)
            if (CDicomFile* file = ReadSeriesFile(p, false))
                folders[fs::path(p).parent_path().string()].push_back(file);
        std::vector<std::unique_ptr<CDicomSeries>> series;
        std::vector<CDicomSeries*> open;
        for (auto& [folder, files] : folders)
        {
            series.push_back(std::make_unique<CDicomSeries>(files));
            open.push_back(series.back().get());
        }
        AnswerOk(driver);
        bool ok = !open.empty() && UIDChanging::changeUIDs(open, open.front(), EditScope::Study);
        size_t written = 0;
        for (CDicomSeries* s : open)
            for (unsigned long i = 0; ok && i < s->GetDicomFileCount(); ++i)
                ok = s->GetDicomFile(i)->WriteFile(CStringA((g_out / ("f" + std::to_string(written++))).c_str()));
        g_oursWholeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (auto& s : series)
            s->CloseAllFiles();
        series.clear();
        state.ResumeTiming();
        if (!ok || written != g_files.size())
        {
            state.SkipWithError("the files were not changed and written");
            return;
        }
    }
}

void BM_Dcmtk(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove_all(g_out);
        fs::create_directories(g_out);
        std::vector<std::string> modify{"dcmodify", "-nb", "-q", "-gst", "-gse", "-gin"};
        for (size_t i = 0; i < g_files.size(); ++i)
        {
            const fs::path copy = g_out / ("f" + std::to_string(i));
            fs::copy_file(g_files[i], copy);
            modify.push_back(copy.string());
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (RunQuiet(modify) != 0)
        {
            state.SkipWithError("dcmodify failed");
            return;
        }
        g_dcmtkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}
} // namespace

BENCHMARK(BM_Dcmtk)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OursReadChangeWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path disc = MakeBenchDisc("qm-bench-change-uids-disc", 1000, 4);
    // One open series per series folder, its files in name order, as the viewer opens them.
    std::map<std::string, std::vector<std::string>> folders;
    for (const auto& entry : fs::recursive_directory_iterator(disc))
        if (entry.is_regular_file() && entry.path().filename() != "DICOMDIR")
            folders[entry.path().parent_path().string()].push_back(entry.path().string());
    for (auto& [folder, paths] : folders)
    {
        std::sort(paths.begin(), paths.end());
        std::vector<CDicomFile*> files;
        for (const std::string& p : paths)
        {
            CDicomFile* file = ReadSeriesFile(p);
            if (!file) continue;
            files.push_back(file);
            g_files.push_back(p);
        }
        if (!files.empty()) g_series.push_back(std::make_unique<CDicomSeries>(files));
    }
    if (g_files.size() < 1000)
    {
        std::fprintf(stderr, "the benchmark disc could not be made; nothing to measure\n");
        return 0;
    }
    g_out = fs::temp_directory_path() / ("qm-bench-change-uids-" + std::to_string(getpid()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursWholeSeconds > 0 && g_dcmtkSeconds > 0)
        std::printf(
            "study-scope Change UIDs of %zu files in %zu series, each read, changed and written: ours %.3f s, "
            "dcmodify -gst -gse -gin %.3f s, ratio ours/DCMTK %.2f (the change of the open files in memory "
            "alone: %.3f s)\n",
            g_files.size(), g_series.size(), g_oursWholeSeconds, g_dcmtkSeconds,
            g_oursWholeSeconds / g_dcmtkSeconds, g_oursSeconds);
    g_series.clear();
    std::error_code ec;
    fs::remove_all(g_out, ec);
    return 0;
}
