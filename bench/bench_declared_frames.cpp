// Reading a file whose header declares 999,999,999 frames beside the same data declaring its true ten:
// both should cost the same, in every read form.
#include "CDicomFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The four files, written once by the tests' pydicom script into a temporary folder.
const std::string& Folder()
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/qm-bench-frames-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return std::string();
        const std::string script = std::string(QM_SOURCE_DIR) + "/tests/core/pixel/frame_count_cases.py";
        const pid_t child = fork();
        if (child == 0)
        {
            execl("/usr/bin/python3", "python3", script.c_str(), made, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return std::string();
        return std::string(made);
    }();
    return folder;
}

const char* const kFiles[] = {"normal_native.dcm", "native.dcm", "normal_encapsulated.dcm",
                              "encapsulated.dcm"};

CStringA FileArg(const benchmark::State& state)
{
    return CStringA((Folder() + "/" + kFiles[state.range(0)]).c_str());
}

// One read of the file per iteration, into a fresh object of the class.
template <class Object, class Read> void TimeReads(benchmark::State& state, Read read)
{
    const CStringA path = FileArg(state);
    state.SetLabel(kFiles[state.range(0)]);
    for (auto _ : state)
    {
        Object object;
        benchmark::DoNotOptimize(read(object, path));
    }
}

void FullRead(benchmark::State& state)
{
    TimeReads<CDicomHeader>(state, [](CDicomHeader& header, const CStringA& path) { return header.ReadFile(path, true); });
}

void HeaderRead(benchmark::State& state)
{
    TimeReads<CDicomHeader>(state,
                            [](CDicomHeader& header, const CStringA& path) { return header.ReadHeader(path, true); });
}

void FileWithImages(benchmark::State& state)
{
    TimeReads<CDicomFile>(state, [](CDicomFile& file, const CStringA& path) { return file.ReadFile(path, true); });
}
} // namespace

BENCHMARK(FullRead)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(HeaderRead)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(FileWithImages)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (Folder().empty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(Folder());
    return 0;
}
