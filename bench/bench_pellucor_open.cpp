// The viewer opening a generated disc of 1,000 CT images in 10 series from its DICOMDIR, as its command
// line does, until the last series is loaded, beside dcmdump -q reading the same files; and the disc
// imported into a fresh study database (copied, and recorded where it lies) beside dcmqridx indexing the
// same files. The peers' times include starting them. Offscreen, with a private home.
//
// Then the whole program started on discs of 100, 1,000 and 3,000 CT images of 512 x 512 in one series,
// and on a DICOMDIR of 50,000 records that point at three small files: the seconds from the start to the
// window's first paint and to the first image on screen (goals: 0.3 s and 1 s; 5 s for the 50,000
// records), beside the disc viewer `tarnwick` started on the same discs and dcmdump -q over the same files;
// and the peak memory of the 1,000-image run beside the bytes of its pixels.
//
// What each side does: the open reads every file and builds the series, on reader threads for every
// core; dcmdump reads every file whole and prints it, one thread in one process per 200 files.
// The import copies every file and files it in the database (a thread of its own beside the window's);
// dcmqridx indexes the files in place, one thread. The "one_core" twins of these rows run both sides on
// one processor (OneCore.h), and the summary gives the ratio of each pair. The started programs' first
// image needs one file read, dcmdump's figure beside it reads them all: that line has no ratio.
#include "AppDelegate.h"
#include "CDicomDir.h"
#include "DICOMSeries.h"
#include "DatabaseImport.h"
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "DicomImage.h"
#include "FramePaging.h"
#include "NSApplication.h"
#include "NetTestSupport.h"
#include "NSComboBox.h"
#include "NSMacTestDriver.h"
#include "NSPrintInfo.h"
#include "NSUserDefaults.h"
#include "NSUserOptions.h"
#include "NSViewFrames.h"
#include "PellucorBenchApp.h"
#include "PellucorBenchOpen.h"
#include "TarnwickDisc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
std::map<std::string, double> g_seconds;

const std::vector<std::string>& DiscFiles()
{
    static const std::vector<std::string> files = FilesBelow(PellucorBenchDisc() / "DICOM");
    return files;
}

void BM_OpenDiscToLastSeries(benchmark::State& state)
{
    const QString dicomdir = QString::fromStdString((PellucorBenchDisc() / "DICOMDIR").string());
    TimeOpenToLastSeries(state, g_seconds, "open", "the disc did not open whole",
                         [&](AppDelegate& app) { app.openCommandLineDICOMDIRs({dicomdir}); });
}
BENCHMARK(BM_OpenDiscToLastSeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DcmdumpFiles(benchmark::State& state)
{
    TimeDcmdumpOver(state, g_seconds, DiscFiles());
}
BENCHMARK(BM_DcmdumpFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A fresh database and image folder for one import.
struct FreshArchive
{
    FreshArchive()
    {
        fs::create_directories(fs::path(dir.path().toStdString()) / "images");
        const std::string db = dir.filePath(QStringLiteral("study.db")).toStdString();
        DatabaseSchema::CreateMainDatabase(db.c_str());
        DNL_InitDBase(db.c_str(), dir.filePath(QStringLiteral("images")).toStdString().c_str());
    }
    QTemporaryDir dir;
};

// Imports into a fresh database and image folder each run: `prepare` readies, untimed, what `import`
// reads, and the seconds kept under `key` are the import's own.
template <class Prepare, class Import>
void TimeImportsIntoFreshArchives(benchmark::State& state, const char* key, Prepare prepare, Import import)
{
    NSMacTestDriver driver;
    for (auto _ : state)
    {
        state.PauseTiming();
        FreshArchive archive;
        prepare();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!import())
        {
            state.SkipWithError("the import failed");
            break;
        }
        g_seconds[CoreKey(key)] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
}

void BM_ImportDiscCopying(benchmark::State& state)
{
    const QString dicomdir = QString::fromStdString((PellucorBenchDisc() / "DICOMDIR").string());
    TimeImportsIntoFreshArchives(
        state, "import", [] {}, [&] { return ImportDICOMDIRFileToDatabase(dicomdir, true); });
}
BENCHMARK(BM_ImportDiscCopying)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportDiscInPlace(benchmark::State& state)
{
    std::optional<CDicomDir> set;
    TimeImportsIntoFreshArchives(
        state, "link",
        [&]
        {
            set.emplace();
            set->CreateFromDICOMDIR(CStringA((PellucorBenchDisc().string() + "/").c_str()), "DICOMDIR");
        },
        [&] { return LinkFileSetToDatabase(*set); });
}
BENCHMARK(BM_ImportDiscInPlace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Dcmqridx(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        QTemporaryDir area;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!RunQuietOverFiles({"dcmqridx", area.path().toStdString()}, DiscFiles()))
        {
            state.SkipWithError("dcmqridx failed");
            break;
        }
        g_seconds[CoreKey("dcmqridx")] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPellucorBenchImages);
}
BENCHMARK(BM_Dcmqridx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_OpenDiscToLastSeries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_DcmdumpFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_ImportDiscCopying)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_ImportDiscInPlace)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_ONE_CORE(BM_Dcmqridx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- the whole program, start to first image ----

const fs::path& ShownDisc(int images)
{
    static std::map<int, fs::path> discs;
    auto it = discs.find(images);
    if (it == discs.end())
        it = discs
                 .emplace(images,
                          MakeBenchDisc("qm-bench-pellucor-shown-" + std::to_string(images), images, 1, 512))
                 .first;
    return it->second;
}

// The DICOMDIR of many records over a few files, made once.
const fs::path& RecordHeavyDisc()
{
    static const fs::path disc = []
    {
        const fs::path d = fs::temp_directory_path() / "qm-bench-pellucor-records-50000";
        if (!fs::exists(d / "DICOMDIR"))
        {
            fs::remove_all(d);
            RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_record_heavy_dicomdir.py", d.string(),
                      "50000"});
        }
        return d;
    }();
    return disc;
}

