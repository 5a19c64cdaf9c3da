// The measured loops the viewer's open benchmarks share: the program opening the bench study until its
// last series is in, and dcmdump -q reading the same files.
#pragma once

#include "AppDelegate.h"
#include "BenchProcess.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSUserDefaults.h"
#include "OneCore.h"
#include "TarnwickDisc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// A started delegate with no listener (its port stays unbound and the warning is answered) runs
// `open(app)` once an iteration; each run must bring in every series of the study, whose document is
// cleared untimed. The last run's seconds go to seconds[CoreKey(key)]. Quitting at the end removes what the
// runs unpacked.
template <class Open>
void TimeOpenToLastSeries(benchmark::State& state, std::map<std::string, double>& seconds, const char* key,
                          const char* notWhole, Open open)
{
    NSMacTestDriver driver;
    AppDelegate app;
    NSApp->setDelegate(&app);
    app.awakeFromNib();
    NSUserDefaults::standardUserDefaults().setInteger_forKey(1, QStringLiteral("Client Port"));
    app.applicationDidFinishLaunching();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        open(app);
        seconds[CoreKey(key)] = SecondsSince(start);
        state.PauseTiming();
        DICOMDocument& doc = *app.getDocument();
        if (doc.getSeriesCount() != kPellucorBenchSeries ||
            doc.getSeries(kPellucorBenchSeries - 1)->getFileCount() !=
                kPellucorBenchImages / kPellucorBenchSeries)
        {
            state.SkipWithError(notWhole);
            break;
        }
        doc.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
    app.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
}

// dcmdump -q over the study's files once an iteration, starting it included; the last run's seconds go
// to seconds[CoreKey("dcmdump")].
inline void TimeDcmdumpOver(benchmark::State& state, std::map<std::string, double>& seconds,
                            const std::vector<std::string>& files)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!RunQuietOverFiles({"dcmdump", "-q"}, files))
        {
            state.SkipWithError("dcmdump failed");
            break;
        }
        seconds[CoreKey("dcmdump")] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
}
