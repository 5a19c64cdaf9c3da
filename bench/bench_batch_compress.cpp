// Batch > Convert Uncompressed To Compressed DICOM with JPEG lossless on a folder of 1,000 CT files
// (256 x 256, 12 of 16 bits stored) in place: the whole run with its scan, progress window and summary,
// offscreen. Beside it, DCMTK's `dcmcjpeg +e1` over the same files, one process per file (it has no
// folder mode, so its time includes starting it each time), in the same run. The summary gives files
// per second of each and their ratio. QM_BENCH_STORE_FILES changes the count.
#include "BenchProcess.h"
#include "NSBatchConvertToCompressedDICOM.h"
#include "NSMacTestDriver.h"
#include "PellucorBenchApp.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
int g_files = 1000;
fs::path g_folder;
std::map<std::string, double> g_rates;

// A fresh copy of the corpus for each run, made outside the measured time.
fs::path FreshCopy(const char* name)
{
    const fs::path target = g_folder / name;
    fs::remove_all(target);
    fs::copy(g_folder / "files", target, fs::copy_options::recursive);
    return target;
}

void BM_BatchCompressWindow(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const fs::path folder = FreshCopy("ours");
        NSMacTestDriver driver;
        NSBatchConvertToCompressedDICOM window;
        window.setOptions(BatchOptions{QString::fromStdString(folder.string()), true, false, false});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        window.onButtonConvert();
        const double seconds = SecondsSince(start);
        if (!window.lastSummary().startsWith(QString::number(g_files) + QStringLiteral(" files")))
            state.SkipWithError(window.lastSummary().toStdString().c_str());
        g_rates["ours"] = g_files / seconds;
    }
    state.counters["files/s"] = g_rates["ours"];
}
BENCHMARK(BM_BatchCompressWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Dcmcjpeg(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const fs::path folder = FreshCopy("dcmcjpeg");
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path().string());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& file : files)
            if (RunQuiet({"dcmcjpeg", "+e1", file, file + ".jpg.dcm"}) != 0)
            {
                state.SkipWithError("dcmcjpeg failed");
                break;
            }
        const double seconds = SecondsSince(start);
        g_rates["dcmcjpeg"] = g_files / seconds;
    }
    state.counters["files/s"] = g_rates["dcmcjpeg"];
}
BENCHMARK(BM_Dcmcjpeg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    g_files = StoreFileCount();
    const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/bench_batch_compress-XXXXXX"));
    g_folder = folder.path().toStdString();
    const int status =
        RunPreparedPellucorBenchmarks(argc, argv,
                                      []
                                      {
                                          if (MakeCTSeries((g_folder / "files").string(), g_files))
                                              return true;
                                          std::fprintf(stderr, "cannot make the files (pydicom is needed)\n");
                                          return false;
                                      },
                                      {false, false, true});
    PrintFilesRatio(g_files, g_rates, "dcmcjpeg");
    return status;
}
