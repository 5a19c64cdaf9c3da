// A patient disc of a generated 700 MB study: the files staged in a disc folder (copied as they are),
// renamed to file IDs and indexed by a DICOMDIR, then imaged with Joliet and Rock Ridge and written
// through the burn library's "stdio:" drive into an image file; beside `xorriso -as mkisofs -J -R`
// imaging the same staged tree in the same run. The times and ratios are printed last.
#include "DRBurnProgressPanel.h"
#include "DiscBurners.h"
#include "DiscCreation.h"
#include "NSBundle.h"
#include "NSMacTestDriver.h"
#include "TarnwickDisc.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Filled by main before any benchmark runs and not changed afterwards, so the callbacks in
// BM_StageAndImage can hold references to its inner lists.
std::vector<std::vector<std::string>> g_series; // the study's files, series by series
fs::path g_work;
// Set by BM_StageAndImage through the path callback of stageAndBurn, then read by
// BM_XorrisoMkisofs, which images the same folder. Empty means nothing has been staged.
std::string g_staged;
// Zero means not measured; main prints the summary only when all three are above zero.
double g_stageSeconds = 0, g_imageSeconds = 0, g_peerSeconds = 0;
uintmax_t g_bytes = 0;

// Stands in for the list of real drives: it offers one burner, whose address is an image file, and
// no write speeds.
struct ImageBurner : IDiscBurners
{
    std::string address;
    std::vector<DiscBurner> Burners() override { return {{address, "Image file"}}; }
    std::vector<int> WriteSpeeds(const std::string&) override { return {}; }
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times staging and imaging separately through globals, while the benchmark's own figure covers
// both.
void BM_StageAndImage(benchmark::State& state)
{
    NSMacTestDriver driver;
    ImageBurner burner;
    CDiscBurners::SetBurners(&burner);
    for (auto _ : state)
    {
        state.PauseTiming();
        // The old folder and its path go together: a path left over from an earlier run would let
        // the g_staged.empty() check below pass although nothing new was staged.
        if (!g_staged.empty()) QDir(QString::fromStdString(g_staged)).removeRecursively();
        g_staged.clear();
        const fs::path image = g_work / "ours.iso";
        fs::remove(image);
        burner.address = "stdio:" + image.string();
        // The answer is set up before stageAndBurn opens its dialog, because nobody is there to
        // press the burn button.
        driver.answerModal([](QWidget* window)
                           { window->findChild<QPushButton*>(QStringLiteral("burn"))->click(); });
        std::vector<DiscCreation::Series> series;
        // The file callback counts from 1, hence files[j - 1]: in a series of 900 files, j = 1
        // takes files[0] and j = 900 takes files[899].
        for (const auto& files : g_series)
            series.push_back({(unsigned long)files.size(), [&files](const NSString& folder, unsigned long j)
                              {
                                  return DiscCreation::writeStoredFile(
                                      QString::fromStdString(files[j - 1]), folder,
                                      QString::fromStdString(fs::path(files[j - 1]).filename().string()), 2);
                              }});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        DiscCreation::stageAndBurn(2, series, [](const NSString& path) { g_staged = path.toStdString(); });
        g_stageSeconds = Since(start);
        CDiscBurn* burn = DRBurnProgressPanel::progressPanel().currentBurn();
        const auto imaging = std::chrono::steady_clock::now();
        // The order matters: a null burn is caught before Wait is called on it. On failure
        // g_imageSeconds keeps its value, zero on a first run, which suppresses the summary.
        if (!burn || !burn->Wait() || g_staged.empty())
        {
            std::fprintf(stderr, "%s\n", burn ? burn->Status().error.c_str() : "no burn was started");
            for (const auto& alert : driver.alerts)
                std::fprintf(stderr, "%s\n", alert.messageText.toUtf8().constData());
            state.SkipWithError("the disc was not written");
            break;
        }
        g_imageSeconds = Since(imaging);
        state.PauseTiming();
        g_bytes = fs::file_size(image);
        state.ResumeTiming();
    }
    // The burner is a local object, so its registration must end before the function returns; the
    // failure path therefore leaves the loop with break, not return.
    CDiscBurners::SetBurners(nullptr);
    state.counters["image MB"] = double(g_bytes) / 1e6;
}

void BM_XorrisoMkisofs(benchmark::State& state)
{
    // Happens when staging failed, or when a benchmark filter leaves BM_StageAndImage out.
    if (g_staged.empty())
    {
        state.SkipWithError("nothing staged");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        const fs::path image = g_work / "peer.iso";
        fs::remove(image);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (RunQuiet({"xorriso", "-as", "mkisofs", "-J", "-R", "-o", image.string(), g_staged}) != 0)
        {
            state.SkipWithError("xorriso failed");
            return;
        }
        g_peerSeconds = Since(start);
    }
}
} // namespace

// Registration order is run order, so staging must come first. One iteration each, so the globals
// describe exactly the run reported.
BENCHMARK(BM_StageAndImage)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XorrisoMkisofs)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home, bundle;
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    // The program makes its data folder at start; the disc folders go below it.
    fs::create_directories(fs::path(home.path().toStdString()) / "Documents/Kelmo Data");
    // The disc files of the program's bundle, from the sources.
    const fs::path cdr = fs::path(bundle.path().toStdString()) / "Contents/Resources/CDRFiles";
    // The recursive copy creates CDRFiles itself but not its missing parents.
    fs::create_directories(cdr.parent_path());
    fs::copy(QM_SOURCE_DIR "/resources/mac/viewer/app/CDRFiles", cdr, fs::copy_options::recursive);
    NSBundle::setMainBundlePath(bundle.path());
    // 5,400 CT images of 256 x 256 (about 700 MB) in six series.
    const fs::path disc = MakeBenchDisc("qm-bench-disc-700mb", 5400, 6);
    // The map groups files by parent folder, one folder per series, in path order. The source's
    // DICOMDIR is left out, since staging writes its own.
    std::map<std::string, std::vector<std::string>> bySeries;
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(disc))
        if (entry.is_regular_file() && entry.path().filename() != "DICOMDIR")
        {
            bySeries[entry.path().parent_path().string()].push_back(entry.path().string());
            total += entry.file_size();
        }
    for (auto& [folder, files] : bySeries)
    {
        // Directory iteration has no guaranteed order; sorting makes each run stage the files in
        // the same sequence.
        std::sort(files.begin(), files.end());
        g_series.push_back(files);
    }
    // Running xorriso for its version shows that it can be started. A missing tool ends with
    // status 0, so it does not count as a failed run.
    if (g_series.empty() || RunQuiet({"xorriso", "-version"}) != 0)
    {
        std::fprintf(stderr,
                     "the benchmark study could not be made or xorriso is missing; nothing to measure\n");
        return 0;
    }
    // Both images lie below the temporary home and are deleted with it when main returns.
    g_work = fs::path(home.path().toStdString()) / "images";
    fs::create_directories(g_work);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Besides hiding incomplete results, the check keeps the ratio from dividing by zero.
    if (g_stageSeconds > 0 && g_imageSeconds > 0 && g_peerSeconds > 0)
        std::printf("disc of %.0f MB in %zu series: staging with DICOMDIR %.2f s, imaging to stdio %.2f s; "
                    "xorriso -as mkisofs -J -R of the staged tree %.2f s; ratio imaging ours/xorriso %.2f\n",
                    double(total) / 1e6, g_series.size(), g_stageSeconds, g_imageSeconds, g_peerSeconds,
                    g_imageSeconds / g_peerSeconds);
    NSBundle::setMainBundlePath(QString());
    return 0;
}
