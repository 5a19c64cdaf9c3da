// The storescp the network benchmarks send to: DCMTK's store provider on a free loopback port.
#pragma once

#include "BenchProcess.h"
#include "NetTestSupport.h"

#include <filesystem>
#include <string>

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
