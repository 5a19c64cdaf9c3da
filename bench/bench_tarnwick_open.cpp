// The viewer in process on the offscreen platform: the first frame on screen after opening a generated
// 1,000-image disc (beside dcmdump -q reading the same files' headers), and Next Frame through its 1,000
// frames to the painted tile (beside decoding that frame's file and rendering it with FillUIImage). Then
// the peak resident memory with a 1,000-image 512 x 512 disc open and after every frame of it was shown
// (each painted, decoding ahead let finish), beside the disc's pixel bytes and the full viewer's peaks
// measured the same way: each viewer runs in a process of its own (ours is this program started again
// with --peak-child, the full viewer its own benchmark's child run), so no other benchmark's memory
// counts. Last, both viewers'
// peaks with a DICOMDIR of 50,000 records of small frames open, side by side.
#include "BenchProcess.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomImageView.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CKelmoDicomView.h"
#include "CMainFrame.h"
#include "NetTestSupport.h"
#include "FillUIImage.h"
#include "FramePaging.h"
#include "MCImage.h"
#include "QtConvert.h"
#include "TarnwickBenchApp.h"
#include "TarnwickDisc.h"
#include "WinServices.h"
#include "CommandIds.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> DiscFiles()
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(TarnwickBenchDisc() / "DICOM"))
        if (e.is_regular_file()) files.push_back(e.path().string());
    return files;
}

CKelmoDicomApp& App()
{
    return TarnwickBenchApp("qm-bench-tarnwick-home", QSize(1280, 900));
}