// Calls `watch` every millisecond until it says it has seen all it waits for, the started program ends or
// `limit` seconds pass since `start`; a program still running is then asked to quit. Its peak memory in
// KiB, from the kernel's account of the ended process (0 when it ended by itself).
long WatchThenStop(pid_t pid, std::chrono::steady_clock::time_point start, double limit,
                   const std::function<bool()>& watch)
{
    while (SecondsSince(start) < limit)
    {
        if (watch()) break;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

struct ShownRun
{
    double window = -1, image = -1, loaded = -1;
    long peakKiB = 0;
};

// Starts the program on the DICOMDIR over a fresh home, waits for the first paint of its window, the first
// image and the report that every series is loaded, then asks it to quit; its peak memory comes from the
// kernel's account of the ended process.
ShownRun RunUntilShown(const fs::path& dicomdir, int files)
{
    ShownRun run;
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("Pellucor")));
    QFile defaults(home.filePath(QStringLiteral("Pellucor/Defaults.json")));
    if (defaults.open(QIODevice::WriteOnly))
        defaults.write(QStringLiteral("{\"Client Port\": %1}").arg(nettest::FreePort()).toUtf8());
    defaults.close();
    const QString marks = home.filePath(QStringLiteral("shown"));
    const QString opened = home.filePath(QStringLiteral("opened.json"));
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    qputenv("MENDREL_SHOWN_REPORT", marks.toLocal8Bit());
    qputenv("MENDREL_OPENED_SERIES", opened.toLocal8Bit());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnQuiet({QM_PELLUCOR, dicomdir.string()});
    qunsetenv("MENDREL_SHOWN_REPORT");
    qunsetenv("MENDREL_OPENED_SERIES");
    if (pid < 0) return run;
    run.peakKiB = WatchThenStop(pid, start, 120,
                                [&]
                                {
                                    if (run.window < 0 && QFile::exists(marks + QStringLiteral(".window")))
                                        run.window = SecondsSince(start);
                                    if (run.image < 0 && QFile::exists(marks + QStringLiteral(".image")))
                                        run.image = SecondsSince(start);
                                    if (QFile::exists(opened)) run.loaded = SecondsSince(start);
                                    return run.loaded >= 0;
                                });
    QFile report(opened);
    int read = 0;
    if (report.open(QIODevice::ReadOnly))
        for (const auto& one : QJsonDocument::fromJson(report.readAll()).array())
            read += one.toArray().at(0).toInt();
    if (read != files) run.image = -1;
    return run;
}

