// Receiving C-STORE: 1,000 CT files sent by DCMTK's `storescu` in one association into this node's
// provider (running in this process, filing into a fresh study database each round) and into DCMTK's
// `storescp` (writing plain files into a fresh folder each round), in the same run. The two alternate
// round by round, the first of each round changing too, so that a busy moment of the machine weighs
// on both alike; the summary gives the median time of each, the spread of the rounds and the ratio
// ours/storescp of the medians (below 1: ours is faster).
//
// A loaded machine stretches wall times unevenly, so the summary also gives the CPU time each receiver
// spent per round (ours: this process, in which only the provider works meanwhile; storescp: its
// process, from /proc), which the load moves far less.
//
// Both ends of both runs set TCP_NODELAY: DCMTK's tools when the environment variable TCP_NODELAY is
// 1, which the benchmark sets (unless QM_BENCH_STORE_NAGLE is 1), and our provider always. The first
// round checks that each receiver kept every file (files on disk; for ours also the IMAGE rows).
//
// What each time includes: one `storescu` run over loopback (process start, association, the
// requests and responses, release). Ours also parses each data set, writes or finds its patient,
// study and series rows and writes its file and IMAGE row before it answers; `storescp` only writes
// each data set into a file. QM_BENCH_STORE_FILES changes the count, QM_BENCH_STORE_ROUNDS the
// number of rounds (5).
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "DicomNetLib.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "NetTestSupport.h"

#include "BenchProcess.h"
#include "StorescpPeer.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
int g_files = 1000;
fs::path g_folder;
int g_ourPort = -1, g_scpPort = -1;
pid_t g_scp = -1;

// A fresh study database and image folder for one round of ours.
bool FreshDatabase(int round)
{
    const fs::path images = g_folder / ("images" + std::to_string(round));
    fs::create_directories(images);
    const std::string db = (g_folder / ("study" + std::to_string(round) + ".db")).string();
    if (!DatabaseSchema::CreateMainDatabase(db.c_str())) return false;
    DNL_InitDBase(db.c_str(), images.c_str());
    return true;
}

bool StartPeers()
{
    if (!FreshDatabase(0)) return false;
    DNL_SetLogFolder((g_folder / "logs").c_str());
    DNL_SetApplication("Bench", "1.0");
    DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
    g_ourPort = nettest::FreePort();
    if (!DNL_InitListener(g_ourPort, "QUILL")) return false;
    for (int i = 0; i < 500 && !DNL_IsListening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // storescp writes into its output folder; each round's files go into a subfolder of their own.
    g_scpPort = StartStorescp(g_folder / "storescp", g_scp);
    return DNL_IsListening() && g_scp > 0;
}

// CPU seconds (user and system) this process has used so far.
double OwnCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds the process `pid` has used so far, from /proc; negative when it cannot be read.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Field 3 (state) comes first after the name; user and system time are fields 14 and 15.
    for (int i = 3; i < 14 && fields >> field; ++i)
    {
    }
    double user = 0, system = 0;
    if (!(fields >> user >> system)) return -1;
    return (user + system) / (double)sysconf(_SC_CLK_TCK);
}

// Seconds of one storescu run of all files to the port; negative when it failed.
double Send(int port, const char* called)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = RunQuiet({"storescu", "-aec", called, "+sd", "127.0.0.1", std::to_string(port),
                                 (g_folder / "files").string()});
    const double seconds = SecondsSince(start);
    return status == 0 ? seconds : -1;
}

size_t RegularFilesBelow(const fs::path& folder)
{
    if (!fs::exists(folder)) return 0;
    size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') ++n;
    return n;
}

