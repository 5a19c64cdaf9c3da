// Sending C-STORE: 1,000 CT files sent to DCMTK's `storescp` by this node's C-STORE user (running
// in this process) and by DCMTK's `storescu`, in the same run, each over one association to a
// `storescp` of its own; the summary gives files per second of each and their ratio.
//
// What each time includes: reading every file, the association, the requests and responses and
// the release; `storescu` also starts its process. Ours reads the files and builds the contexts
// of the job first, then sends. QM_BENCH_STORE_FILES changes the count.
#include "DicomNetLib.h"
#include "MCNetJob.h"
#include "MCServicePool.h"
#include "NetTestSupport.h"

#include "BenchProcess.h"
#include "StorescpPeer.h"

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
SendReceivers g_receivers;
std::map<std::string, double> g_rates;

bool StartPeers()
{
    DNL_SetLogFolder((g_folder / "logs").c_str());
    DNL_SetApplication("Bench", "1.0");
    DNL_SetAETitle("QUILL");
    return g_receivers.Start(g_folder);
}

// Every record of an ended service retired, so that the pool does not grow over the run.
void RetireRecords()
{
    unsigned long n = 0;
    MCServicePool::GetServiceDataSize(n);
    std::vector<MCServiceData> records;
    for (unsigned long i = 0; i < n; ++i)
    {
        MCServiceData d;
        if (MCServicePool::GetServiceData(i, d)) records.push_back(d);
    }
    for (MCServiceData& d : records)
        MCServicePool::RemoveServiceData(d);
}

void BM_SendByOurUser(benchmark::State& state)
{
    for (auto _ : state)
    {
        MCNetJob job;
        job.m_nKind = MCNetJob::kStore;
        job.m_strPeerAETitle = "STORESCP";
        job.m_strHost = "127.0.0.1";
        job.m_nPort = (unsigned)g_receivers.ourPort;
        for (const auto& entry : fs::directory_iterator(g_folder / "files"))
        {
            MCNetFile f;
            f.m_strFilePath = entry.path().c_str();
            job.m_vFiles.push_back(f);
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = DNL_RequestCStore(job, false);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) state.SkipWithError("the send failed");
        g_rates["ours"] = g_files / seconds;
        RetireRecords();
    }
    state.counters["files/s"] = g_rates["ours"];
}
BENCHMARK(BM_SendByOurUser)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SendByStorescu(benchmark::State& state)
{
    g_receivers.TimeStorescu(state, {"+sd"}, g_folder / "files", g_files, g_rates);
}
BENCHMARK(BM_SendByStorescu)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_files = StoreFileCount();
    g_folder = MakeBenchFolder("bench_net_send");
    if (g_folder.empty()) return 1;
    const bool ready = PrepareStoreRun(g_folder, g_files, StartPeers);
    if (ready)
    {
        benchmark::RunSpecifiedBenchmarks();
        PrintFilesRatio(g_files, g_rates, "storescu");
    }
    g_receivers.Stop();
    benchmark::Shutdown();
    fs::remove_all(g_folder);
    return ready ? 0 : 1;
}
