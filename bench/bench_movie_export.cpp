// The movie of a 300-frame 800 x 600 series: the viewer's "View With External Movie Player..." run from its
// command id (every layer burnt in, 4000 kb/s, WMV2 in ASF), beside ffmpeg encoding the same frames, given
// as PNG files, to WMV2 at the same rate in the same run. Each row reports seconds per 100 frames and the
// peak resident memory of the process that wrote the movie. Neither side is limited: ours draws its
// frames on the pool's threads, ffmpeg decodes the PNG pictures on threads for every core; the time
// rows carry no ratio. The memory line sets the two whole processes' peaks beside each other (ours holds
// the open series and the program too); the export's own growth is printed beside them without a ratio,
// since ffmpeg's peak counts its whole process.
#include "BenchProcess.h"
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CMovieCommands.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "FrameComposition.h"
#include "QtConvert.h"
#include "ShellOpen.h"
#include "TarnwickBenchApp.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

const fs::path kWork = fs::temp_directory_path() / "qm-bench-movie-export";
constexpr unsigned long kFrames = 300;
// Peak and growth of ours, and ffmpeg's peak, in MiB, for the closing lines.
double g_ourPeak = 0, g_ourGrowth = 0, g_ffmpegPeak = 0;

// The player is not started: the benchmark only keeps the path.
struct KeptPath : IShellOpener
{
    int Open(const CString& path) override
    {
        last = path.ToUtf8();
        return SE_OPEN_DONE;
    }
    std::string last;
};

// A line of /proc/self/status in MiB: "VmHWM:" the peak resident memory since the last ResetPeak,
// "VmRSS:" the resident memory now.
double StatusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

CKelmoDicomApp& App()
{
    CKelmoDicomApp& app = TarnwickBenchApp("qm-bench-movie-export-home");
    static const bool opened = [&]
    {
        if (!fs::exists(kWork / "series" / "movie300.dcm"))
            RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/bench/make_movie_inputs.py",
                      (kWork / "series").string()});
        app.OpenPath(CString::FromUtf8((kWork / "series").string()));
        app.WaitForSeriesThreads();
        return true;
    }();
    (void)opened;
    return app;
}

CDicomSeries* Series()
{
    CDicomSeries* pSeries = App().GetDocument()->GetActiveSeries();
    return pSeries && pSeries->GetFrameCount() == kFrames ? pSeries : nullptr;
}

// The frames as the movie shows them (every layer), once, as PNG files for ffmpeg.
bool PngFrames()
{
    static const bool made = []
    {
        CDicomSeries* pSeries = Series();
        if (!pSeries) return false;
        const fs::path ppm = kWork / "ppm", png = kWork / "png";
        fs::create_directories(ppm);
        fs::create_directories(png);
        for (unsigned long i = 0; i < kFrames; ++i)
        {
            const auto b = CreateAnnotatedMovieFrame(pSeries, i, 1, 1, 1, 1, 1);
            if (!b) return false;
            char name[32];
            std::snprintf(name, sizeof name, "%04lu.ppm", i);
            std::ofstream out(ppm / name, std::ios::binary);
            out << "P6\n" << b->GetWidth() << ' ' << b->GetHeight() << "\n255\n";
            std::vector<char> row(size_t(b->GetWidth()) * 3);
            for (int y = 0; y < b->GetHeight(); ++y)
            {
                const uint8_t* s = b->Row(y);
                for (int x = 0; x < b->GetWidth(); ++x)
                    row[3 * x] = char(s[4 * x + 2]), row[3 * x + 1] = char(s[4 * x + 1]),
                            row[3 * x + 2] = char(s[4 * x]);
                out.write(row.data(), std::streamsize(row.size()));
            }
        }
        const int rc = RunQuiet(
            {"ffmpeg", "-v", "error", "-y", "-i", (ppm / "%04d.ppm").string(), (png / "%04d.png").string()});
        fs::remove_all(ppm);
        return rc == 0;
    }();
    return made;
}

