#include "CompareSupport.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace compare
{
namespace
{
[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "compare: %s\n", what.c_str());
    std::exit(2);
}

template <class F> F Symbol(void* module, const char* name)
{
    void* p = dlsym(module, name);
    if (!p) Fail(std::string("missing symbol ") + name);
    return reinterpret_cast<F>(p);
}

// Runs a program from an argument list and waits for it.
bool Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0)
    {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Collects the medians of every benchmark while the console shows the usual table.
class MedianReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // A single round has no median: its own time stands in until a median arrives.
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.iterations == 0) continue;
            const std::string name = run.run_name.function_name;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[name] = seconds, m_fromMedian.insert(name);
            else if (run.run_type == Run::RT_Iteration && !m_fromMedian.count(name))
                m_medians[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        std::printf("\nRatios ours/peer (medians of alternating rounds; below 1 means ours is faster)\n");
        for (const auto& [name, seconds] : m_medians)
        {
            const size_t slash = name.find('/');
            if (slash == std::string::npos || name.compare(slash + 1, std::string::npos, "ours") != 0) continue;
            const std::string group = name.substr(0, slash);
            for (const auto& [other, peerSeconds] : m_medians)
                if (other != name && other.compare(0, slash + 1, group + "/") == 0)
                    std::printf("  %-28s ours %10.3f ms  %-12s %10.3f ms  ratio %.2f\n", group.c_str(),
                                seconds * 1e3, other.substr(slash + 1).c_str(), peerSeconds * 1e3,
                                seconds / peerSeconds);
        }
    }

  private:
    std::map<std::string, double> m_medians;
    std::set<std::string> m_fromMedian;
};
} // namespace

const Dcmtk& DcmtkPeer()
{
    static const Dcmtk peer = []
    {
        // DEEPBIND keeps DCMTK's bundled codec symbols resolving inside DCMTK.
        void* module = dlopen(QM_DCMTK_PEER, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!module) Fail(std::string("cannot open the DCMTK side: ") + dlerror());
        Symbol<QmDcmtkInit>(module, "qm_dcmtk_init")();
        return Dcmtk{Symbol<QmDcmtkHeaderScan>(module, "qm_dcmtk_header_scan"),
                     Symbol<QmDcmtkImage>(module, "qm_dcmtk_image"),
                     Symbol<QmDcmtkDecode>(module, "qm_dcmtk_decode"),
                     Symbol<QmDcmtkSamples>(module, "qm_dcmtk_samples"),
                     Symbol<QmDcmtkWindowOpen>(module, "qm_dcmtk_window_open"),
                     Symbol<QmDcmtkWindow>(module, "qm_dcmtk_window"),
                     Symbol<QmDcmtkWindowClose>(module, "qm_dcmtk_window_close"),
                     Symbol<QmDcmtkReadWrite>(module, "qm_dcmtk_read_write")};
    }();
    return peer;
}

const std::string& InputDir()
{
    static const std::string dir = []
    {
        const char* env = std::getenv("QM_BENCH_INPUTS");
        std::string d = env && *env ? env : QM_INPUT_DIR;
        if (!fs::exists(fs::path(d) / "complete"))
        {
            std::fprintf(stderr, "compare: making inputs in %s (once)\n", d.c_str());
            if (!Run({"/usr/bin/python3", QM_MAKE_INPUTS, d})) Fail("making the inputs failed");
        }
        return d;
    }();
    return dir;
}

std::string Input(const std::string& relative)
{
    return (fs::path(InputDir()) / relative).string();
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

const std::string& ScratchDir()
{
    static const std::string dir = []
    {
        const fs::path d = fs::path(InputDir()) / "scratch";
        fs::remove_all(d);
        fs::create_directories(d);
        return d.string();
    }();
    return dir;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void FaultCounter::Report(benchmark::State& state, double filesPerIteration) const
{
    const double files = double(state.iterations()) * filesPerIteration;
    if (files > 0) state.counters["minflt/file"] = double(MinorFaults() - m_nStart) / files;
}

int RunComparisons(int argc, char** argv)
{
    // Alternating rounds and medians unless the caller asks otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=7", interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    bool hasReps = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) hasReps = true;
    if (!hasReps)
    {
        args.push_back(reps.data());
        args.push_back(interleave.data());
        args.push_back(aggregates.data());
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    InputDir();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
} // namespace compare
