// Paper print of a 1,000-frame CT file (256 x 256, 16-bit) at four images a page, written as a PDF
// file by the print view and the print operation: seconds and the peak resident memory of the run.
// Beside it, ImageMagick's montage -tile 2x2 of the same frames, as PNG pictures, into a PDF file (its
// time includes starting it; its peak memory is the child's). Debian's ImageMagick policy forbids
// writing PDF, so montage writes a multi-page TIFF and libtiff's tiff2pdf turns it into the PDF file;
// both count. Offscreen, with a private home.
//
// Ours does more than montage: it draws every frame from the DICOM series with all its annotations,
// where montage lays out ready grey PNG pictures without them. Ours peaks with the open series and the
// whole program in its memory, montage's peak is its own process alone. In the first pair of rows
// neither is limited (ours prints one page after another, ImageMagick's OpenMP may take every core);
// the "one_core" twins run both on one processor (OneCore.h), and the summary gives each pair.
#include "BenchProcess.h"
#include "PellucorBenchApp.h"
#include "PellucorSeries.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "DicomImage.h"
#include "FrameExport.h"
#include "NSPrintInfo.h"
#include "NSSelectAnnotations.h"
#include "NSUserOptions.h"
#include "NSViewPrint.h"
#include "PaperPrintDefaults.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace
{
constexpr int kFrames = 1000;
std::map<std::string, double> g_seconds, g_peakMiB;

const fs::path& Ct()
{
    static const fs::path path =
        ScriptInput("qm-bench-paper-print-ct.dcm",
                    "from pydicom.uid import generate_uid\n"
                    "from bench_inputs import new_dataset, ramp_cine, save\n"
                    "d = new_dataset()\n"
                    "d.PatientName = 'Bench^Paper'; d.PatientID = 'P1'; d.StudyDate = '20261219'\n"
                    "d.StudyInstanceUID = generate_uid(); d.SeriesInstanceUID = generate_uid()\n"
                    "ramp_cine(d, 5, 7, 11)\n"
                    "save(d, sys.argv[1])\n");
    return path;
}

std::unique_ptr<DICOMSeries> OpenCt()
{
    return OpenPellucorSeries(Ct());
}

// "VmHWM:" of /proc/self/status in MiB: the peak resident memory since the last ResetPeak.
double PeakMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PaperPrintFourAPageToPdf(benchmark::State& state)
{
    for (bool& choice : g_arSelectAnnotations)
        choice = true;
    std::unique_ptr<DICOMSeries> wrapper = OpenCt();
    if (!wrapper || wrapper->getFrameCount() != kFrames)
    {
        state.SkipWithError("the CT file did not open");
        return;
    }
    PaperPrintDefaults::PrintContent content;
    content.imagesPerPage = 2;
    PaperPrintDefaults::writePrintContent(content);
    const std::vector<DICOMSeries*> list{wrapper.get()};
    for (auto _ : state)
    {
        QTemporaryDir out;
        NSPrintInfo::sharedPrintInfo().setJobSavingPath(out.filePath("paper.pdf"));
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        NSViewPrint::setForcePrintTitle(false);
        NSViewPrint::setImageFrom(0);
        NSViewPrint::setImageTo(kFrames - 1);
        NSViewPrint view(
            NSViewPrint::calculateFrameForImagesOfSeries_printInfo(list, NSPrintInfo::sharedPrintInfo()));
        view.setSeries(list);
        view.setPrintImages(true);
        const bool printed = view.print(nullptr);
        g_seconds[CoreKey("print")] = Since(start);
        g_peakMiB[CoreKey("print")] = PeakMiB();
        state.counters["peak_MiB"] = g_peakMiB[CoreKey("print")];
        state.counters["pdf_MiB"] = double(QFileInfo(out.filePath("paper.pdf")).size()) / 1048576.0;
        if (!printed)
        {
            state.SkipWithError("nothing was printed");
            break;
        }
    }
    wrapper->clear();
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_PaperPrintFourAPageToPdf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_MontageTheSameFramesIntoPdf(benchmark::State& state)
{
    // The frames as the viewer shows them, without burn-in, as PNG pictures.
    for (bool& choice : g_arSelectAnnotations)
        choice = false;
    std::unique_ptr<DICOMSeries> wrapper = OpenCt();
    QTemporaryDir pngs;
    FrameExport::Report made;
    if (wrapper) FrameExport::exportSeriesFrames(wrapper.get(), pngs.path(), FrameExport::Format::PNG, made);
    if (wrapper) wrapper->clear();
    if (made.written != kFrames)
    {
        state.SkipWithError("the PNG frames were not made");
        return;
    }
    std::vector<std::string> argv{"montage", "-tile", "2x2", "-geometry", "+10+10", "-depth", "8"};
    for (const QString& name : QDir(pngs.path()).entryList({"*.png"}, QDir::Files, QDir::Name))
        argv.push_back((pngs.path() + "/" + name).toStdString());
    argv.emplace_back();
    for (auto _ : state)
    {
        QTemporaryDir out;
        argv.back() = out.filePath("montage.tif").toStdString();
        const std::vector<std::string> toPdf{"tiff2pdf", "-z", "-o",
                                             out.filePath("montage.pdf").toStdString(),
                                             out.filePath("montage.tif").toStdString()};
        const auto start = std::chrono::steady_clock::now();
        double peak = 0;
        int status = -1;
        for (const std::vector<std::string>* step :
             std::array<const std::vector<std::string>*, 2>{&argv, &toPdf})
        {
            const pid_t pid = SpawnQuiet(*step);
            rusage usage{};
            status = -1;
            if (pid > 0) wait4(pid, &status, 0, &usage);
            peak = std::max(peak, double(usage.ru_maxrss) / 1024.0);
            if (status != 0) break;
        }
        g_seconds[CoreKey("montage")] = Since(start);
        g_peakMiB[CoreKey("montage")] = peak;
        state.counters["peak_MiB"] = peak;
        state.counters["pdf_MiB"] = double(QFileInfo(out.filePath("montage.pdf")).size()) / 1048576.0;
        if (status != 0)
        {
            state.SkipWithError("montage or tiff2pdf failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_MontageTheSameFramesIntoPdf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_PaperPrintFourAPageToPdf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_ONE_CORE(BM_MontageTheSameFramesIntoPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunPellucorBenchmarks(argc, argv, [] { Ct(); });
    const bool twins = g_seconds.count("print (one core)") && g_seconds.count("montage (one core)");
    for (const std::string key : {"", " (one core)"})
        if (g_seconds.count("print" + key) && g_seconds.count("montage" + key))
        {
            // Beside a one-core line the other one says that neither side was limited.
            const char* cores = !key.empty() ? key.c_str() : twins ? " (unlimited)" : "";
            std::printf(
                "paper print%s %.2f s (peak %.0f MiB), montage%s %.2f s (peak %.0f MiB), time ratio %.2f\n",
                cores, g_seconds["print" + key], g_peakMiB["print" + key], cores, g_seconds["montage" + key],
                g_peakMiB["montage" + key], g_seconds["print" + key] / g_seconds["montage" + key]);
        }
    return 0;
}
