// Loading a 2048 x 2048 12-bit JPEG 2000 code stream with the viewer's loader (file read, decode and
// conversion to an image) beside OpenJPEG's own opj_decompress on the same file in the same run (its time
// includes starting the program and writing the decoded picture, so it bounds ours from above).
#include "BenchProcess.h"
#include "CString.h"
#include "LoadJpeg2000File.h"
#include "MCImage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
std::string InputDir()
{
    static const std::string dir = []
    {
        const std::string d = (std::filesystem::temp_directory_path() / "qm-bench-j2k").string();
        std::filesystem::create_directories(d);
        if (!std::filesystem::exists(d + "/grey12-2048.j2k"))
            RunQuiet({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/bench/make_j2k_inputs.py", d});
        return d;
    }();
    return dir;
}

const std::string& Input()
{
    static const std::string path = InputDir() + "/grey12-2048.j2k";
    return path;
}

void BM_LoadJpeg2000File(benchmark::State& state)
{
    const CString path = CString::FromUtf8(Input());
    for (auto _ : state)
    {
        std::unique_ptr<MCImage> image(LoadJpeg2000File(path));
        if (!image)
        {
            state.SkipWithError("the input does not load");
            return;
        }
        benchmark::DoNotOptimize(image->GetImageBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}

void BM_OpjDecompress(benchmark::State& state)
{
    const std::string out = InputDir() + "/decoded.pgm";
    for (auto _ : state)
        if (RunQuiet({"opj_decompress", "-i", Input(), "-o", out}) != 0)
        {
            state.SkipWithError("opj_decompress failed");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2048 * 2048);
}
} // namespace

BENCHMARK(BM_LoadJpeg2000File)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpjDecompress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
