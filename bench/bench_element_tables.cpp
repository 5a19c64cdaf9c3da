// The editable header table over a header of 20,000 top-level elements and the dictionary browser over
// the whole built-in dictionary, each in its table view offscreen: scrolled from the first row to the
// last a page at a time with every page drawn (each cell's text and colours asked as a paint asks
// them), the header table through every filter change, the browser through every match of a search;
// beside dcmdump listing the same header, in the same run.
#include "BenchProcess.h"
#include "CDicomHeader.h"
#include "NSTableView.h"
#include "NSTagDictionary.h"
#include "NSTextField.h"
#include "TableEditHeader.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kElements = 20000;
std::string g_file;
CDicomHeader* g_header = nullptr;

bool Setup()
{
    if (g_header) return true;
    char folder[] = "/tmp/bench_element_tables_XXXXXX";
    if (!mkdtemp(folder)) return false;
    g_file = std::string(folder) + "/header.dcm";
    if (RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_large_header.py", g_file,
                  std::to_string(kElements)}) != 0)
        return false;
    g_header = new CDicomHeader();
    if (!g_header->ReadFile(CStringA(g_file.c_str()), true)) return false;
    std::atexit(
        []
        {
            unlink(g_file.c_str());
            rmdir(g_file.substr(0, g_file.rfind('/')).c_str());
        });
    return true;
}

// Draws what the view shows now, as a paint would: every visible cell's text and colours.
void DrawPage(NSTableView& view, QImage& image)
{
    QPainter painter(&image);
    view.viewport()->render(&painter);
}

// Moves from the top to the bottom a page at a time; false when the last row was not reached.
bool ScrollEndToEnd(NSTableView& view, QImage& image, int& pages)
{
    QScrollBar* bar = view.verticalScrollBar();
    const int page = std::max(1, view.viewport()->height());
    pages = 0;
    for (int y = 0;; y += page)
    {
        bar->setValue(std::min(y, bar->maximum()));
        DrawPage(view, image);
        ++pages;
        if (bar->value() >= bar->maximum()) break;
    }
    return view.rowAtPoint(QPoint(1, view.viewport()->height() - 2)) == view.numberOfRows() - 1;
}

struct HeaderView
{
    HeaderView()
    {
        for (const char* id : {"Group", "Element", "Description", "VR", "Size", "Value"})
            view.addTableColumn(new NSTableColumn(QString::fromLatin1(id)));
        view.resize(900, 700);
        view.show();
        QApplication::processEvents();
        table.setTableView(&view);
        table.setHeader(g_header);
        view.reloadData();
    }
    NSTableView view;
    TableEditHeader table;
};

void EditHeaderScrollEndToEnd(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no header (pydicom missing?)");
    HeaderView h;
    QImage image(h.view.viewport()->size(), QImage::Format_RGB32);
    int pages = 0;
    for (auto _ : state)
        if (!ScrollEndToEnd(h.view, image, pages)) state.SkipWithError("did not reach the last row");
    state.counters["rows"] = double(h.view.numberOfRows());
    state.counters["pages"] = pages;
}

void EditHeaderFilterChanges(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no header (pydicom missing?)");
    HeaderView h;
    QImage image(h.view.viewport()->size(), QImage::Format_RGB32);
    // Each subset, then the hide switches one by one and both, each change reloaded and drawn.
    const struct
    {
        int content;
        bool empty, priv;
    } changes[] = {{0, false, false}, {1, false, false}, {2, false, false}, {3, false, false},
                   {4, false, false}, {0, true, false},  {0, false, true},  {0, true, true}};
    for (auto _ : state)
        for (const auto& c : changes)
        {
            h.table.setHeaderContent(c.content);
            h.table.setHideZeroLengthFields(c.empty);
            h.table.setHidePrivateFields(c.priv);
            h.view.reloadData();
            DrawPage(h.view, image);
        }
    state.counters["changes"] = double(std::size(changes));
}

void DictionaryBrowserScrollEndToEnd(benchmark::State& state)
{
    NSTagDictionary panel;
    if (!panel.window()) return state.SkipWithError("no panel");
    panel.window()->resize(700, 800);
    panel.window()->show();
    QApplication::processEvents();
    NSTableView& view = *panel.tableView();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    int pages = 0;
    for (auto _ : state)
        if (!ScrollEndToEnd(view, image, pages)) state.SkipWithError("did not reach the last row");
    state.counters["rows"] = double(view.numberOfRows());
    state.counters["pages"] = pages;
}

void DictionaryBrowserFindEveryMatch(benchmark::State& state)
{
    NSTagDictionary panel;
    if (!panel.window()) return state.SkipWithError("no panel");
    panel.window()->show();
    QApplication::processEvents();
    NSTableView& view = *panel.tableView();
    panel.editDescription()->typeStringValue(QStringLiteral("sequence"));
    int matches = 0;
    for (auto _ : state)
    {
        view.deselectAll();
        matches = 0;
        NSInteger last = -1;
        for (;;)
        {
            panel.buttonFindNext();
            const NSInteger row = view.selectedRow();
            if (row == last) break;
            last = row;
            ++matches;
        }
    }
    state.counters["matches"] = matches;
}

void DcmdumpOfTheHeader(benchmark::State& state)
{
    if (!Setup()) return state.SkipWithError("no header (pydicom missing?)");
    for (auto _ : state)
        if (RunQuiet({"dcmdump", "-q", g_file}) != 0) state.SkipWithError("dcmdump failed");
}
} // namespace

BENCHMARK(EditHeaderScrollEndToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(EditHeaderFilterChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(DcmdumpOfTheHeader)->Unit(benchmark::kMillisecond);
BENCHMARK(DictionaryBrowserScrollEndToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(DictionaryBrowserFindEveryMatch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<QApplication>(argc, argv);
}
