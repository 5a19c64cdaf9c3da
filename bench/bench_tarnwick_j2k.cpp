// Loading a 2048 x 2048 12-bit JPEG 2000 code stream with the viewer's loader (file read, decode and
// conversion to an image) beside OpenJPEG alone in this process on the same file (file read, decode on the
// calling thread, samples narrowed into a kept buffer: what any loader built on it must do at least), and
// beside OpenJPEG's own opj_decompress (its time includes starting the program and writing the decoded
// picture, so it bounds ours from above). The two in-process rows are compared equal once before timing;
// rounds alternate, and the medians and their ratios close the output.
#include "BenchProcess.h"
#include "CString.h"
#include "LoadJpeg2000File.h"
#include "MCImage.h"
#include "OpenJpegMemoryStream.h"

#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t kSide = 2048;

std::string InputDir()
{
    static const std::string dir = BenchInputs("qm-bench-j2k", "grey12-2048.j2k", "make_j2k_inputs.py");
    return dir;
}

const std::string& Input()
{
    static const std::string path = InputDir() + "/grey12-2048.j2k";
    return path;
}


// OpenJPEG as its documentation shows it: the file read whole, decoded on the calling thread, the one
// component narrowed to 16 bits into `out`, which lives across calls as a caller's buffer would.
bool OpenJpegAlone(std::vector<uint16_t>& out)
{
    std::ifstream file(Input(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    out.resize(kSide * kSide);
    return DecodeGreyCodestream(bytes, kSide, out.data());
}

// Empty when the loader's image holds exactly OpenJPEG's samples, else why not; checked once.
const std::string& Disagreement()
{
    static const std::string problem = []() -> std::string
    {
        std::unique_ptr<MCImage> image(LoadJpeg2000File(CString::FromUtf8(Input())));
        std::vector<uint16_t> theirs;
        if (!image || !OpenJpegAlone(theirs)) return "the input does not load";
        if (image->GetWidth() != kSide || image->GetHeight() != kSide || image->GetImageBitCount() != 16)
            return "the loader's image is not 2048 x 2048 at 16 bits";
        if (std::memcmp(image->GetImageBits(), theirs.data(), 2 * theirs.size()) != 0)
            return "the loader's samples differ from OpenJPEG's";
        std::fprintf(stderr, "j2k: the loader's samples equal OpenJPEG's\n");
        return "";
    }();
    return problem;
}

void BM_LoadJpeg2000File(benchmark::State& state)
{
    if (!Disagreement().empty())
    {
        state.SkipWithError(Disagreement().c_str());
        return;
    }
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
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_OpenJpegAlone(benchmark::State& state)
{
    if (!Disagreement().empty())
    {
        state.SkipWithError(Disagreement().c_str());
        return;
    }
    std::vector<uint16_t> out;
    for (auto _ : state)
        if (!OpenJpegAlone(out))
        {
            state.SkipWithError("OpenJPEG cannot decode the input");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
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
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

// Keeps each row's median wall time over the rounds beside the console output.
class Medians : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_ms[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1000;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_ms;
};
} // namespace

int main(int argc, char** argv)
{
    using Body = void (*)(benchmark::State&);
    const std::pair<const char*, Body> rows[] = {{"LoadJpeg2000File", BM_LoadJpeg2000File},
                                                 {"OpenJpegAlone", BM_OpenJpegAlone},
                                                 {"OpjDecompress", BM_OpjDecompress}};
    for (const auto& [name, body] : rows)
        benchmark::RegisterBenchmark(name, body)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Alternating rounds unless the caller says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=15",
                interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(argv + 1, argv + argc,
                     [](const char* a) { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; }))
    {
        args.push_back(reps.data());
        args.push_back(interleave.data());
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    Medians reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.m_ms["LoadJpeg2000File"], alone = reporter.m_ms["OpenJpegAlone"],
                 tool = reporter.m_ms["OpjDecompress"];
    if (ours > 0 && alone > 0)
        std::printf("\nloader / OpenJPEG alone (one thread each, medians): %.1f / %.1f ms = %.2f\n", ours,
                    alone, ours / alone);
    if (ours > 0 && tool > 0)
        std::printf("loader / opj_decompress (the program, medians): %.1f / %.1f ms = %.2f\n", ours, tool,
                    ours / tool);
    benchmark::Shutdown();
    return 0;
}
