// The viewer's Open Zip File on a zip (Python's zipfile, deflated) of a generated study of 1,000 CT
// images in 10 series: the archive unpacked into a private temporary folder, the tree built from its
// files and every series opened, until the last one is in; beside dcmdump -q reading the unpacked files
// (its time includes starting it). Offscreen, with a private home. Then an archive of 200,000 empty
// entries: the viewer's Open Zip File until it has told that no file was DICOM, beside the core's
// unpacking of the same archive alone (what the viewer's pass over the unpacked files adds).
//
// Ours does more than dcmdump (it unpacks the archive first, then reads the files and builds the series,
// where dcmdump reads and prints the files already unpacked), but it reads on threads for every core beside
// dcmdump's one: the "one_core" twins run both on one processor (OneCore.h), and the summary gives the
// ratio of each pair.
#include "AppDelegate.h"
#include "DICOMSeries.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSUserDefaults.h"
#include "PellucorBenchApp.h"
#include "PellucorBenchOpen.h"
#include "TarnwickDisc.h"
#include "ZipArchive.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace fs = std::filesystem;

namespace
{
std::map<std::string, double> g_seconds;

// The study's image files (not its DICOMDIR), zipped once beside the disc.
const fs::path& Archive()
{
    static const fs::path zip = []
    {
        const fs::path path = fs::temp_directory_path() / "qm-bench-pellucor-study.zip";
        if (!fs::exists(path))
            RunQuiet({"/usr/bin/python3", "-c",
                      "import os, sys, zipfile\n"
                      "root, out = sys.argv[1], sys.argv[2]\n"
                      "with zipfile.ZipFile(out + '.part', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                      "    for d, _, files in sorted(os.walk(os.path.join(root, 'DICOM'))):\n"
                      "        for f in sorted(files):\n"
                      "            full = os.path.join(d, f)\n"
                      "            z.write(full, os.path.relpath(full, root))\n"
                      "os.replace(out + '.part', out)\n",
                      PellucorBenchDisc().string(), path.string()});
        return path;
    }();
    return zip;
}

void BM_OpenZipToLastSeries(benchmark::State& state)
{
    const QString zip = QString::fromStdString(Archive().string());
    TimeOpenToLastSeries(state, g_seconds, "zip", "the archive did not open whole",
                         [&](AppDelegate& app) { app.openZipFile(zip); });
}
BENCHMARK(BM_OpenZipToLastSeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 200,000 empty entries, zipped once.
const fs::path& EmptyEntries()
{
    static const fs::path zip = []
    {
        const fs::path path = fs::temp_directory_path() / "qm-bench-pellucor-empty-entries.zip";
        if (!fs::exists(path))
        {
            RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/hostile_loading_fixtures.py",
                      "zipentries", path.string() + ".part", "200000", "0"});
            fs::rename(path.string() + ".part", path);
        }
        return path;
    }();
    return zip;
}

void BM_OpenZipOfEmptyEntries(benchmark::State& state)
{
    NSMacTestDriver driver;
    AppDelegate app;
    NSApp->setDelegate(&app);
    app.awakeFromNib();
    NSUserDefaults::standardUserDefaults().setInteger_forKey(1, QStringLiteral("Client Port"));
    app.applicationDidFinishLaunching();
    const QString zip = QString::fromStdString(EmptyEntries().string());
    for (auto _ : state)
    {
        driver.alerts.clear();
        const auto start = std::chrono::steady_clock::now();
        app.openZipFile(zip);
        g_seconds["empty zip"] = SecondsSince(start);
        if (app.getDocument()->getSeriesCount() != 0 || driver.alerts.size() != 1)
        {
            state.SkipWithError("the archive did not end in one message and no series");
            break;
        }
    }
    app.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
}
BENCHMARK(BM_OpenZipOfEmptyEntries)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_UnpackEmptyEntries(benchmark::State& state)
{
    for (auto _ : state)
    {
        QTemporaryDir folder;
        const auto start = std::chrono::steady_clock::now();
        const ZipUnpackReport report =
            UnpackZip(EmptyEntries().string(), folder.path().toStdString(), ZipUnpackLimits());
        g_seconds["empty unpack"] = SecondsSince(start);
        if (report.result != ZipUnpackResult::Unpacked)
        {
            state.SkipWithError("the archive did not unpack");
            break;
        }
        state.PauseTiming();
        folder.remove();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnpackEmptyEntries)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DcmdumpUnpackedFiles(benchmark::State& state)
{
    TimeDcmdumpOver(state, g_seconds, FilesBelow(PellucorBenchDisc() / "DICOM"));
}
BENCHMARK(BM_DcmdumpUnpackedFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_OpenZipToLastSeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_DcmdumpUnpackedFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv,
                          []
                          {
                              Archive();
                              EmptyEntries();
                          },
                          {false, false});
    PrintBenchRatio(g_seconds, "zip", "dcmdump", "open zip");
    PrintBenchRatio(g_seconds, "empty zip", "empty unpack", "open zip of 200,000 empty entries",
                    "unpacking it alone");
    return 0;
}
