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
SendReceivers g_receivers;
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
        SendFolderToCStore(MakeServerRecord("STORESCP", "127.0.0.1", uint32_t(g_receivers.ourPort)),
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
    g_receivers.TimeStorescu(state, {"+sd", "+r"}, g_folder / "files", g_files, g_rates);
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
            return PrepareStoreRun(g_folder, g_files, [] { return g_receivers.Start(g_folder); });
        },
        {false, false, true});
    PrintFilesRatio(g_files, g_rates, "storescu");
    g_receivers.Stop();
    return status;
}