void BM_FirstFrameOnScreen(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomImageView* pView = app.GetMainFrame()->GetTabView()->GetImageView();
    const CString disc = FromQString(QString::fromStdString(TarnwickBenchDisc().string()));
    double allLoaded = 0;
    for (auto _ : state)
    {
        pDoc->CloseAllSeries();
        pDoc->ReleaseFrameBitmaps();
        bool bShown = false;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point shown;
        // The first repaint request that finds a frame paints it; that is when it is on screen.
        pView->m_fnInvalidate = [&](bool)
        {
            CDicomSeries* p = pDoc->GetActiveSeries();
            if (bShown || !p || p->GetFrameCount() == 0) return;
            // Set first: the grab's layout pass asks for repaints again.
            bShown = true;
            pView->GetWidget()->grab();
            shown = std::chrono::steady_clock::now();
        };
        app.OpenPath(disc);
        app.WaitForSeriesThreads();
        const auto end = std::chrono::steady_clock::now();
        pView->m_fnInvalidate = nullptr;
        if (!bShown)
        {
            state.SkipWithError("no frame was shown");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        allLoaded += std::chrono::duration<double>(end - start).count();
    }
    state.counters["all_loaded_s"] = benchmark::Counter(allLoaded, benchmark::Counter::kAvgIterations);
    pDoc->CloseAllSeries();
}
BENCHMARK(BM_FirstFrameOnScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Peer_DcmdumpHeaders(benchmark::State& state)
{
    std::vector<std::string> args = {"dcmdump", "-q"};
    for (const std::string& f : DiscFiles())
        args.push_back(f);
    for (auto _ : state)
        if (RunQuiet(args) != 0) state.SkipWithError("dcmdump failed");
}
BENCHMARK(BM_Peer_DcmdumpHeaders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NextFramePainted(benchmark::State& state)
{
    CKelmoDicomApp& app = App();
    CDicomDoc* pDoc = app.GetDocument();
    CDicomImageView* pView = app.GetMainFrame()->GetTabView()->GetImageView();
    pDoc->CloseAllSeries();
    app.OpenPath(FromQString(QString::fromStdString(TarnwickBenchDisc().string())));
    app.WaitForSeriesThreads();
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    if (!pSeries || pSeries->GetFrameCount() < 1000)
    {
        state.SkipWithError("the disc did not open");
        return;
    }
    for (auto _ : state)
    {
        if (pSeries->GetActiveFrame() + 1 >= static_cast<int>(pSeries->GetFrameCount()))
            pDoc->FirstFrame();
        else
            pDoc->NextFrame();
        pView->GetWidget()->repaint();
    }
    pDoc->CloseAllSeries();
}
BENCHMARK(BM_NextFramePainted)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_Peer_DecodeAndFillUIImage(benchmark::State& state)
{
    const std::vector<std::string> files = DiscFiles();
    size_t i = 0;
    for (auto _ : state)
    {
        CDicomFile file;
        file.ReadFile(CStringA(files[i++ % files.size()].c_str()), true);
        MCImage* pImage = file.GetImage(0u);
        auto bitmap = pImage ? FillUIImage(&file, pImage, false, false, 0) : nullptr;
        benchmark::DoNotOptimize(bitmap);
    }
}
BENCHMARK(BM_Peer_DecodeAndFillUIImage)->Unit(benchmark::kMicrosecond)->Iterations(1000);

double MemoryDiscPixelMiB()
{
    return double(kMemoryBenchImages) * kMemoryBenchSize * kMemoryBenchSize * 2 / (1024.0 * 1024.0);
}

std::map<std::string, double> g_peakMiB;

// The child run: the disc opened as the command line opens it, its first frame painted, then every
// frame shown in turn (unless `openOnly`). Writes the peak after opening and after stepping to `out`.
int RunPeakChild(int argc, char** argv, const char* disc, const char* out, bool openOnly = false)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    InitWinApplication();
    CKelmoDicomApp& app = TarnwickBenchApp("qm-bench-tarnwick-peak-home", QSize(1280, 900));
    CDicomDoc* pDoc = app.GetDocument();
    QWidget* pView = app.GetMainFrame()->GetTabView()->GetImageView()->GetWidget();
    app.OpenPath(FromQString(QString::fromUtf8(disc)));
    app.WaitForSeriesThreads();
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    // Each frame is read as a user reads it: painted, with decoding ahead let finish.
    const auto paint = [&]
    {
        pView->repaint();
        SettleDecodeAhead(pSeries);
    };
    paint();
    const double opened = StatusMiB("self", "VmHWM:");
    const unsigned long frames = pSeries ? pSeries->GetFrameCount() : 0;
    for (unsigned long i = 1; i < frames && !openOnly; ++i)
    {
        pDoc->NextFrame();
        paint();
    }
    const double stepped = StatusMiB("self", "VmHWM:");
    std::ofstream(out) << frames << ' ' << opened << ' ' << stepped << '\n';
    EndTarnwickBenchApp();
    return 0;
}

// The PDF file a print without a printer asks for: answered with one path, as a user names it.
struct PdfAnswer : IFileDialogs
{
    explicit PdfAnswer(QString path) : m_path(std::move(path)) { CWinServices::SetFileDialogs(this); }
    ~PdfAnswer() override { CWinServices::SetFileDialogs(nullptr); }
    int ChooseFile(CWnd*, bool, const CString&, const CString&, CString& path) override
    {
        path = FromQString(m_path);
        return IDOK;
    }
    int ChooseFolder(CWnd*, const CString&, CString&) override { return IDCANCEL; }
    QString m_path;
};

// The child run of the print row: the disc opened and its first frame painted as above, then Ctrl+P's
// command on the series shown, into a PDF file (no printer here; the one notice of that taken as read).
// Writes "frames resident-before peak-while-printing resident-after pdf-bytes pages" to `out`; the peak
// counts from just before the print.
int RunPrintPeakChild(int argc, char** argv, const char* disc, const char* out)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    InitWinApplication();
    CKelmoDicomApp& app = TarnwickBenchApp("qm-bench-tarnwick-print-home", QSize(1280, 900));
    CDicomDoc* pDoc = app.GetDocument();
    QWidget* pView = app.GetMainFrame()->GetTabView()->GetImageView()->GetWidget();
    app.OpenPath(FromQString(QString::fromUtf8(disc)));
    app.WaitForSeriesThreads();
    CDicomSeries* pSeries = pDoc->GetActiveSeries();
    pView->repaint();
    SettleDecodeAhead(pSeries);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("print.pdf"));
    const PdfAnswer answer(pdf);
    app.m_bToldNoPrinter = true;
    const double before = StatusMiB("self", "VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    app.GetMainFrame()->RunCommand(ID_FILE_PRINT);
    const double peak = StatusMiB("self", "VmHWM:");
    const double after = StatusMiB("self", "VmRSS:");
    std::ofstream(out) << (pSeries ? pSeries->GetFrameCount() : 0) << ' ' << before << ' ' << peak << ' '
                       << after << ' ' << QFileInfo(pdf).size() << ' ' << PdfPages(pdf) << '\n';
    EndTarnwickBenchApp();
    return 0;
}

struct PrintPeaks
{
    unsigned long frames = 0;
    double before = -1, peak = -1, after = -1, pdfBytes = 0;
    int pages = 0;
};

// One print child run: of this program, or of the full viewer's benchmark (`program`).
PrintPeaks RunPrintChildOn(const std::string& path, std::string program = {})
{
    const std::string out = (fs::temp_directory_path() / "qm-bench-tarnwick-print-peak.txt").string();
    if (program.empty()) program = fs::read_symlink("/proc/self/exe").string();
    fs::remove(out);
    PrintPeaks peaks;
    if (RunQuiet({program, "--print-peak-child", path, out}) == 0)
        std::ifstream(out) >> peaks.frames >> peaks.before >> peaks.peak >> peaks.after >> peaks.pdfBytes >>
            peaks.pages;
    return peaks;
}

// The body of both print rows: one child run that must print every frame of the disc.
void PrintMemoryRow(benchmark::State& state, const std::string& path, const std::string& program,
                    const std::string& key)
{
    for (auto _ : state)
    {
        const PrintPeaks peaks = RunPrintChildOn(path, program);
        if (peaks.frames != kMemoryBenchImages || peaks.peak <= 0 || peaks.pdfBytes <= 0)
        {
            state.SkipWithError("the series was not printed");
            break;
        }
        state.counters["before_MiB"] = peaks.before;
        state.counters["peak_MiB"] = peaks.peak;
        state.counters["after_MiB"] = peaks.after;
        state.counters["pdf_MiB"] = peaks.pdfBytes / 1048576.0;
        state.counters["pages"] = peaks.pages;
        g_peakMiB[key + " print pages"] = peaks.pages;
        g_peakMiB[key + " print before"] = peaks.before;
        g_peakMiB[key + " print peak"] = peaks.peak;
        g_peakMiB[key + " print after"] = peaks.after;
        g_peakMiB[key + " print pdf"] = peaks.pdfBytes / 1048576.0;
    }
}

// What one child run of this program reports: the frames of the series it showed, the peak once the
// path was open and the peak after every frame was shown (-1 when the run failed).
struct ChildPeaks
{
    unsigned long frames = 0;
    double opened = -1, stepped = -1;
};

// `program` empty: this program; else another benchmark with a child run of its own.
ChildPeaks RunPeakChildOn(const std::string& path, bool openOnly = false, std::string program = {})
{
    const std::string out = (fs::temp_directory_path() / "qm-bench-tarnwick-peak.txt").string();
    if (program.empty()) program = fs::read_symlink("/proc/self/exe").string();
    fs::remove(out);
    ChildPeaks peaks;
    if (RunQuiet({program, openOnly ? "--peak-child-open" : "--peak-child", path, out}) == 0)
        std::ifstream(out) >> peaks.frames >> peaks.opened >> peaks.stepped;
    return peaks;
}

// The body of a row of our peak on a disc: one child run, whose shown series must have `frames` frames
// (any number when 0). Counts the peak open and, unless `openOnly`, after every frame shown, under
// `key` + " open" and `key` for the summary.
void PeakMemoryRow(benchmark::State& state, const std::string& disc, unsigned long frames, double pixelMiB,
                   bool openOnly, const std::string& key)
{
    for (auto _ : state)
    {
        const ChildPeaks peaks = RunPeakChildOn(disc, openOnly);
        if ((frames ? peaks.frames != frames : peaks.frames == 0) || peaks.opened <= 0 ||
            (!openOnly && peaks.stepped <= 0))
        {
            state.SkipWithError("the disc did not open whole");
            break;
        }
        state.counters["open_MiB"] = peaks.opened;
        state.counters["pixel_MiB"] = pixelMiB;
        g_peakMiB[key + " open"] = peaks.opened;
        if (openOnly) continue;
        state.counters["peak_MiB"] = peaks.stepped;
        g_peakMiB[key] = peaks.stepped;
    }
}

void BM_PeakMemory_DiscOpenAndEveryFrameShown(benchmark::State& state)
{
    PeakMemoryRow(state, MemoryBenchDisc().string(), kMemoryBenchImages, MemoryDiscPixelMiB(), false,
                  "tarnwick");
}
BENCHMARK(BM_PeakMemory_DiscOpenAndEveryFrameShown)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ctrl+P of the whole 1,000-image series into a PDF file: resident memory before, the peak while printing
// and resident memory after.
void BM_PrintMemory_SeriesToPdf(benchmark::State& state)
{
    PrintMemoryRow(state, MemoryBenchDisc().string(), std::string(), "tarnwick");
}
BENCHMARK(BM_PrintMemory_SeriesToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// One small CT file whose Patient's Name is 16 MiB, opened from the command line, beside the same image
// with a short name: the name's cost in peak memory, against its size.
void BM_PeakMemory_16MiBPatientName(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / "qm-bench-tarnwick-long-name";
    fs::create_directories(dir);
    const std::string script = R"(
import sys, numpy as np
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
for path, name in ((sys.argv[1], "A" * (16 << 20)), (sys.argv[2], "Short^Name")):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    ds.PatientName, ds.PatientID, ds.Modality = name, "L1", "CT"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
    ds.Rows = ds.Columns = 64
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = np.zeros((64, 64), np.uint16).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)
)";
    const std::string longName = (dir / "long.dcm").string(), shortName = (dir / "short.dcm").string();
    if (!fs::exists(longName) &&
        RunQuiet({"/usr/bin/python3", "-W", "ignore", "-c", script, longName, shortName}) != 0)
    {
        state.SkipWithError("the files could not be made");
        return;
    }
    const auto peak = [](const std::string& file)
    {
        const ChildPeaks peaks = RunPeakChildOn(file);
        return peaks.frames == 1 ? peaks.stepped : -1.0;
    };
    for (auto _ : state)
    {
        const double withName = peak(longName), without = peak(shortName);
        if (withName <= 0 || without <= 0)
        {
            state.SkipWithError("a file did not open");
            break;
        }
        state.counters["peak_MiB"] = withName;
        state.counters["name_cost_MiB"] = withName - without;
        g_peakMiB["name cost"] = withName - without;
    }
}
BENCHMARK(BM_PeakMemory_16MiBPatientName)->Unit(benchmark::kMillisecond)->Iterations(1);

