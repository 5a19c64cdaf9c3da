// Rendering a 16-bit CT frame into the display bitmap, on one thread and on all, beside DCMTK's dcm2pnm
// rendering the same file with the same window in the same run (its time includes starting the program,
// reading the file and writing the picture, so it bounds ours from above).
#include "CDicomFile.h"
#include "FillUIImage.h"
#include "MCImage.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string InputDir()
{
    static const std::string dir = BenchInputs("qm-bench-fill", "ct4096.dcm", "make_fill_inputs.py");
    return dir;
}

std::string Input(int side)
{
    return InputDir() + "/ct" + std::to_string(side) + ".dcm";
}

// range(0): side; range(1): threads (0 = all).
void FillUIImageBench(benchmark::State& state)
{
    const int side = int(state.range(0));
    CDicomFile file;
    if (!file.ReadFile(CStringA(Input(side).c_str()), true) || !file.GetImage(0))
    {
        state.SkipWithError("input not readable");
        return;
    }
    MCImage* image = file.GetImage(0);
    image->SetWindow(40 + 1024, 400);
    std::unique_ptr<tbb::global_control> limit;
    if (state.range(1) > 0)
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                      size_t(state.range(1)));
    for (auto _ : state)
    {
        auto bitmap = FillUIImage(&file, image, false, false, 0);
        benchmark::DoNotOptimize(bitmap.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void Dcm2pnmBench(benchmark::State& state)
{
    const int side = int(state.range(0));
    const std::string out = InputDir() + "/peer" + std::to_string(side) + ".pgm";
    for (auto _ : state)
        if (RunQuiet({"dcm2pnm", "+Ww", "40", "400", Input(side), out}) != 0)
        {
            state.SkipWithError("dcm2pnm failed");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
} // namespace

BENCHMARK(FillUIImageBench)
    ->ArgsProduct({{512, 4096}, {1, 0}})
    ->ArgNames({"side", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Dcm2pnmBench)->Arg(512)->Arg(4096)->ArgName("side")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