void BM_PellucorFirstImage(benchmark::State& state)
{
    const int images = int(state.range(0));
    const bool records = images == 50000;
    const fs::path disc = records ? RecordHeavyDisc() : ShownDisc(images);
    ShownRun last;
    for (auto _ : state)
    {
        last = RunUntilShown(disc / "DICOMDIR", images);
        if (last.image < 0 || last.window < 0)
        {
            state.SkipWithError("the disc did not open whole");
            return;
        }
        state.SetIterationTime(last.image);
    }
    state.counters["window_s"] = last.window;
    state.counters["all_loaded_s"] = last.loaded;
    state.counters["peak_MiB"] = double(last.peakKiB) / 1024;
    const std::string size = std::to_string(images);
    g_seconds["first image " + size] = last.image;
    g_seconds["window " + size] = last.window;
    if (images == 1000)
    {
        std::printf("pellucor on 1,000 images of 512 x 512: peak RSS %.0f MiB beside %.0f MiB of pixels\n",
                    double(last.peakKiB) / 1024, 1000.0 * 512 * 512 * 2 / (1024 * 1024));
    }
}
BENCHMARK(BM_PellucorFirstImage)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// Starts the disc viewer on the DICOMDIR over a fresh home and waits for its first image on screen; the
// seconds from the start, or -1 when it did not show one within the minute.
double RunTarnwickUntilShown(const fs::path& dicomdir)
{
    QTemporaryDir home;
    const QString marks = home.filePath(QStringLiteral("shown"));
    qputenv("TARNWICK_HOME", home.path().toLocal8Bit());
    qputenv("TARNWICK_SHOWN_REPORT", marks.toLocal8Bit());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnQuiet({QM_TARNWICK, dicomdir.string()});
    qunsetenv("TARNWICK_SHOWN_REPORT");
    qunsetenv("TARNWICK_HOME");
    if (pid < 0) return -1;
    double image = -1;
    WatchThenStop(pid, start, 60,
                  [&]
                  {
                      if (QFile::exists(marks + QStringLiteral(".image"))) image = SecondsSince(start);
                      return image >= 0;
                  });
    return image;
}

void BM_TarnwickFirstImage(benchmark::State& state)
{
    const int images = int(state.range(0));
    const fs::path disc = ShownDisc(images);
    double image = -1;
    for (auto _ : state)
    {
        image = RunTarnwickUntilShown(disc / "DICOMDIR");
        if (image < 0)
        {
            state.SkipWithError("tarnwick showed no image");
            return;
        }
        state.SetIterationTime(image);
    }
    g_seconds["tarnwick " + std::to_string(images)] = image;
}
BENCHMARK(BM_TarnwickFirstImage)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

void BM_DcmdumpShownDisc(benchmark::State& state)
{
    const int images = int(state.range(0));
    const std::vector<std::string> files = FilesBelow(ShownDisc(images) / "DICOM");
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!RunQuietOverFiles({"dcmdump", "-q"}, files))
        {
            state.SkipWithError("dcmdump failed");
            break;
        }
        g_seconds["dcmdump " + std::to_string(images)] = SecondsSince(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * images);
}
BENCHMARK(BM_DcmdumpShownDisc)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace

// The full viewer in a child process on the offscreen platform, with a private home, on `dicomdir`
// opened as its command line opens one; `work` gets the viewer, its test driver, the series shown and
// the home folder once the first frame is painted and decoding ahead has settled.
int RunViewerChild(
    int argc, char** argv, const char* dicomdir,
    const std::function<void(AppDelegate&, NSMacTestDriver&, CDicomSeries*, QTemporaryDir&)>& work)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    NSApplication::sharedApplication();
    DicomImage::installImageBridge();
    NSUserOptions::installFrontEndServices();
    NSMacTestDriver driver;
    AppDelegate app;
    NSApp->setDelegate(&app);
    app.awakeFromNib();
    NSUserDefaults::standardUserDefaults().setInteger_forKey(1, QStringLiteral("Client Port"));
    app.applicationDidFinishLaunching();
    if (QWidget* window = app.getMainWindow()) window->resize(1280, 900), window->show();
    app.openCommandLineDICOMDIRs({QString::fromUtf8(dicomdir)});
    DICOMDocument* document = app.getDocument();
    DICOMSeries* shown = document ? document->getSeries() : nullptr;
    CDicomSeries* series = shown ? shown->getDICOMSeries() : nullptr;
    if (QWidget* view = app.getFramesView()) view->repaint();
    SettleDecodeAhead(series);
    work(app, driver, series, home);
    app.applicationWillTerminate();
    NSApp->setDelegate(nullptr);
    return 0;
}

