// Windowing a 16-bit frame to 8-bit grey, against a plain memory copy of the same bytes as the bound.
// The copy runs on one thread; frames of a megapixel and more window in parallel, so windowing runs on
// one thread (threads:1) beside the bound as well as unlimited (threads:0).
#include "MCImage.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<MCImage> Frame(unsigned side)
{
    std::vector<short> v(size_t(side) * side);
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = short((k * 2654435761u >> 20) % 4096);
    return std::make_unique<MCImage>(v.data(), false, side, side, 0, 4095, 1024, 2048);
}

void WindowTo8Bit(benchmark::State& state)
{
    const unsigned side = unsigned(state.range(0));
    auto frame = Frame(side);
    std::unique_ptr<tbb::global_control> limit;
    if (state.range(1) > 0)
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                      size_t(state.range(1)));
    for (auto _ : state)
    {
        unsigned char* grey = frame->ConvertTo8Bit(frame->GetImage());
        benchmark::DoNotOptimize(grey);
        std::free(grey);
    }
    // Bytes read (2 a pixel) plus bytes written (1 a pixel).
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 3);
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void MemcpyBound(benchmark::State& state)
{
    const size_t side = size_t(state.range(0));
    std::vector<unsigned char> src(side * side * 2, 1);
    for (auto _ : state)
    {
        auto* dst = static_cast<unsigned char*>(std::malloc(side * side));
        std::memcpy(dst, src.data(), side * side);
        std::memcpy(dst, src.data() + side * side, side * side);
        benchmark::DoNotOptimize(dst);
        std::free(dst);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(side * side) * 3);
}
} // namespace

BENCHMARK(WindowTo8Bit)
    ->ArgsProduct({{512, 4096}, {1, 0}})
    ->ArgNames({"side", "threads"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(MemcpyBound)->Arg(512)->Arg(4096)->ArgName("side")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
