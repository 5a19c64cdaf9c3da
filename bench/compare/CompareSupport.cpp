/*
 * Opens the DCMTK module, finds or makes the input files, and runs the registered benchmarks
 * before printing how the rows compare. Rows, ratios and twins are declared before RunComparisons
 * starts, and the last two wait in function-local lists. During the run RoundReporter files each
 * round's time under its row name. PrintSummary then looks the declared names up in those times,
 * so a ratio or twin takes part only if its names match the registered rows exactly. A median of 0
 * stands for "no measurement" throughout.
 */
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
#include <cmath>
#include <thread>

namespace fs = std::filesystem;

namespace compare
{
namespace
{
// Ends the program with exit code 2, which keeps a failed setup apart from the 1 that
// RunComparisons returns for unknown arguments.
[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "compare: %s\n", what.c_str());
    std::exit(2);
}

// F must be the exact function pointer type of the symbol: dlsym returns an untyped address, so
// neither compiler nor loader notices a wrong signature.
template <class F> F Symbol(void* module, const char* name)
{
    void* p = dlsym(module, name);
    if (!p) Fail(std::string("missing symbol ") + name);
    return reinterpret_cast<F>(p);
}

// Runs a program from an argument list and waits for it.
bool Run(const std::vector<std::string>& args)
{
    // The pointers refer to the strings in args, so args must stay unchanged until execv has
    // copied them. args[0] must be a path to the program, because execv does not search PATH.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0)
    {
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers that
        // the child inherited, which would otherwise be flushed twice.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait and make waitpid return -1, so it is called again until the
    // child's status is in hand.
    while (waitpid(pid, &status, 0) < 0)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct DeclaredRatio
{
    std::string ours, peer, text;
    double limit;
};

// The list lives inside a function so that it is constructed on first use: Ratio is called while
// other source files initialise their globals, when a global list here might not exist yet. Twins
// does the same.
std::vector<DeclaredRatio>& Declared()
{
    static std::vector<DeclaredRatio> ratios;
    return ratios;
}

std::vector<std::pair<std::string, std::string>>& Twins()
{
    static std::vector<std::pair<std::string, std::string>> twins;
    return twins;
}

// Only the second name of a pair counts as the copy; the first stays in the ratio table as an
// ordinary peer.
bool IsTwinCopy(const std::string& name)
{
    for (const auto& [first, second] : Twins())
        if (second == name) return true;
    return false;
}

// Interpolates linearly between the two sorted values around position q * (n - 1). With 15 rounds
// and q = 0.25 the position is 3.5, so the result is halfway between the fourth and fifth
// smallest. v must not be empty, since n - 1 would wrap around; it is taken by value because it is
// sorted here.
double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t i = size_t(at);
    const double f = at - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

std::string LoadAverage()
{
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "unknown";
    char line[128] = {};
    const bool ok = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!ok) return "unknown";
    std::string s(line);
    // The three averages only, not the run queue and last pid.
    size_t cut = 0;
    // Stops one past the third space, so the cut drops that space too: "0.50 0.40 0.30 1/200 1234"
    // leaves the loop with cut at 15 and returns the first 14 characters.
    for (int spaces = 0; cut < s.size() && spaces < 3; ++cut)
        if (s[cut] == ' ') ++spaces;
    return s.substr(0, cut ? cut - 1 : s.size());
}

// Collects the time of every round of every row; the console shows only the medians as they arrive
// (and rows that were skipped), the summary follows once all rounds have run.
class RoundReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
        {
            // function_name lacks the suffixes the library adds for settings, such as
            // "/real_time", so the keys equal the names passed to Ratio and Twin.
            const std::string name = run.run_name.function_name;
            if (run.error_occurred)
            {
                m_skipped[name] = run.error_message;
                shown.push_back(run);
            }
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_rounds[name].push_back(run.real_accumulated_time / double(run.iterations));
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                shown.push_back(run);
        }
        // With a single repetition the library makes no median aggregate, so a measured row
        // appears first in the summary.
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    // Returns seconds, or 0 for a row that was filtered out, skipped or never registered. Callers
    // must test for 0 before dividing by it.
    double Median(const std::string& name) const
    {
        auto it = m_rounds.find(name);
        return it == m_rounds.end() || it->second.empty() ? 0 : Quantile(it->second, 0.5);
    }

    void PrintSummary() const
    {
        // The number of rounds in the heading is that of the first row by name; the table below
        // gives each row its own count.
        std::printf("\nRows: median of %s alternating rounds, spread as %% of the median\n",
                    m_rounds.empty() ? "0" : std::to_string(m_rounds.begin()->second.size()).c_str());
        std::printf("  %-36s %12s %8s %11s %8s\n", "row", "median ms", "rounds", "min-max %", "IQR %");
        for (const auto& [name, rounds] : m_rounds)
        {
            const double median = Quantile(rounds, 0.5);
            const double lo = *std::min_element(rounds.begin(), rounds.end());
            const double hi = *std::max_element(rounds.begin(), rounds.end());
            const double iqr = Quantile(rounds, 0.75) - Quantile(rounds, 0.25);
            // The spread is relative to the median, so rows of different length can be compared:
            // rounds from 9 to 12 ms around a median of 10 ms give a min-max of 30 %.
            std::printf("  %-36s %12.3f %8zu %11.1f %8.1f\n", name.c_str(), median * 1e3, rounds.size(),
                        100 * (hi - lo) / median, 100 * iqr / median);
        }
        for (const auto& [name, why] : m_skipped)
            std::printf("  %-36s skipped: %s\n", name.c_str(), why.c_str());

        std::printf("\nRatios ours/peer within a group (medians; below 1 means ours is faster)\n");
        for (const auto& [name, rounds] : m_rounds)
        {
            const size_t slash = name.find('/');
            if (slash == std::string::npos || name.compare(slash + 1, std::string::npos, "ours") != 0)
                continue;
            // The slash stays in the group prefix. Without it "OneCore_jpeg_extended" would also
            // match the rows of "OneCore_jpeg_extended8".
            const std::string group = name.substr(0, slash + 1);
            for (const auto& [other, peerRounds] : m_rounds)
                if (other != name && other.compare(0, group.size(), group) == 0 && !IsTwinCopy(other))
                    std::printf("  %-28s ours %10.3f ms  %-14s %10.3f ms  ratio %.2f\n",
                                name.substr(0, slash).c_str(), Median(name) * 1e3,
                                other.substr(slash + 1).c_str(), Median(other) * 1e3,
                                Median(name) / Median(other));
        }

        bool goals = false;
        for (const DeclaredRatio& r : Declared())
        {
            const double ours = Median(r.ours), peer = Median(r.peer);
            // Rows a filter left out are not mentioned; a skipped row is.
            if ((ours <= 0 && !m_skipped.count(r.ours)) || (peer <= 0 && !m_skipped.count(r.peer))) continue;
            if (!goals) std::printf("\nGoals and like-with-like rows (ours/peer medians)\n");
            goals = true;
            // At least one of the two rows was skipped here, as the test above has dropped pairs
            // whose missing row has no skip message.
            if (ours <= 0 || peer <= 0)
            {
                std::printf("  %-66s not measured (a row was skipped)\n", r.text.c_str());
                continue;
            }
            const double ratio = ours / peer;
            std::printf("  %-66s %9.3f / %9.3f ms = %5.2f", r.text.c_str(), ours * 1e3, peer * 1e3, ratio);
            // A limit of 0 marks a plain comparison without a verdict. With a limit of 0.6, 3 ms
            // against 6 ms gives 0.50 and is met, while 4 ms against 5 ms gives 0.80 and is not.
            if (r.limit > 0) std::printf("  goal <= %.2f: %s", r.limit, ratio <= r.limit ? "met" : "NOT MET");
            std::printf("\n");
        }

        for (const auto& [first, second] : Twins())
        {
            const double a = Median(first), b = Median(second);
            if (a <= 0 || b <= 0) continue;
            // Dividing by the smaller median makes the result independent of the order of the
            // pair: 10 and 11.5 ms are 15 % apart either way, which is over the 10 % bound.
            const double apart = 100 * std::abs(a - b) / std::min(a, b);
            std::printf("\nTwin rows %s and %s: %.3f and %.3f ms, %.1f %% apart: %s\n", first.c_str(),
                        second.c_str(), a * 1e3, b * 1e3, apart,
                        apart > 10 ? "THE MACHINE WAS TOO BUSY FOR THESE FIGURES" : "quiet enough");
        }
    }

  private:
    std::map<std::string, std::vector<double>> m_rounds;
    std::map<std::string, std::string> m_skipped;
};

// An unset or empty variable, text that atof reads as 0, and a negative number all give the
// fallback.
void EnvNumber(const char* name, double fallback, double& out)
{
    const char* env = std::getenv(name);
    out = env && *env ? std::atof(env) : fallback;
    if (out <= 0) out = fallback;
}
} // namespace