void BM_MovieCommand(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    if (!Series()) return state.SkipWithError("the series did not open");
    CWinTestDriver driver;
    KeptPath opener;
    CShellOpen::SetOpener(&opener);
    double peak = 0, firstGrowth = -1, growth = 0, seconds = 0;
    int run = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The command asks where the movie goes each time: a new file each run.
        driver.fileAnswers.push_back(
            CString::FromUtf8((kWork / ("movie-" + std::to_string(run++) + ".wmv")).string()));
        driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); });
        ResetPeak();
        const double rssAtStart = StatusMiB("VmRSS:");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        app.GetMainFrame()->RunCommand(ID_EXTERNAL_MOVIE_PLAYER);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const double high = StatusMiB("VmHWM:");
        peak = std::max(peak, high);
        growth = high - rssAtStart;
        if (firstGrowth < 0) firstGrowth = growth;
        state.ResumeTiming();
    }
    CShellOpen::SetOpener(nullptr);
    // Each run tells where its movie went, once.
    if (driver.messages.size() != size_t(run) || driver.unansweredModals != 0 || opener.last.empty() ||
        fs::file_size(opener.last) < 100000)
        return state.SkipWithError("the movie was not written");
    // The decoded frames' digests, so a change of memory or speed can be shown to keep the movie.
    const fs::path md5 = kWork / "movie.framemd5";
    if (RunQuiet({"ffmpeg", "-v", "error", "-y", "-i", opener.last, "-f", "framemd5", md5.string()}) == 0)
    {
        std::ifstream in(md5);
        uint64_t h = 1469598103934665603ull;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                for (unsigned char ch : line)
                    h = (h ^ ch) * 1099511628211ull;
        std::printf("framemd5 digest of the movie: %016llx\n", (unsigned long long)h);
    }
    state.counters["s_per_100_frames"] = seconds / double(state.iterations()) * 100.0 / kFrames;
    state.counters["peak_MiB"] = peak;
    // What the export took beyond what the program held: the first run also makes the frames' display
    // bitmaps, which the viewer keeps; the last one shows the export alone.
    g_ourPeak = peak, g_ourGrowth = growth;
    state.counters["first_growth_MiB"] = firstGrowth;
    state.counters["growth_MiB"] = growth;
    state.counters["movie_KiB"] = double(fs::file_size(opener.last)) / 1024.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_MovieCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One ffmpeg run over the PNG files, its peak memory from the child's resource use.
void BM_FfmpegPngToWmv2(benchmark::State& state)
{
    if (!PngFrames()) return state.SkipWithError("the frames could not be made");
    const std::string out = (kWork / "ffmpeg.wmv").string();
    const std::vector<std::string> argv{
        "ffmpeg", "-v",   "error", "-y",    "-framerate", "15",  "-i", (kWork / "png" / "%04d.png").string(),
        "-c:v",   "wmv2", "-b:v",  "4000k", "-f",         "asf", out};
    double peak = 0, seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = SpawnQuiet(argv);
        if (pid < 0) return state.SkipWithError("ffmpeg did not start");
        int status = 0;
        waitpid(pid, &status, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) return state.SkipWithError("ffmpeg failed");
    }
    // A child started from this process inherits its peak through exec, so ffmpeg's own peak is read
    // by a small parent of its own, outside the timing.
    {
        std::vector<std::string> measured{
            "/usr/bin/python3", "-c",
            "import resource, subprocess, sys\n"
            "subprocess.run(sys.argv[1:], check=True)\n"
            "sys.stderr.write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))"};
        measured.insert(measured.end(), argv.begin(), argv.end());
        const std::string log = (kWork / "ffmpeg-peak.txt").string();
        if (RunQuiet(measured, log) == 0)
        {
            std::ifstream in(log);
            double kib = 0;
            if (in >> kib) peak = kib / 1024.0;
        }
    }
    state.counters["s_per_100_frames"] = seconds / double(state.iterations()) * 100.0 / kFrames;
    state.counters["peak_MiB"] = peak;
    g_ffmpegPeak = peak;
    state.counters["movie_KiB"] = double(fs::file_size(out)) / 1024.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_FfmpegPngToWmv2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(
        argc, argv, InitWinApplication,
        []
        {
            if (g_ffmpegPeak > 0)
                std::printf(
                    "\nmovie of %lu frames, peak resident memory of the whole process: ours %.0f MiB, "
                    "ffmpeg %.0f MiB; ours / ffmpeg %.2f (the export's own growth over the open series "
                    "%.0f MiB)\n",
                    kFrames, g_ourPeak, g_ffmpegPeak, g_ourPeak / g_ffmpegPeak, g_ourGrowth);
            // The application kept by the benchmarks may not outlive QApplication cleanly: what was printed
            // is out first.
            std::fflush(stdout);
            EndTarnwickBenchApp();
            fs::remove_all(kWork);
        });
}
