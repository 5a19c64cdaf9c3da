// Cost of dictionary lookups, which the reader makes for every element it creates.
#include "CDicomDictionary.h"

#include <benchmark/benchmark.h>

namespace
{
void GetVR(benchmark::State& state)
{
    const unsigned short tags[][2] = {{0x0010, 0x0010}, {0x0028, 0x0010}, {0x7FE0, 0x0010},
                                      {0x6002, 0x3000}, {0x0009, 0x1001}, {0x0008, 0x0060}};
    size_t i = 0;
    for (auto _ : state)
    {
        const auto& tag = tags[i++ % std::size(tags)];
        benchmark::DoNotOptimize(g_clDicomDictionary.GetVR(tag[0], tag[1]));
    }
}
BENCHMARK(GetVR)->ThreadRange(1, 8);
} // namespace

BENCHMARK_MAIN();
