// The viewer's Open Zip File on a zip (Python's zipfile, deflated) of a generated study of 1,000 CT
// images in 10 series: the archive unpacked into a private temporary folder, the tree built from its
// files and every series opened, until the last one is in; beside dcmdump -q reading the unpacked files
// (its time includes starting it). Offscreen, with a private home.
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
    RunPellucorBenchmarks(argc, argv, [] { Archive(); }, {false, false});
    PrintBenchRatio(g_seconds, "zip", "dcmdump", "open zip");
    return 0;
}
