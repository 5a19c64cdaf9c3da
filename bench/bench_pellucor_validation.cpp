// What a click costs the full viewer's toolbar with a file of a million elements open (the loading
// fixtures' "outoforder" file): every visible item validated, as the toolbar does after each event. Two
// rows over the same program and file: the facts the rules ask of the data set read from what the series
// keeps, and the same pass with those facts taken from the data set once at its start. Validation used
// to take them for every item, so the second row is the least a click cost before (with 42 items, about
// a 42nd of it). Both passes give the items the same states, checked once; the ratio is printed.
// Offscreen, with a private home.
#include "AppDelegate.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSToolbar.h"
#include "NSUserDefaults.h"
#include "PellucorBenchApp.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace
{
std::map<std::string, double> g_seconds;

const fs::path& LargeFile()
{
    static const fs::path path = []
    {
        const fs::path file = fs::temp_directory_path() / "qm-bench-falling-1e6.dcm";
        if (!fs::exists(file))
            RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/hostile_loading_fixtures.py",
                      "outoforder", file.string(), "1000000"});
        return file;
    }();
    return path;
}

// The program with the file open, for one row.
struct Opened
{
    Opened()
    {
        NSApp->setDelegate(&app);
        app.awakeFromNib();
        NSUserDefaults::standardUserDefaults().setInteger_forKey(1, QStringLiteral("Client Port"));
        app.applicationDidFinishLaunching();
        series = app.openFile(QString::fromStdString(LargeFile().string()));
    }
    ~Opened()
    {
        app.applicationWillTerminate();
        NSApp->setDelegate(nullptr);
    }
    NSMacTestDriver driver;
    AppDelegate app;
    DICOMSeries* series = nullptr;
};

// One click's validation; with takeAgain, the facts are taken from the data set first.
std::vector<bool> Click(AppDelegate& app, bool takeAgain)
{
    if (takeAgain) app.forgetDataSetFacts();
    std::vector<bool> states;
    for (NSToolbarItem* item : app.toolbar->visibleItems())
        states.push_back(item->validate());
    return states;
}

void TimeClicks(benchmark::State& state, bool takeAgain, const char* key)
{
    Opened opened;
    if (!opened.series || !opened.app.toolbar)
    {
        state.SkipWithError("the file did not open");
        return;
    }
    const std::vector<bool> kept = Click(opened.app, false);
    if (Click(opened.app, true) != kept)
    {
        state.SkipWithError("the two passes gave the items other states");
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Click(opened.app, takeAgain));
        g_seconds[key] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["items"] = double(kept.size());
}

void BM_ClickWithKeptFacts(benchmark::State& state)
{
    TimeClicks(state, false, "kept");
}
BENCHMARK(BM_ClickWithKeptFacts)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_ClickTakingFactsOnce(benchmark::State& state)
{
    TimeClicks(state, true, "walked");
}
BENCHMARK(BM_ClickTakingFactsOnce)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    const int status = RunPellucorBenchmarks(argc, argv, [] { LargeFile(); }, {true, true, true});
    PrintBenchRatio(g_seconds, "walked", "kept", "a click taking the facts from the data set",
                    "a click reading the kept facts");
    return status;
}
