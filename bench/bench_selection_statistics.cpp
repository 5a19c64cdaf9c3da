// The selection statistics of a 1,000-frame series with a selection on every frame, in one run: the
// current-selection table (rows measured, every cell formatted) and the selections text file, beside
// the series' own statistics of the same masks, which both of them must call and so cannot beat.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "SelectionStatistics.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
CDicomSeries* Series()
{
    static std::unique_ptr<CDicomSeries> series = []
    {
        const std::string path =
            BenchInputs("qm-bench-selection", "anno1000.dcm", "make_annotation_inputs.py") + "/anno1000.dcm";
        auto* file = new CDicomFile;
        if (!file->ReadFile(CStringA(path.c_str()), false))
        {
            delete file;
            return std::unique_ptr<CDicomSeries>();
        }
        auto s = std::make_unique<CDicomSeries>(file, nullptr);
        for (unsigned long n = 0; n < s->GetFrameCount(); ++n)
        {
            // Ellipses of changing size, so no two masks are alike.
            s->NewRegion(n, 64, 64, 20 + int(n % 40), 30 + int(n % 25));
            // Decoded once here, so every benchmark measures statistics, not decoding.
            s->GetMeanValue(n, s->GetRegion(n));
        }
        return s;
    }();
    return series.get();
}

void BM_SeriesStatistics_Bound(benchmark::State& state)
{
    CDicomSeries* series = Series();
    if (!series) return state.SkipWithError("no input series");
    for (auto _ : state)
    {
        double sum = 0;
        for (unsigned long n = 0; n < series->GetFrameCount(); ++n)
        {
            MCRegion* mask = series->GetFrame(n)->GetRegion();
            sum += double(series->GetSelectionPixelNum(mask)) + series->GetMinValue(n, mask) +
                   series->GetMaxValue(n, mask) + series->GetMeanValue(n, mask) + series->GetStdDeviation(n, mask);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["frames"] = double(series->GetFrameCount());
}

void BM_CurrentSelectionTable(benchmark::State& state)
{
    CDicomSeries* series = Series();
    if (!series) return state.SkipWithError("no input series");
    static const char* const columns[] = {"Frame", "Voxels", "Min Value", "Max Value", "Mean Value",
                                          "Std Deviation", "Area", "Volume"};
    for (auto _ : state)
    {
        SelectionStatistics table(SelectionSource::Current);
        table.SetSeries(series);
        table.Reload();
        const SelectionBasis basis = SelectionBasis::Of(series);
        std::size_t chars = 0;
        for (std::size_t row = 0; row < table.Count(); ++row)
            for (const char* column : columns)
                chars += table.Cell(row, column, basis).size();
        benchmark::DoNotOptimize(chars);
    }
}

void BM_SelectionsFileA(benchmark::State& state)
{
    CDicomSeries* series = Series();
    if (!series) return state.SkipWithError("no input series");
    for (auto _ : state)
    {
        SelectionStatistics rows(SelectionSource::Current);
        rows.SetSeries(series);
        rows.Reload();
        const std::string text = rows.TableText(SelectionBasis::Of(series));
        benchmark::DoNotOptimize(text.data());
    }
}
} // namespace

BENCHMARK(BM_SeriesStatistics_Bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurrentSelectionTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionsFileA)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