// The child run the disc viewer's memory benchmark starts, as that benchmark runs the disc viewer: Next
// Image through every frame of the series shown, each painted and decoding ahead let finish. Writes
// "frames peak-open peak-after-every-frame" to `out`.
int RunPeakChild(int argc, char** argv, const char* dicomdir, const char* out)
{
    return RunViewerChild(
        argc, argv, dicomdir,
        [out](AppDelegate& app, NSMacTestDriver&, CDicomSeries* series, QTemporaryDir&)
        {
            QWidget* view = app.getFramesView();
            const double opened = StatusMiB("self", "VmHWM:");
            const unsigned long frames = series ? series->GetFrameCount() : 0;
            for (unsigned long i = 1; i < frames; ++i)
            {
                app.onMenuImageViewNextImage(nullptr);
                if (view) view->repaint();
                SettleDecodeAhead(series);
            }
            const double stepped = StatusMiB("self", "VmHWM:");
            const bool atEnd = series && static_cast<unsigned long>(series->GetActiveFrame()) + 1 == frames;
            std::ofstream(out) << (atEnd ? frames : 0) << ' ' << opened << ' ' << stepped << '\n';
        });
}

// The same child, printing instead of paging: File > Print Series... of the whole series at six images
// a page into a PDF file (the job's saving path, as without a printer), its options answered as a user
// answers them. Writes "frames resident-before peak-while-printing resident-after pdf-bytes pages" to
// `out`; the peak counts from just before the print.
int RunPrintPeakChild(int argc, char** argv, const char* dicomdir, const char* out)
{
    return RunViewerChild(
        argc, argv, dicomdir,
        [out](AppDelegate& app, NSMacTestDriver& driver, CDicomSeries* series, QTemporaryDir& home)
        {
            const QString pdf = home.filePath(QStringLiteral("print.pdf"));
            NSPrintInfo::sharedPrintInfo().setJobSavingPath(pdf);
            driver.answerModal(
                [](QWidget* w)
                {
                    for (const char* name : {"radioPrintCurrentSeries", "radioPrintAllImages"})
                        if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(name))) b->click();
                    if (auto* perPage = w->findChild<NSComboBox*>(QStringLiteral("comboImagesPerPage")))
                        perPage->clickItemAtIndex(3); // "6"
                    if (auto* ok = w->findChild<QAbstractButton*>(QStringLiteral("buttonOK"))) ok->click();
                });
            const double before = StatusMiB("self", "VmRSS:");
            std::ofstream("/proc/self/clear_refs") << "5";
            app.onMenuFilePrintSeries(nullptr);
            const double peak = StatusMiB("self", "VmHWM:");
            const double after = StatusMiB("self", "VmRSS:");
            std::ofstream(out) << (series ? series->GetFrameCount() : 0) << ' ' << before << ' ' << peak
                               << ' ' << after << ' ' << QFileInfo(pdf).size() << ' ' << PdfPages(pdf)
                               << '\n';
        });
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--peak-child") return RunPeakChild(1, argv, argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--print-peak-child")
        return RunPrintPeakChild(1, argv, argv[2], argv[3]);
    RunPellucorBenchmarks(argc, argv, [] { PellucorBenchDisc(); }, {false, false});
    PrintBenchRatio(g_seconds, "open", "dcmdump");
    PrintBenchRatio(g_seconds, "import", "dcmqridx");
    PrintBenchRatio(g_seconds, "link", "dcmqridx");
    // Both programs are ours, started whole on the same disc until their first image: the same work.
    for (const char* size : {"100", "1000", "3000"})
        PrintBenchRatio(g_seconds, std::string("first image ") + size, std::string("tarnwick ") + size);
    for (const char* size : {"100", "1000", "3000", "50000"})
        if (g_seconds.count(std::string("first image ") + size))
        {
            std::printf("%s: window painted %.0f ms (goal 300), first image %.0f ms (goal %s)", size,
                        g_seconds[std::string("window ") + size] * 1000,
                        g_seconds[std::string("first image ") + size] * 1000,
                        std::string(size) == "50000" ? "5000" : "1000");
            if (g_seconds.count(std::string("tarnwick ") + size))
                std::printf(", tarnwick's first image %.0f ms",
                            g_seconds[std::string("tarnwick ") + size] * 1000);
            if (g_seconds.count(std::string("dcmdump ") + size))
                std::printf(", dcmdump of all %s files %.0f ms (no ratio: a first image needs one file)",
                            size, g_seconds[std::string("dcmdump ") + size] * 1000);
            std::printf("\n");
        }
    return 0;
}
