// The viewer benchmarks' program: an offscreen application whose profile lives in a temporary
// folder, so that no run touches the user's settings, and the line that sets our time beside a peer's.
#pragma once

#include "BenchProcess.h"
#include "DicomImage.h"
#include "NSApplication.h"
#include "NSUserOptions.h"
#include "OneCore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

struct PellucorBenchServices
{
    bool imageBridge = true;        // frame images become pictures (thumbnails, exports, printing)
    bool frontEndServices = true;   // annotation fonts, colours and the other drawing options
    bool sharedApplication = false; // the program's NSApp, made before the benchmarks open windows
};

// Runs the registered benchmarks when `prepare` succeeds; it runs once after the benchmark flags are
// read, before the first benchmark (inputs are made there, outside every measured loop). 0, or 1 when
// the inputs could not be made (then no benchmark runs).
inline int RunPreparedPellucorBenchmarks(int argc, char** argv, const std::function<bool()>& prepare,
                                         PellucorBenchServices services = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    if (services.sharedApplication) NSApplication::sharedApplication();
    if (services.imageBridge) DicomImage::installImageBridge();
    if (services.frontEndServices) NSUserOptions::installFrontEndServices();
    benchmark::Initialize(&argc, argv);
    const bool prepared = !prepare || prepare();
    if (prepared) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return prepared ? 0 : 1;
}

// The same with a set-up that cannot fail.
inline int RunPellucorBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {},
                                 PellucorBenchServices services = {})
{
    return RunPreparedPellucorBenchmarks(
        argc, argv,
        [&]
        {
            if (prepare) prepare();
            return true;
        },
        services);
}

// "<ours> N ms, <peer> M ms (last runs), ratio R" when both were measured; then the same line of the
// rows' "(one core)" twins (OneCore.h) when both of those ran too.
inline void PrintBenchRatio(const std::map<std::string, double>& seconds, const std::string& ours,
                            const std::string& peer, const char* ourLabel = nullptr, const char* peerLabel = nullptr)
{
    const std::string oursText = ourLabel ? ourLabel : ours, peerText = peerLabel ? peerLabel : peer;
    const bool twins = seconds.count(ours + " (one core)") && seconds.count(peer + " (one core)");
    for (const std::string key : {"", " (one core)"})
    {
        const auto a = seconds.find(ours + key), b = seconds.find(peer + key);
        if (a == seconds.end() || b == seconds.end()) continue;
        // Beside a one-core line the other one says that neither side was limited.
        const char* cores = !key.empty() ? key.c_str() : twins ? " (unlimited)" : "";
        std::printf("%s%s %.0f ms, %s%s %.0f ms (last runs), ratio %.2f\n", oursText.c_str(), cores,
                    a->second * 1000, peerText.c_str(), cores, b->second * 1000, a->second / b->second);
    }
}

// The peer of the movie benchmarks: ffmpeg encoding the PNG pictures `pattern` names (ffmpeg's form,
// "%04d-name.png") to H.264 in MPEG-4 at `rate` frames per second, once an iteration; the time of the
// last run, starting ffmpeg included, goes to seconds["ffmpeg"] (inside a OneCore "ffmpeg (one core)").
inline void TimeFfmpegFromPngs(benchmark::State& state, const QString& pattern, const char* rate,
                               unsigned long frames, std::map<std::string, double>& seconds)
{
    for (auto _ : state)
    {
        QTemporaryDir out;
        const std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y", "-framerate", rate, "-i",
                                            pattern.toStdString(), "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                            (out.path() + "/movie.mp4").toStdString()};
        const auto start = std::chrono::steady_clock::now();
        if (RunQuiet(argv) != 0) return state.SkipWithError("ffmpeg failed");
        seconds[CoreKey("ffmpeg")] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames));
}
