// The DICOMDIR outline of the macOS programs over a 1,000-image DICOMDIR of dcmmkdir's: reading the
// directory and building the tree's nodes with every level, and the same with the outline view
// reloaded and opened whole, beside dcmdump printing the same DICOMDIR in the same run (its time
// includes starting the program).
#include "BenchProcess.h"
#include "CDicomDir.h"
#include "NSOutlineView.h"
#include "TreeDICOMDIR.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{
const std::string& Folder()
{
    static const std::string dir =
        BenchInputs("qm-bench-dicomdir-tree", "DICOMDIR", "make_dicomdir_tree_inputs.py");
    return dir;
}

bool Read(benchmark::State& state, CDicomDir& dir)
{
    if (dir.CreateFromDICOMDIR(CStringA(Folder().c_str()), CStringA("DICOMDIR"))) return true;
    state.SkipWithError("DICOMDIR not readable");
    return false;
}

void ReadAndBuildTree(benchmark::State& state)
{
    for (auto _ : state)
    {
        CDicomDir dir;
        if (!Read(state, dir)) return;
        TreeDICOMDIR tree;
        tree.setDICOMDIR_ShowSeries_ShowFiles(&dir, true, true);
        benchmark::DoNotOptimize(tree.getArrayPatient());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void ReadBuildAndShowTree(benchmark::State& state)
{
    NSOutlineView view;
    auto* check = new NSTableColumn(QStringLiteral("check"), QStringLiteral("Selected"));
    check->setCheckBoxCell(true);
    view.addTableColumn(check);
    view.addTableColumn(new NSTableColumn(QStringLiteral("name"), QStringLiteral("DICOMDIR")));
    view.setOutlineColumn(QStringLiteral("name"));
    for (auto _ : state)
    {
        CDicomDir dir;
        if (!Read(state, dir)) return;
        TreeDICOMDIR tree;
        tree.setDICOMDIR_ShowSeries_ShowFiles(&dir, true, true);
        view.setDataSource(&tree);
        view.expandItem(nullptr, true);
        if (view.numberOfRows() != 1 + 4 + 20 + 100 + 1000) state.SkipWithError("unexpected rows");
        view.setDataSource(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void DcmdumpDicomdir(benchmark::State& state)
{
    const std::string path = Folder() + "/DICOMDIR";
    for (auto _ : state)
        if (RunQuiet({"dcmdump", "-q", path}) != 0) state.SkipWithError("dcmdump failed");
    state.SetItemsProcessed(state.iterations() * 1000);
}
} // namespace

BENCHMARK(ReadAndBuildTree)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBuildAndShowTree)->Unit(benchmark::kMillisecond);
BENCHMARK(DcmdumpDicomdir)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The file set is made before any timing starts.
    return RunOffscreenBenchmarks<QApplication>(argc, argv, [] { Folder(); });
}