long long ImageRows(int round)
{
    sqlite3* db = nullptr;
    long long rows = -1;
    const std::string path = (g_folder / ("study" + std::to_string(round) + ".db")).string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM IMAGE", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Summary(const char* name, const std::vector<double>& times)
{
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    std::printf("%-9s median %7.3f s (%6.1f files/s), rounds %.3f .. %.3f s:", name, Median(times),
                g_files / Median(times), *low, *high);
    for (double t : times)
        std::printf(" %.3f", t);
    std::printf("\n");
}

// Waits until no provider runs any more, so that a round's association has ended before the next.
void WaitForProviders()
{
    for (int i = 0; i < 1000; ++i)
    {
        unsigned long n = 0;
        MCServicePool::GetServiceDataSize(n);
        bool running = false;
        for (unsigned long k = 0; k < n; ++k)
        {
            MCServiceData d;
            if (MCServicePool::GetServiceData(k, d) && d.GetConnectionStatus() != "Disconnected")
                running = true;
        }
        if (!running) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int RunRounds(int rounds)
{
    std::vector<double> ours, theirs, oursCpu, theirsCpu;
    for (int round = 0; round < rounds; ++round)
    {
        if (round > 0 && !FreshDatabase(round)) return 1;
        // storescp's files of the last round go, so that it too writes into an empty folder.
        for (const auto& entry : fs::directory_iterator(g_folder / "storescp"))
            fs::remove_all(entry.path());
        for (int turn = 0; turn < 2; ++turn)
        {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            const double cpuBefore = oursNow ? OwnCpuSeconds() : ProcessCpuSeconds(g_scp);
            const double t = oursNow ? Send(g_ourPort, "QUILL") : Send(g_scpPort, "STORESCP");
            if (t < 0)
            {
                std::fprintf(stderr, "storescu failed against %s\n", oursNow ? "our node" : "storescp");
                return 1;
            }
            (oursNow ? ours : theirs).push_back(t);
            if (oursNow) WaitForProviders();
            (oursNow ? oursCpu : theirsCpu)
                .push_back((oursNow ? OwnCpuSeconds() : ProcessCpuSeconds(g_scp)) - cpuBefore);
        }
        if (round == 0)
        {
            const size_t ourFiles = RegularFilesBelow(g_folder / "images0");
            const long long rows = ImageRows(0);
            // storescp may close its last file a moment after the release.
            size_t scpFiles = 0;
            for (int i = 0;
                 i < 100 && (scpFiles = RegularFilesBelow(g_folder / "storescp")) < (size_t)g_files; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::printf("stored: ours %zu files, %lld IMAGE rows; storescp %zu files (of %d sent)\n",
                        ourFiles, rows, scpFiles, g_files);
            if (ourFiles != (size_t)g_files || rows != g_files || scpFiles != (size_t)g_files)
            {
                std::fprintf(stderr, "a receiver did not keep every file\n");
                return 1;
            }
        }
    }
    std::printf("\n%d files, %d alternating rounds, %s:\n", g_files, rounds,
                std::getenv("TCP_NODELAY") ? "TCP_NODELAY on both" : "Nagle's algorithm on in DCMTK's tools");
    Summary("ours", ours);
    Summary("storescp", theirs);
    std::printf("ratio ours/storescp (median times) %.2f\n", Median(ours) / Median(theirs));
    std::printf("CPU per round: ours median %.3f s, storescp median %.3f s, ratio %.2f\n", Median(oursCpu),
                Median(theirsCpu), Median(oursCpu) / Median(theirsCpu));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // DCMTK's tools switch Nagle's algorithm off when this is 1, as our node always does. With
    // QM_BENCH_STORE_NAGLE=1 they keep it on, as they do by default, for the peer a site most often has.
    const char* nagle = std::getenv("QM_BENCH_STORE_NAGLE");
    const bool keepNagle = nagle && std::atoi(nagle) == 1;
    if (keepNagle)
        unsetenv("TCP_NODELAY");
    else
        setenv("TCP_NODELAY", "1", 1);
    g_files = StoreFileCount();
    const char* roundsText = std::getenv("QM_BENCH_STORE_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 5;
    g_folder = MakeBenchFolder("bench_net_store");
    if (g_folder.empty()) return 1;
    const int status = PrepareStoreRun(g_folder, g_files, StartPeers) ? RunRounds(rounds) : 1;
    DNL_CloseListener();
    StopPeer(g_scp);
    // Let the last association end before its folders go.
    WaitForProviders();
    benchmark::Shutdown();
    fs::remove_all(g_folder);
    return status;
}
