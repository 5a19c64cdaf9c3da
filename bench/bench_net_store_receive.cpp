// Receiving C-STORE: 1,000 CT files sent by DCMTK's `storescu` in one association into this node's
// provider (running in this process, filing into a fresh study database) and into DCMTK's
// `storescp` (writing plain files), in the same run; the summary gives files per second of each and
// their ratio.
//
// What each time includes: one `storescu` run over loopback (process start, association, the
// requests and responses, release). Ours also parses each data set, creates the patient, study and
// series rows and writes each file beside its final name before renaming it with its image row;
// `storescp` only writes each data set into a file. QM_BENCH_STORE_FILES changes the count.
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "DicomNetLib.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "NetTestSupport.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
int g_files = 1000;
fs::path g_folder;
int g_ourPort = -1, g_scpPort = -1;
pid_t g_scp = -1;
std::map<std::string, double> g_rates;

bool StartPeers()
{
    const fs::path images = g_folder / "images";
    fs::create_directories(images);
    const std::string db = (g_folder / "study.db").string();
    if (!DatabaseSchema::CreateMainDatabase(db.c_str())) return false;
    DNL_InitDBase(db.c_str(), images.c_str());
    DNL_SetLogFolder((g_folder / "logs").c_str());
    DNL_SetApplication("Bench", "1.0");
    DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
    g_ourPort = nettest::FreePort();
    if (!DNL_InitListener(g_ourPort, "QUILL")) return false;
    for (int i = 0; i < 500 && !DNL_IsListening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    fs::create_directories(g_folder / "storescp");
    g_scpPort = nettest::FreePort();
    g_scp = StartListeningPeer(
        {"storescp", "-aet", "STORESCP", "-od", (g_folder / "storescp").string(), std::to_string(g_scpPort)},
        g_scpPort);
    return DNL_IsListening() && g_scp > 0;
}

void Send(benchmark::State& state, const char* name, int port, const char* called)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = RunQuiet({"storescu", "-aec", called, "+sd", "127.0.0.1", std::to_string(port),
                                     (g_folder / "files").string()});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) state.SkipWithError("storescu failed");
        g_rates[name] = g_files / seconds;
    }
    state.counters["files/s"] = g_rates[name];
}

void BM_StoreIntoOurNode(benchmark::State& state)
{
    Send(state, "ours", g_ourPort, "QUILL");
}
BENCHMARK(BM_StoreIntoOurNode)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_StoreIntoStorescp(benchmark::State& state)
{
    Send(state, "storescp", g_scpPort, "STORESCP");
}
BENCHMARK(BM_StoreIntoStorescp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_files = StoreFileCount();
    char tmpl[] = "/tmp/bench_net_store_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_folder = tmpl;
    int status = 0;
    if (!MakeCTSeries((g_folder / "files").string(), g_files) || !StartPeers())
    {
        std::fprintf(stderr, "cannot make the files or start the peers (pydicom and DCMTK are needed)\n");
        status = 1;
    }
    else
    {
        benchmark::RunSpecifiedBenchmarks();
        PrintFilesRatio(g_files, g_rates, "storescp");
    }
    DNL_CloseListener();
    StopPeer(g_scp);
    // Let the last association end before its folders go.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    benchmark::Shutdown();
    fs::remove_all(g_folder);
    return status;
}
