// The viewer benchmarks' program: an offscreen application whose profile lives in a temporary
// folder, so that no run touches the user's settings, and the line that sets our time beside a peer's.
#pragma once

#include "DicomImage.h"
#include "NSUserOptions.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

struct PellucorBenchServices
{
    bool imageBridge = true;      // frame images become pictures (thumbnails, exports, printing)
    bool frontEndServices = true; // annotation fonts, colours and the other drawing options
};

// Runs the registered benchmarks; `prepare` runs once after the benchmark flags are read, before the
// first benchmark (inputs are made there, outside every measured loop).
inline int RunPellucorBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {},
                                 PellucorBenchServices services = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    if (services.imageBridge) DicomImage::installImageBridge();
    if (services.frontEndServices) NSUserOptions::installFrontEndServices();
    benchmark::Initialize(&argc, argv);
    if (prepare) prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// "<ours> N ms, <peer> M ms (last runs), ratio R" when both were measured.
inline void PrintBenchRatio(const std::map<std::string, double>& seconds, const std::string& ours,
                            const std::string& peer, const char* ourLabel = nullptr, const char* peerLabel = nullptr)
{
    const auto a = seconds.find(ours), b = seconds.find(peer);
    if (a == seconds.end() || b == seconds.end()) return;
    std::printf("%s %.0f ms, %s %.0f ms (last runs), ratio %.2f\n", ourLabel ? ourLabel : ours.c_str(),
                a->second * 1000, peerLabel ? peerLabel : peer.c_str(), b->second * 1000, a->second / b->second);
}