// A DICOMDIR of 50,000 records: 50 series of 1,000 images of 64 x 64, as a large archive disc holds.
constexpr int kRecordBenchImages = 50000;
constexpr int kRecordBenchSeries = 50;
constexpr int kRecordBenchSize = 64;
const fs::path& RecordBenchDisc()
{
    static const fs::path disc =
        MakeBenchDisc("qm-bench-50000-records", kRecordBenchImages, kRecordBenchSeries, kRecordBenchSize);
    return disc;
}

double RecordDiscPixelMiB()
{
    return double(kRecordBenchImages) * kRecordBenchSize * kRecordBenchSize * 2 / (1024.0 * 1024.0);
}

// Ours on the 50,000-record DICOMDIR: the peak once every series of it is open and the first frame
// painted (its frames are not stepped through: the point is what the open holds).
void BM_PeakMemory_50000RecordDicomdir(benchmark::State& state)
{
    PeakMemoryRow(state, RecordBenchDisc().string(), 0, RecordDiscPixelMiB(), true, "tarnwick records");
}
BENCHMARK(BM_PeakMemory_50000RecordDicomdir)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef QM_PELLUCOR
// The full viewer started on a DICOMDIR over a fresh home; its peak once it reports the open series
// (then it is asked to quit), or -1.
double PellucorPeakMiB(const std::string& dicomdir)
{
    QTemporaryDir home;
    const QString report = home.filePath(QStringLiteral("opened.json"));
    QDir().mkpath(home.filePath(QStringLiteral("Pellucor")));
    QFile defaults(home.filePath(QStringLiteral("Pellucor/Defaults.json")));
    if (defaults.open(QIODevice::WriteOnly))
        defaults.write(QStringLiteral("{\"Client Port\": %1}").arg(nettest::FreePort()).toUtf8());
    defaults.close();
    qputenv("MENDREL_HOME", home.path().toLocal8Bit());
    qputenv("MENDREL_OPENED_SERIES", report.toLocal8Bit());
    const pid_t pid = SpawnQuiet({QM_PELLUCOR, dicomdir});
    qunsetenv("MENDREL_OPENED_SERIES");
    qunsetenv("MENDREL_HOME");
    double peak = -1;
    while (pid > 0 && peak < 0)
    {
        if (QFile::exists(report))
            peak = StatusMiB(std::to_string(pid), "VmHWM:");
        else if (waitpid(pid, nullptr, WNOHANG) == pid)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (peak > 0) StopPeer(pid);
    return peak;
}

// The body of a row of the full viewer's peak on a disc's DICOMDIR, counted under `key` for the summary.
void PellucorPeakRow(benchmark::State& state, const fs::path& disc, const std::string& key)
{
    const std::string dicomdir = (disc / "DICOMDIR").string();
    for (auto _ : state)
    {
        const double peak = PellucorPeakMiB(dicomdir);
        if (peak <= 0)
        {
            state.SkipWithError("the full viewer did not open the disc");
            break;
        }
        state.counters["peak_MiB"] = peak;
        g_peakMiB[key] = peak;
    }
}

#ifdef QM_PELLUCOR_BENCH
// The full viewer on the memory benchmarks' disc, measured as ours is: in a child run of its own
// benchmark, offscreen, the DICOMDIR opened, then Next Image through every frame, each painted with
// decoding ahead let finish; its peak open and after every frame.
void BM_Peer_PellucorPeakMemory(benchmark::State& state)
{
    for (auto _ : state)
    {
        const ChildPeaks peaks =
            RunPeakChildOn((MemoryBenchDisc() / "DICOMDIR").string(), false, QM_PELLUCOR_BENCH);
        if (peaks.frames != kMemoryBenchImages || peaks.opened <= 0 || peaks.stepped <= 0)
        {
            state.SkipWithError("the full viewer did not show every frame of the disc");
            break;
        }
        state.counters["open_MiB"] = peaks.opened;
        state.counters["peak_MiB"] = peaks.stepped;
        g_peakMiB["pellucor open"] = peaks.opened;
        g_peakMiB["pellucor"] = peaks.stepped;
    }
}
BENCHMARK(BM_Peer_PellucorPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The full viewer printing the same series the same way: File > Print Series... (header pages and every
// image, six a page) into a PDF file, in a child run of its own benchmark.
void BM_Peer_PellucorPrintMemory(benchmark::State& state)
{
    PrintMemoryRow(state, (MemoryBenchDisc() / "DICOMDIR").string(), QM_PELLUCOR_BENCH, "pellucor");
}
BENCHMARK(BM_Peer_PellucorPrintMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// The full viewer on the 50,000-record DICOMDIR.
void BM_Peer_PellucorPeakMemory_50000RecordDicomdir(benchmark::State& state)
{
    PellucorPeakRow(state, RecordBenchDisc(), "pellucor records");
}
BENCHMARK(BM_Peer_PellucorPeakMemory_50000RecordDicomdir)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

void PrintPeaks()
{
    if (g_peakMiB.count("tarnwick records open"))
    {
        std::printf(
            "\nA DICOMDIR of %d records (%d series, %d x %d frames, %.0f MiB of pixels): ours %.0f MiB "
            "open",
            kRecordBenchImages, kRecordBenchSeries, kRecordBenchSize, kRecordBenchSize, RecordDiscPixelMiB(),
            g_peakMiB["tarnwick records open"]);
        if (g_peakMiB.count("pellucor records"))
            std::printf(", pellucor %.0f MiB open: ratio %.2f (goal: about pellucor's)",
                        g_peakMiB["pellucor records"],
                        g_peakMiB["tarnwick records open"] / g_peakMiB["pellucor records"]);
        std::printf("\n");
    }
    if (g_peakMiB.count("name cost"))
        std::printf("\nA 16 MiB Patient's Name costs %.0f MiB of peak memory (%.1f times its size)\n",
                    g_peakMiB["name cost"], g_peakMiB["name cost"] / 16);
    const double pixels = MemoryDiscPixelMiB();
    if (g_peakMiB.count("tarnwick print peak"))
    {
        std::printf(
            "\nCtrl+P of the %d-image series into a PDF file (%.0f pages, %.0f MiB): ours %.0f MiB before, "
            "%.0f MiB at peak, %.0f MiB after",
            kMemoryBenchImages, g_peakMiB["tarnwick print pages"], g_peakMiB["tarnwick print pdf"],
            g_peakMiB["tarnwick print before"], g_peakMiB["tarnwick print peak"],
            g_peakMiB["tarnwick print after"]);
        if (g_peakMiB.count("pellucor print peak"))
            std::printf(
                "; pellucor (%.0f pages, %.0f MiB) %.0f MiB before, %.0f MiB at peak, %.0f MiB after: "
                "ratio peak to peak %.2f, after to after %.2f",
                g_peakMiB["pellucor print pages"], g_peakMiB["pellucor print pdf"],
                g_peakMiB["pellucor print before"], g_peakMiB["pellucor print peak"],
                g_peakMiB["pellucor print after"],
                g_peakMiB["tarnwick print peak"] / g_peakMiB["pellucor print peak"],
                g_peakMiB["tarnwick print after"] / g_peakMiB["pellucor print after"]);
        std::printf("\n");
    }
    if (!g_peakMiB.count("tarnwick")) return;
    std::printf("\n%d images of %d x %d, %.0f MiB of pixels: ours %.0f MiB open, %.0f MiB after every frame "
                "(%.2f times the pixels)",
                kMemoryBenchImages, kMemoryBenchSize, kMemoryBenchSize, pixels, g_peakMiB["tarnwick open"],
                g_peakMiB["tarnwick"], g_peakMiB["tarnwick"] / pixels);
    // Both viewers measured the same way: open to open, and after every frame to after every frame.
    if (g_peakMiB.count("pellucor"))
        std::printf(", pellucor %.0f MiB open, %.0f MiB after every frame (%.2f times the pixels): ratio open "
                    "to open %.2f, ours after every frame to pellucor after every frame %.2f (goal 1.50 at "
                    "most)",
                    g_peakMiB["pellucor open"], g_peakMiB["pellucor"], g_peakMiB["pellucor"] / pixels,
                    g_peakMiB["tarnwick open"] / g_peakMiB["pellucor open"],
                    g_peakMiB["tarnwick"] / g_peakMiB["pellucor"]);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--peak-child") return RunPeakChild(1, argv, argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--print-peak-child")
        return RunPrintPeakChild(1, argv, argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--peak-child-open")
        return RunPeakChild(1, argv, argv[2], argv[3], true);
    return RunOffscreenBenchmarks<QApplication>(argc, argv, InitWinApplication,
                                                []
                                                {
                                                    EndTarnwickBenchApp();
                                                    PrintPeaks();
                                                });
}
