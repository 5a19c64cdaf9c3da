// Resizing a 512 x 512 16-bit frame to 1024 x 1024 with each interpolation.
#include "MCImage.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<MCImage> Frame(unsigned side)
{
    std::vector<short> v(size_t(side) * side);
    // Multiplying the index scatters neighbouring values over -1024 to 3071, the same on every
    // run: k = 0 gives -1024, k = 1 gives 2531 - 1024 = 1507.
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = short((k * 2654435761u >> 20) % 4096 - 1024);
    auto frame = std::make_unique<MCImage>(v.data(), true, side, side, 0, 0, 1024, 4096);
    frame->CalculateMinMaxValues();
    return frame;
}

void Resize(benchmark::State& state)
{
    auto frame = Frame(512);
    const int code = int(state.range(0));
    for (auto _ : state)
    {
        unsigned char* out = MCImage::Resize(frame->GetImage(), 1024, 1024, code);
        benchmark::DoNotOptimize(out);
        // The returned buffer belongs to the caller; freeing it inside the loop keeps memory flat
        // and counts in the measured time.
        std::free(out);
    }
    // Items are output pixels, 1,048,576 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024 * 1024);
    state.SetLabel(code == 0 ? "nearest" : code == 1 ? "bilinear" : "bicubic");
}
} // namespace

BENCHMARK(Resize)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
