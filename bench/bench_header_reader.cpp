// Reading the headers of a folder of a few thousand small files, against `dcmdump -M` over the same
// files in the same run; the ratio is printed last. Both do the same work: every element before the
// pixel data read (dcmdump stops there with +sb, ours reads with HeaderEnd::PixelData) and written out
// as a line of text (both to /dev/null: dcmdump its dump, ours the header export's lines).
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HeaderTextExport.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace
{
constexpr int kFiles = 3000;
std::vector<std::string> g_files;
fs::path g_folder;
double g_oursSeconds = 0, g_dcmdumpSeconds = 0;

std::string CorpusFolder()
{
    for (const char* p :
         {"/usr/lib/python3/dist-packages/pydicom/data/test_files", "/usr/share/pydicom/data/test_files"})
        if (fs::is_directory(p)) return p;
    return {};
}

// Copies small corpus files round robin into a fresh folder until it holds kFiles files.
bool MakeFolder()
{
    const std::string corpus = CorpusFolder();
    if (corpus.empty()) return false;
    std::vector<fs::path> sources;
    for (const auto& e : fs::directory_iterator(corpus))
        if (e.is_regular_file() && e.path().extension() == ".dcm" && e.file_size() < 64 * 1024)
            sources.push_back(e.path());
    if (sources.empty()) return false;
    std::sort(sources.begin(), sources.end());
    char tmpl[] = "/tmp/bench_header_reader_XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_folder = tmpl;
    for (int i = 0; i < kFiles; ++i)
    {
        const fs::path target = g_folder / ("f" + std::to_string(i) + ".dcm");
        fs::copy_file(sources[size_t(i) % sources.size()], target);
        g_files.push_back(target.string());
    }
    return true;
}

void BM_ReadHeaderFolder(benchmark::State& state)
{
    size_t read = 0;
    FILE* out = std::fopen("/dev/null", "w");
    if (!out) return state.SkipWithError("/dev/null cannot be written");
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        read = 0;
        for (const std::string& f : g_files)
        {
            CDicomHeader header;
            if (!header.ReadHeader(CStringA(f.c_str()), true, CDicomHeader::HeaderFrames::Bounded,
                                   CDicomHeader::HeaderEnd::PixelData))
                continue;
            ++read;
            CStringA charset = header.GetCodePageString();
            charset.Trim();
            for (CDicomTag* e : header)
                WriteHeaderExportLines(out, e, 0, charset, HeaderExportForm::Bytes);
        }
        g_oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::fclose(out);
    state.counters["files"] = double(g_files.size());
    state.counters["read"] = double(read);
}

void BM_DcmdumpFolder(benchmark::State& state)
{
    std::vector<std::string> argv = {"dcmdump", "-q", "-M", "+sb", "7fe0,0010"};
    argv.insert(argv.end(), g_files.begin(), g_files.end());
    TimeQuietRuns(state, argv, g_dcmdumpSeconds, "dcmdump could not be started");
    state.counters["files"] = double(g_files.size());
}
} // namespace

BENCHMARK(BM_ReadHeaderFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DcmdumpFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (!MakeFolder())
    {
        std::fprintf(stderr, "pydicom's test corpus is not installed; nothing to measure\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursSeconds > 0 && g_dcmdumpSeconds > 0)
        std::printf("header reading and listing of %zu files up to the pixel data: ours %.3f s, dcmdump -M "
                    "+sb 7fe0,0010 %.3f s, ratio ours/dcmdump %.2f\n",
                    g_files.size(), g_oursSeconds, g_dcmdumpSeconds, g_oursSeconds / g_dcmdumpSeconds);
    std::error_code ec;
    fs::remove_all(g_folder, ec);
    return 0;
}
