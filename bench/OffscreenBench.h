// The main of a benchmark program that measures Qt code: its benchmarks run under a Qt application on
// the offscreen platform, between the program's own start and end.
#pragma once

#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <functional>

// Runs the benchmarks the command line selects, those registered by hand included.
inline void RunSelectedBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Makes an Application (QGuiApplication, QApplication) offscreen, runs `start` (services, profiles,
// inputs made before any timing), the benchmarks the command line selects, then `end` (reports,
// clean-up) while the application still stands. The program's exit status.
template <class Application>
int RunOffscreenBenchmarks(int& argc, char** argv, const std::function<void()>& start = {},
                           const std::function<void()>& end = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (start) start();
    RunSelectedBenchmarks(argc, argv);
    if (end) end();
    return 0;
}
