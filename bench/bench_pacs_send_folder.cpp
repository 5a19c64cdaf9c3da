// The PACS page's Send Folder: 1,000 CT files in a folder sent to DCMTK's `storescp` by the folder
// sender (a C-ECHO, the walk, one C-STORE job per series started by the activity tick) until the last
// file is stored, beside `storescu +sd +r` of the same folder, in the same run, each to a `storescp`
// of its own. The summary gives files per second of each and their ratio. QM_BENCH_STORE_FILES
// changes the count.
#include "DicomNetLib.h"
#include "FolderSender.h"
#include "MCServicePool.h"
#include "NSWaitCancel.h"
#include "NetTestSupport.h"
#include "ServerListFile.h"

#include "BenchProcess.h"
#include "StorescpPeer.h"
#include "PellucorBenchApp.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{
int g_files = 1000;
fs::path g_folder;
int g_ourScpPort = -1, g_scpPort = -1;
pid_t g_ourScp = -1, g_scp = -1;
std::map<std::string, double> g_rates;

size_t Stored(const char* folder)
{
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(g_folder / folder)) n += entry.is_regular_file();
    return n;
}

void BM_SendFolderByThePage(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        NSWaitCancel report;
        unsigned int count = 0;
        SendFolderToCStore(MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(g_ourScpPort)),
                           (g_folder / "files").string() + "/", report, count);
        // The activity tick's work, without its quarter-second pause: start the queued job, wait.
        while (Stored("ours") < size_t(g_files))
        {
            DNL_NextNetJob();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (std::chrono::steady_clock::now() - start > std::chrono::minutes(5))
            {
                state.SkipWithError("not every file arrived");
                break;
            }
        }
        const double seconds = SecondsSince(start);
        g_rates["ours"] = g_files / seconds;
    }
    state.counters["files/s"] = g_rates["ours"];
}
BENCHMARK(BM_SendFolderByThePage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SendFolderByStorescu(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = RunQuiet({"storescu", "-aec", "STORESCP", "+sd", "+r", "127.0.0.1",
                                     std::to_string(g_scpPort), (g_folder / "files").string()});
        const double seconds = SecondsSince(start);
        if (status != 0) state.SkipWithError("storescu failed");
        g_rates["storescu"] = g_files / seconds;
    }
    state.counters["files/s"] = g_rates["storescu"];
}
BENCHMARK(BM_SendFolderByStorescu)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    g_files = StoreFileCount();
    const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/bench_pacs_folder-XXXXXX"));
    g_folder = folder.path().toStdString();
    const int status = RunPreparedPellucorBenchmarks(
        argc, argv,
        []
        {
            DNL_SetLogFolder((g_folder / "logs").c_str());
            DNL_SetApplication("Bench", "1.0");
            DNL_SetAETitle("QUILL");
            return PrepareStoreRun(g_folder, g_files,
                                   []
                                   {
                                       return (g_ourScpPort = StartStorescp(g_folder / "ours", g_ourScp)) >= 0 &&
                                              (g_scpPort = StartStorescp(g_folder / "storescu", g_scp)) >= 0;
                                   });
        },
        {false, false, true});
    PrintFilesRatio(g_files, g_rates, "storescu");
    StopPeer(g_ourScp);
    StopPeer(g_scp);
    return status;
}
