// The HTML report of a 1,000-image CT series: one page per file with its frame as a JPEG of quality 100,
// beside ImageMagick's mogrify writing the same 1,000 frames as JPEG files of quality 100 in the same run.
// The command row runs "Series To HTML File..." in the viewer from its command id, the layers and folder
// answered offscreen: composition of every frame with all layers, pages and pictures. The other two
// take frames rendered once, outside the timing, and handed to both as the same pixels.
#include "BenchProcess.h"
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "ExportToHtml.h"
#include "FillUIImage.h"
#include "QtConvert.h"
#include "TarnwickBenchApp.h"
#include "TarnwickDisc.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The three lists run in step: entry i of each comes from the same DICOM file. Inputs appends to
// all of them together, and only once the file has been read and rendered, so one index serves for
// the file, its bitmap and its PPM.
struct Frames
{
    std::vector<std::unique_ptr<CDicomFile>> files;
    std::vector<std::unique_ptr<GfxBitmap>> bitmaps;
    std::vector<std::string> ppms; // the same pixels for ImageMagick
};

// Root of all that is written here: the PPM inputs and one output folder for each benchmark. The
// closing callback in main deletes it whole.
const fs::path kWork = fs::temp_directory_path() / "qm-bench-html-export";

// Built on the first call and kept for the rest of the run. The benchmarks that use it call it
// ahead of their loops, so reading, rendering and writing the PPMs are never timed.
const Frames& Inputs()
{
    static const Frames frames = []
    {
        Frames f;
        std::vector<fs::path> paths;
        for (const auto& e : fs::recursive_directory_iterator(TarnwickBenchDisc() / "DICOM"))
            if (e.is_regular_file()) paths.push_back(e.path());
        // A directory iterator gives its entries in no set order; sorting makes index i mean the
        // same file in every run.
        std::sort(paths.begin(), paths.end());
        fs::create_directories(kWork / "ppm");
        for (const fs::path& p : paths)
        {
            auto file = std::make_unique<CDicomFile>();
            // A file that does not read or has no first image is passed over without an error. The
            // callers notice it by the count, which must be exactly 1000.
            if (!file->ReadFile(CStringA(p.string().c_str()), true) || !file->GetImage(0)) continue;
            auto bitmap = FillUIImage(file.get(), file->GetImage(0), false, false, 0);
            if (!bitmap) continue;
            // Binary PPM, rows top down in red, green, blue.
            const std::string ppm = (kWork / "ppm" / (p.filename().string() + ".ppm")).string();
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << bitmap->GetWidth() << ' ' << bitmap->GetHeight() << "\n255\n";
            // Exactly three bytes a pixel: PPM rows have no padding, so only this much of each
            // bitmap row may be written.
            std::vector<char> row(size_t(bitmap->GetWidth()) * 3);
            for (int y = 0; y < bitmap->GetHeight(); ++y)
            {
                const uint8_t* s = bitmap->Row(y);
                for (int x = 0; x < bitmap->GetWidth(); ++x)
                {
                    // The bitmap holds blue, green, red, so the outer two bytes change places. For
                    // x = 2, row[6], row[7] and row[8] take s[8], s[7] and s[6].
                    row[3 * x] = char(s[3 * x + 2]);
                    row[3 * x + 1] = char(s[3 * x + 1]);
                    row[3 * x + 2] = char(s[3 * x]);
                }
                out.write(row.data(), std::streamsize(row.size()));
            }
            f.ppms.push_back(ppm);
            f.bitmaps.push_back(std::move(bitmap));
            f.files.push_back(std::move(file));
        }
        return f;
    }();
    return frames;
}

// Times the pages and their JPEG encoding alone, since the bitmaps already exist. Set this row
// against mogrify's, which starts from the same pixels.
void BM_SeriesToHtml(benchmark::State& state)
{
    const Frames& f = Inputs();
    if (f.files.size() != 1000) return state.SkipWithError("the disc's series did not read");
    const fs::path out = kWork / "html";
    for (auto _ : state)
    {
        // Each iteration starts with an empty folder, so none of them writes over earlier pages,
        // and the clearing stays out of the time.
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        for (size_t i = 0; i < f.files.size(); ++i)
        {
            const CString name = CString::FromUtf8(fs::path(f.ppms[i]).stem().string());
            // The files and bitmaps are only lent to the call: Frames keeps owning them, and the
            // next iteration exports them again.
            if (!ExportToHtml(CString::FromUtf8(out.string()), name, f.files[i].get(), {f.bitmaps[i].get()}))
                return state.SkipWithError("a page could not be written");
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.files.size()));
}
BENCHMARK(BM_SeriesToHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Unlike the row above, this one has the viewer open the disc itself and does not touch Inputs, so
// composing the frames falls inside the timed command.
void BM_SeriesToHtmlCommand(benchmark::State& state)
{
    CKelmoDicomApp& app = TarnwickBenchApp("qm-bench-html-export-home");
    CWinTestDriver driver;
    app.GetDocument()->CloseAllSeries();
    app.OpenPath(FromQString(QString::fromStdString(TarnwickBenchDisc().string())));
    // The series are loaded by threads, so the frame count below is checked only after waiting for
    // them.
    app.WaitForSeriesThreads();
    CDicomSeries* pSeries = app.GetDocument()->GetActiveSeries();
    if (!pSeries || pSeries->GetFrameCount() != 1000) return state.SkipWithError("the disc did not open");
    const fs::path out = kWork / "command";
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        // The command asks for the layers and then needs a folder, with nobody there to answer.
        // Both answers are queued before each run, outside the timing; without them the command
        // could not run through.
        driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); });
        driver.folderAnswers.push_back(CString::FromUtf8(out.string()));
        state.ResumeTiming();
        app.GetMainFrame()->RunCommand(ID_SERIES_TO_HTML);
    }
    // The driver's record covers all iterations, while the folder holds the last one only, as it
    // is emptied before each. 2000 entries are two for each of the 1,000 frames: the page and its
    // picture.
    if (!driver.messages.empty() || driver.unansweredModals != 0)
        state.SkipWithError("the command did not run through");
    else if (std::distance(fs::directory_iterator(out), fs::directory_iterator()) != 2000)
        state.SkipWithError("not every page was written");
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    app.GetDocument()->CloseAllSeries();
}
BENCHMARK(BM_SeriesToHtmlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One mogrify run over all frames: ImageMagick's JPEG writing without 1,000 process starts.
void BM_ImageMagickJpeg100(benchmark::State& state)
{
    const Frames& f = Inputs();
    if (f.ppms.size() != 1000) return state.SkipWithError("the disc's series did not read");
    const fs::path out = kWork / "magick";
    // The argument list is the same for every iteration, so it is built once. Quality 100 matches
    // the report's pictures; mogrify's default would give it less to write.
    std::vector<std::string> argv{"mogrify", "-path", out.string(), "-format", "jpg", "-quality", "100"};
    argv.insert(argv.end(), f.ppms.begin(), f.ppms.end());
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (RunQuiet(argv) != 0) return state.SkipWithError("mogrify failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.ppms.size()));
}
// The work is done in a child process, which this process's CPU time leaves out, so only wall time
// compares fairly with the rows above.
BENCHMARK(BM_ImageMagickJpeg100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv, InitWinApplication,
                                                []
                                                {
                                                    // The viewer is ended before its output folder is
                                                    // deleted.
                                                    EndTarnwickBenchApp();
                                                    fs::remove_all(kWork);
                                                });
}
