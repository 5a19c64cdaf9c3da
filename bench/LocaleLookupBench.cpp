// The translation lookup: building a language's map once, then per-text lookups.
#include "CLocale.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static void BM_LoadFrenchMap(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Declared inside the loop so each iteration fills an empty map; one kept across
        // iterations would already hold the entries.
        CLocale::Map map;
        CLocale::LoadMap(CLocale::French, map);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_LoadFrenchMap)->Unit(benchmark::kMillisecond);

static void BM_FindText(benchmark::State& state)
{
    const std::vector<std::u16string> keys = {u"&Edit", u"Open Study Folder", u"Series(p)",
                                              u"Internal(f)", u"Not a key at all", u"Grow"};
    // Selected before the loop, so the switch itself is not timed.
    CLocale::SetCurrentLocale(CLocale::French);
    size_t i = 0;
    // The index wraps over the six keys: the seventh lookup, i = 6, takes "&Edit" again.
    for (auto _ : state)
        benchmark::DoNotOptimize(CLocale::LoadText(keys[i++ % keys.size()]));
}
BENCHMARK(BM_FindText);
BENCHMARK_MAIN();
