// A 1 GiB file opened in the file hex editor: read whole into a buffer and handed to the grid with its
// saved copy for restoring, then scrolled from the first line to the last, each page drawn offscreen;
// beside it `cat` of the same file to /dev/null, the bound of reading it, in the same run. Drawing one
// page and loading without drawing are timed alone too, so a line-by-line scroll of the whole file can
// be reckoned from them.
#include "BenchProcess.h"
#include "HexFileRead.h"
#include "NSFileHexEditor.h"
#include "NSHexView.h"

#include "ITextMeasurer.h"
#include "QPainterCanvas.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t kSize = uint64_t(1) << 30;
constexpr int kPages = 1024; // evenly spaced from the top to the last page

const std::string& Path()
{
    static const std::string path = []
    {
        const auto dir = std::filesystem::temp_directory_path() / "qm-bench-hex-file";
        std::filesystem::create_directories(dir);
        const std::string p = (dir / "1GiB.bin").string();
        std::error_code error;
        if (std::filesystem::file_size(p, error) != kSize)
        {
            // Every byte value, in an order that does not repeat within a page.
            std::vector<unsigned char> block(1 << 20);
            uint32_t x = 2463534242u;
            FILE* f = std::fopen(p.c_str(), "wb");
            for (uint64_t written = 0; f && written < kSize; written += block.size())
            {
                for (auto& b : block)
                {
                    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                    b = static_cast<unsigned char>(x);
                }
                std::fwrite(block.data(), 1, block.size(), f);
            }
            if (f) std::fclose(f);
        }
        return p;
    }();
    return path;
}

void DrawPage(NSHexView& grid, QImage& image)
{
    QPainter painter(&image);
    QPainterCanvas canvas(painter, *GetTextMeasurer());
    grid.drawRect(canvas);
}

void CatToDevNull(benchmark::State& state)
{
    for (auto _ : state)
        if (RunQuiet({"cat", Path()}) != 0) state.SkipWithError("cat failed");
    state.SetBytesProcessed(int64_t(state.iterations() * kSize));
}

void LoadAndScrollEndToEnd(benchmark::State& state)
{
    // The file hex editor's own window, shown offscreen; its grid is what the user scrolls.
    NSFileHexEditor panel;
    panel.initialize();
    if (!panel.window())
    {
        state.SkipWithError("no panel");
        return;
    }
    panel.window()->show();
    QApplication::processEvents();
    NSHexView& grid = *panel.hexView();
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
    {
        if (!panel.openFile(QString::fromStdString(Path())) || panel.getDataSize() != kSize)
        {
            state.SkipWithError("the file was not read");
            break;
        }
        const uint64_t lineHeight = uint64_t(grid.gridLayout().nLineHeight);
        const uint64_t lastTop = (grid.state().LineCount() - grid.getLinesPerView()) * lineHeight;
        for (int page = 0; page <= kPages; ++page)
        {
            grid.setScrollPosition(lastTop * uint64_t(page) / kPages);
            DrawPage(grid, image);
        }
        if (grid.getScrollPosition() != lastTop) state.SkipWithError("did not reach the last line");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kSize));
}

void LoadIntoGrid(benchmark::State& state)
{
    NSHexView grid;
    for (auto _ : state)
    {
        const auto file = HexFileRead::Read(Path());
        if (file.status != HexFileRead::Status::Read || file.size != kSize)
        {
            state.SkipWithError("the file was not read");
            break;
        }
        grid.setEditorData_ofSize_updateOriginal(file.data, file.size, true);
        grid.setEditorData_ofSize_updateOriginal(nullptr, 0, true);
        std::free(file.data);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kSize));
}

void DrawOnePage(benchmark::State& state)
{
    std::vector<unsigned char> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 131);
    NSHexView grid;
    grid.resize(640, 480);
    grid.show();
    QApplication::processEvents();
    grid.setEditorData_ofSize_updateOriginal(bytes.data(), bytes.size(), false);
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    uint64_t line = 0;
    for (auto _ : state)
    {
        grid.setScrollPosition((line++ % 60000) * uint64_t(grid.gridLayout().nLineHeight));
        DrawPage(grid, image);
    }
    state.counters["lines_per_page"] = double(grid.getLinesPerView());
    grid.setEditorData_ofSize_updateOriginal(nullptr, 0, false);
}
} // namespace

BENCHMARK(CatToDevNull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadAndScrollEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadIntoGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DrawOnePage)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The file is made before any timing starts.
    return RunOffscreenBenchmarks<QApplication>(argc, argv, [] { Path(); });
}
