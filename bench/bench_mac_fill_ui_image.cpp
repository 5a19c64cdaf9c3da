// Frame pictures of the macOS programs: a 16-bit CT frame with a frame-sized overlay rendered through the
// core's FillUIImage into the in-memory TIFF and its picture, beside the core's bare MCImage::GetTIFFImage
// of the same frame (no overlays: the bound) and DCMTK's dcm2pnm writing the file as a TIFF with its
// overlays in the same run (its time includes starting the program and reading the file). dcm2pnm runs
// one thread; ours windows a frame of a megapixel and more in parallel, so both of ours run on one thread
// (threads:1) as well as unlimited (threads:0).
#include "CDicomFile.h"
#include "DicomImage.h"
#include "FrontEndServices.h"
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
std::string Input(int side)
{
    static const std::string dir = BenchInputs("qm-bench-mac-fill", "ov4096.dcm", "make_mac_fill_inputs.py");
    return dir + "/ov" + std::to_string(side) + ".dcm";
}

bool Load(benchmark::State& state, CDicomFile& file)
{
    if (file.ReadFile(CStringA(Input(int(state.range(0))).c_str()), true) && file.GetImage(0)) return true;
    state.SkipWithError("input not readable");
    return false;
}

// The row's thread limit, range(1) (0: none).
std::unique_ptr<tbb::global_control> Threads(const benchmark::State& state)
{
    if (state.range(1) <= 0) return nullptr;
    return std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                 size_t(state.range(1)));
}

void FillUIImageBench(benchmark::State& state)
{
    DicomImage::installImageBridge();
    CDicomFile file;
    if (!Load(state, file)) return;
    MCImage* image = file.GetImage(0);
    const auto limit = Threads(state);
    for (auto _ : state)
    {
        void* picture = FillUIImage(&file, image, 0, true, 0x00FFFF, false, false, 0);
        benchmark::DoNotOptimize(picture);
        DiscardUIImage(picture);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void MCImageGetTIFFImageBench(benchmark::State& state)
{
    CDicomFile file;
    if (!Load(state, file)) return;
    MCImage* image = file.GetImage(0);
    const auto limit = Threads(state);
    for (auto _ : state)
    {
        unsigned char* tiff = nullptr;
        unsigned long size = 0;
        image->GetTIFFImage(tiff, size);
        benchmark::DoNotOptimize(tiff);
        std::free(tiff);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void Dcm2pnmBench(benchmark::State& state)
{
    const int side = int(state.range(0));
    const std::string in = Input(side), out = in + ".peer.tif";
    for (auto _ : state)
        if (RunQuiet({"dcm2pnm", "+ot", "+Wi", "1", in, out}) != 0)
        {
            state.SkipWithError("dcm2pnm failed");
            return;
        }
    state.SetItemsProcessed(state.iterations() * side * side);
}
} // namespace

BENCHMARK(FillUIImageBench)
    ->ArgsProduct({{512, 4096}, {1, 0}})
    ->ArgNames({"side", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(MCImageGetTIFFImageBench)
    ->ArgsProduct({{512, 4096}, {1, 0}})
    ->ArgNames({"side", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Dcm2pnmBench)->Arg(512)->Arg(4096)->ArgName("side")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
