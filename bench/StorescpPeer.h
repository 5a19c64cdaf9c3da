// The storescp the network benchmarks send to: DCMTK's store provider on a free loopback port.
#pragma once

#include "BenchProcess.h"
#include "NetTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A storescp with the AE title STORESCP, writing what it receives into the folder (made when missing);
// its port, or -1 when it did not start (pid then -1 too).
inline int StartStorescp(const std::filesystem::path& folder, pid_t& pid)
{
    std::filesystem::create_directories(folder);
    const int port = nettest::FreePort();
    pid = StartListeningPeer({"storescp", "-aet", "STORESCP", "-od", folder.string(), std::to_string(port)},
                             port);
    return pid > 0 ? port : -1;
}

// The two storescp a send benchmark sends to, in folders of its own: one for our sender (FOLDER/ours)
// and one for storescu (FOLDER/storescu).
struct SendReceivers
{
    // Starts both; true when both listen.
    bool Start(const std::filesystem::path& folder)
    {
        ourPort = StartStorescp(folder / "ours", ours);
        storescuPort = StartStorescp(folder / "storescu", storescus);
        return ourPort > 0 && storescuPort > 0;
    }
    void Stop()
    {
        StopPeer(ours);
        StopPeer(storescus);
    }
    // storescu sending the files of the folder to its storescp, with its options, once an iteration; the
    // files a second kept as the rate of "storescu".
    void TimeStorescu(benchmark::State& state, const std::vector<std::string>& options,
                      const std::filesystem::path& files, int count, std::map<std::string, double>& rates) const
    {
        std::vector<std::string> argv = {"storescu", "-aec", "STORESCP"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"127.0.0.1", std::to_string(storescuPort), files.string()});
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            const int status = RunQuiet(argv);
            const double seconds = SecondsSince(start);
            if (status != 0) state.SkipWithError("storescu failed");
            rates["storescu"] = count / seconds;
        }
        state.counters["files/s"] = rates["storescu"];
    }
    int ourPort = -1, storescuPort = -1;
    pid_t ours = -1, storescus = -1;
};