const Dcmtk& DcmtkPeer()
{
    // Opened once, on first use, and never closed, because the returned function pointers are
    // valid only while the module stays loaded.
    static const Dcmtk peer = []
    {
        // DEEPBIND keeps DCMTK's bundled codec symbols resolving inside DCMTK.
        void* module = dlopen(QM_DCMTK_PEER, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!module) Fail(std::string("cannot open the DCMTK side: ") + dlerror());
        Symbol<QmDcmtkInit>(module, "qm_dcmtk_init")();
        // The values fill Dcmtk by position, so their order must follow its fields. The header
        // scan, image and decode pointers share one signature, and swapping them would still
        // compile.
        return Dcmtk{Symbol<QmDcmtkHeaderScan>(module, "qm_dcmtk_header_scan"),
                     Symbol<QmDcmtkImage>(module, "qm_dcmtk_image"),
                     Symbol<QmDcmtkDecode>(module, "qm_dcmtk_decode"),
                     Symbol<QmDcmtkSamples>(module, "qm_dcmtk_samples"),
                     Symbol<QmDcmtkBytes>(module, "qm_dcmtk_bytes"),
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
        // The presence of "complete-2" alone decides whether the script runs; other files in the
        // folder are not checked.
        if (!fs::exists(fs::path(d) / "complete-2"))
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
        // Everything an earlier run left is deleted, so nothing worth keeping belongs in this
        // folder. Later calls in the same process return the path without emptying it again.
        fs::remove_all(d);
        fs::create_directories(d);
        return d.string();
    }();
    return dir;
}

long MinorFaults()
{
    rusage usage{};
    // RUSAGE_SELF sums over all threads of the process, so faults taken by worker threads are
    // counted as well.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void FaultCounter::Report(benchmark::State& state, double filesPerIteration) const
{
    // The difference covers everything since the counter was constructed, so construct it just
    // before the timed loop and report straight after it. 1000 faults over 50 iterations of 2
    // files give 10 per file.
    const double files = double(state.iterations()) * filesPerIteration;
    if (files > 0) state.counters["minflt/file"] = double(MinorFaults() - m_nStart) / files;
}

ThreadLimit::ThreadLimit(bool oneThread)
{
    if (oneThread)
        m_limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
}

// threads must be at least 1. Pass an unsigned value: a plain int literal converts equally well to
// bool and to unsigned, so the call would be ambiguous.
ThreadLimit::ThreadLimit(unsigned threads)
    : m_limit(std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads))
{
}

ThreadLimit::~ThreadLimit() = default;

void Skip(benchmark::State& state, const std::string& why)
{
    state.SkipWithError(why.c_str());
    // After SkipWithError this loop makes no passes. The caller must still return by itself, as
    // its own code after the call would otherwise run.
    for (auto _ : state)
    {
    }
}

void Ratio(const std::string& ours, const std::string& peer, const std::string& text, double limit)
{
    Declared().push_back({ours, peer, text, limit});
}

void Twin(const std::string& first, const std::string& second)
{
    Twins().emplace_back(first, second);
}

int RunComparisons(int argc, char** argv)
{
    // Alternating rounds unless the caller sets the repetitions; the reporter takes the medians itself.
    double rounds = 15, minTime = 0.2;
    EnvNumber("QM_COMPARE_ROUNDS", 15, rounds);
    EnvNumber("QM_COMPARE_MIN_TIME", 0.2, minTime);
    std::vector<char*> args(argv, argv + argc);
    // These strings must outlive Initialize, because args holds pointers into their buffers.
    std::string reps = "--benchmark_repetitions=" + std::to_string(unsigned(rounds)),
                interleave = "--benchmark_enable_random_interleaving=true",
                time = "--benchmark_min_time=" + std::to_string(minTime);
    bool hasReps = false, hasTime = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a(argv[i]);
        hasReps = hasReps || a.rfind("--benchmark_repetitions", 0) == 0;
        hasTime = hasTime || a.rfind("--benchmark_min_time", 0) == 0;
    }
    // Interleaving is added only together with the default repetitions; a caller who sets the
    // repetitions must also ask for interleaving to get alternating rounds.
    if (!hasReps)
    {
        args.push_back(reps.data());
        args.push_back(interleave.data());
    }
    if (!hasTime) args.push_back(time.data());
    // Counted before the closing null is added, so that argc keeps its usual meaning. Initialize
    // then removes the flags it knows and lowers count, and what remains is reported as
    // unrecognised.
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    // Makes any missing inputs now, so that this work falls neither into a timed row nor after the
    // first load reading.
    InputDir();
    const std::string loadBefore = LoadAverage();
    RoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    std::printf("\nLoad average (1, 5, 15 min) before %s, after %s, on %u cores\n", loadBefore.c_str(),
                LoadAverage().c_str(), std::thread::hardware_concurrency());
    benchmark::Shutdown();
    // Missed goals and skipped rows are only printed; they do not change the exit code.
    return 0;
}
} // namespace compare
