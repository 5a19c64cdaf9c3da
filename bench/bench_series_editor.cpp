// The series editor saving a new Patient's Name into every file of a 1,000-file series (each file read
// whole, changed and written back through a temporary file), beside `dcmodify -nb -m "(0010,0010)=X"`
// on a fresh copy of the same files in the same run; the ratio is printed last.
#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "FileSetPath.h"
#include "NSDicomMultiFileEditor.h"
#include "NSMacTestDriver.h"
#include "TarnwickDisc.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// g_disc is the source and is only read here; g_copy is the scratch folder that both benchmarks
// change and FreshCopy replaces.
fs::path g_disc, g_copy;
// Seconds of the last iteration, taken with steady_clock; 0 means that side has not been timed,
// and main then prints no ratio.
double g_oursSeconds = 0, g_dcmtkSeconds = 0;
size_t g_files = 0;

// A fresh copy of the disc; its series' file paths, as the editor resolves them.
std::vector<CStringA> FreshCopy()
{
    // The old copy has to go first: with these options fs::copy throws on a file that already
    // exists, and the previous iteration's changed names would remain.
    fs::remove_all(g_copy);
    fs::copy(g_disc, g_copy, fs::copy_options::recursive);
    CDicomDir dir;
    const CStringA folder((g_copy.string() + "/").c_str());
    std::vector<CStringA> paths;
    // An empty list stands for failure, and both benchmarks test for it before they go on. Only
    // the first series of the first study of the first patient is taken.
    if (!dir.CreateFromDICOMDIR(folder, CStringA("DICOMDIR")) || dir.GetPatientCount() == 0) return paths;
    CDicomDirSeries* series = dir.GetSeries(0, 0, 0);
    for (unsigned long i = 0; series && i < series->GetFileCount(); ++i)
        paths.push_back(FileSetPath::Resolve(folder, series->GetFileName(i)));
    return paths;
}

void BM_SeriesEditor(benchmark::State& state)
{
    NSMacTestDriver driver; // answers a warning, should a file fail
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<CStringA> paths = FreshCopy();
        NSDicomMultiFileEditor editor;
        std::vector<CStringA> leftOut;
        // A series loaded in part is refused too, since the editor would then save fewer files
        // than dcmodify is given.
        if (paths.empty() || !editor.loadSeries(paths, QString(), leftOut) || !leftOut.empty())
        {
            state.SkipWithError("the series did not load");
            return;
        }
        // The edit is made directly on the editor's file object and flagged by hand, before the
        // clock starts, so only saveFiles is timed.
        CDicomTag name(0x0010, 0x0010, CStringA("PN"), CStringA("X"), CStringA());
        editor.pFile->AddTag(&name);
        editor.isEdited = true;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool saved = editor.saveFiles();
        g_oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The last file is read back from disk, outside the timing, to confirm that the new name
        // was really written.
        CDicomFile check;
        if (!saved || !check.ReadHeader(paths.back(), true) || check.GetPatientName() != "X")
        {
            state.SkipWithError("the series was not saved");
            return;
        }
        g_files = paths.size();
        state.ResumeTiming();
    }
    state.counters["files"] = double(g_files);
}

void BM_Dcmodify(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<CStringA> paths = FreshCopy();
        std::vector<std::string> modify{"dcmodify", "-nb", "-q", "-m", "(0010,0010)=X"};
        for (const CStringA& p : paths)
            modify.emplace_back(p.GetString());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // An empty list stops here before dcmodify is started; otherwise any non-zero exit code
        // ends the benchmark.
        if (paths.empty() || RunQuiet(modify) != 0)
        {
            state.SkipWithError("dcmodify failed");
            return;
        }
        g_dcmtkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}
} // namespace

// dcmodify works in a child process, which the framework's CPU column does not count; the printed
// ratio therefore uses the steady_clock seconds of both sides.
BENCHMARK(BM_Dcmodify)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SeriesEditor)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this must be set
    // before it; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_disc = TarnwickBenchDisc();
    if (!fs::exists(g_disc / "DICOMDIR"))
    {
        std::fprintf(stderr, "the benchmark disc could not be made; nothing to measure\n");
        return 0;
    }
    // The process id keeps two runs at the same time out of each other's copy.
    g_copy = fs::temp_directory_path() / ("qm-bench-series-editor-" + std::to_string(getpid()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both sides must have run. 3 s against 2 s prints 1.50; below 1 the editor was faster.
    if (g_oursSeconds > 0 && g_dcmtkSeconds > 0)
        std::printf("Patient's Name saved into %zu files: series editor %.3f s, dcmodify -nb %.3f s, ratio ours/DCMTK "
                    "%.2f\n",
                    g_files, g_oursSeconds, g_dcmtkSeconds, g_oursSeconds / g_dcmtkSeconds);
    std::error_code ec;
    fs::remove_all(g_copy, ec);
    return 0;
}
