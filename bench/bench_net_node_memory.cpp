// The node's memory per association, once it has served every kind of association: the node runs
// in this process (provider and listener) and first serves a mix of services from DCMTK's tools:
// storescu (plain and deflated), findscu, movescu to a storescp, getscu, and echoscu and storescu
// over TLS. Then come rounds of 1,000 echo associations (our own requester in this process, one
// association each), the process's resident size read after each round. The summary gives the
// growth of each round in KB per association and the growth over all rounds after the first (with
// the default of 11 rounds: 10,000 associations after a first round that reaches the steady state);
// the goal is less than 1 MB for those 10,000.
//
// QM_BENCH_NODE_ECHOSCU=1 sends the echoes from echoscu processes instead (each its own association
// from another process, as a peer would); QM_BENCH_NODE_NO_RETIRE=1 leaves the finished services'
// records to the node alone, as a node without the application's network view runs.
//
// This is a resource measurement, not a timing: the time of the rounds is printed for information
// only. QM_BENCH_NODE_ROUNDS changes the number of rounds, QM_BENCH_NODE_ECHOES the echoes per round.
#include "DatabaseSchema.h"
#include "DicomNetLib.h"
#include "MCServiceCP.h"
#include "MCServicePool.h"
#include "NetTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kTitle = "QUILL";

long ResidentKB()
{
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int n = fscanf(f, "%ld %ld", &pages, &resident);
    fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

int EnvInt(const char* name, int fallback)
{
    const char* v = getenv(name);
    return v && atoi(v) > 0 ? atoi(v) : fallback;
}

// Retires every ended service as the application's timer does.
void Retire()
{
    for (int i = 0; i < 1000; ++i)
    {
        unsigned long n = 0;
        MCServicePool::GetServiceDataSize(n);
        bool running = false;
        std::vector<MCServiceData> done;
        for (unsigned long k = 0; k < n; ++k)
        {
            MCServiceData d;
            if (!MCServicePool::GetServiceData(k, d)) continue;
            if (d.GetConnectionStatus() == "Disconnected" &&
                (d.GetRole() != "SCP" || MCServicePool::HasEnded(d.GetServiceID())))
                done.push_back(d);
            else
                running = true;
        }
        for (MCServiceData& d : done)
            MCServicePool::RemoveServiceData(d);
        if (!running) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Run(const std::vector<std::string>& argv)
{
    const int rc = nettest::Run(argv, nullptr, 120);
    if (rc != 0)
    {
        std::string line;
        for (const std::string& a : argv)
            line += a + " ";
        fprintf(stderr, "failed (%d): %s\n", rc, line.substr(0, 300).c_str());
    }
    return rc == 0;
}

// The first round: every kind of association the node serves, several times.
bool ServeTheMix(const fs::path& dir, int port, int destinationPort)
{
    const std::string p = std::to_string(port);
    std::vector<std::string> files, make = {"/usr/bin/python3",
                                            std::string(QM_SOURCE_DIR) + "/tests/database/make_dataset.py"};
    for (int i = 0; i < 20; ++i)
    {
        const std::string file = (dir / ("f" + std::to_string(i) + ".dcm")).string();
        files.push_back(file);
        if (i) make.push_back("--");
        make.insert(make.end(), {file, "name=Memory^Mix", "id=MM1", "study=1.2.826.0.1.3680043.2.1125.77." +
                                                                         std::to_string(i % 2),
                                 "modality=" + std::string(i % 3 ? "CT" : "MR"), "number=" + std::to_string(i)});
    }
    if (!Run(make)) return false;
    const fs::path keys = dir / "keys";
    if (!Run({"cmake", "-DOUT=" + keys.string(), "-P",
              std::string(QM_SOURCE_DIR) + "/tests/network/services/make_tls_keys.cmake"}))
        return false;
    DNL_SetTLSCertificateFile((keys / "us.pem").c_str());
    DNL_SetTLSPrivateKeyFile((keys / "us.key").c_str());
    DNL_SetTLSCAFile((keys / "ca.pem").c_str());
    const std::vector<std::string> tls = {"+tls", (keys / "peer.key").string(), (keys / "peer.pem").string(), "-pw",
                                          "+cf", (keys / "ca.pem").string()};
    const std::vector<std::string> study = {"-k", "QueryRetrieveLevel=STUDY", "-k",
                                            "StudyInstanceUID=1.2.826.0.1.3680043.2.1125.77.0"};
    for (int pass = 0; pass < 3; ++pass)
    {
        for (const char* deflate : {"", "-xd"})
        {
            std::vector<std::string> store = {"storescu", "-aet", "MIX", "-aec", kTitle};
            if (*deflate) store.push_back(deflate);
            store.insert(store.end(), {"127.0.0.1", p});
            store.insert(store.end(), files.begin(), files.end());
            if (!Run(store)) return false;
        }
        std::vector<std::string> find = {"findscu", "-S", "-aet", "MIX", "-aec", kTitle, "-k", "QueryRetrieveLevel=STUDY",
                                         "-k", "StudyInstanceUID", "-k", "PatientName", "127.0.0.1", p};
        if (!Run(find)) return false;
        std::vector<std::string> move = {"movescu", "-S", "-aet", "MIX", "-aec", kTitle, "-aem", "DEST"};
        move.insert(move.end(), study.begin(), study.end());
        move.insert(move.end(), {"127.0.0.1", p});
        if (!Run(move)) return false;
        const fs::path got = dir / ("got" + std::to_string(pass));
        fs::create_directories(got);
        std::vector<std::string> get = {"getscu", "-S", "-aet", "MIX", "-aec", kTitle, "-od", got.string()};
        get.insert(get.end(), study.begin(), study.end());
        get.insert(get.end(), {"127.0.0.1", p});
        if (!Run(get)) return false;
        std::vector<std::string> echo = {"echoscu", "-aec", kTitle};
        echo.insert(echo.end(), tls.begin(), tls.end());
        echo.insert(echo.end(), {"127.0.0.1", p});
        if (!Run(echo)) return false;
        std::vector<std::string> store = {"storescu", "-aet", "MIX", "-aec", kTitle};
        store.insert(store.end(), tls.begin(), tls.end());
        store.insert(store.end(), {"127.0.0.1", p, files[0], files[1]});
        if (!Run(store)) return false;
        Retire();
    }
    (void)destinationPort;
    return true;
}

void BM_NodeMemoryPerAssociation(benchmark::State& state)
{
    const int rounds = EnvInt("QM_BENCH_NODE_ROUNDS", 11);
    const int echoes = EnvInt("QM_BENCH_NODE_ECHOES", 1000);
    // The echoes from echoscu processes instead of this process's requester, and a node whose
    // records nobody retires (as a node without the application's network view).
    const bool external = EnvInt("QM_BENCH_NODE_ECHOSCU", 0) == 1;
    const bool retire = EnvInt("QM_BENCH_NODE_NO_RETIRE", 0) != 1;
    const fs::path dir = nettest::MakeTempDir();
    const fs::path images = dir / "images";
    fs::create_directories(images);
    const std::string db = (dir / "study.db").string();
    if (!DatabaseSchema::CreateMainDatabase(db.c_str()))
    {
        state.SkipWithError("no study database");
        return;
    }
    DNL_InitDBase(db.c_str(), images.c_str());
    fs::create_directories(dir / "logs");
    DNL_SetLogFolder((dir / "logs").c_str());
    DNL_SetApplication("Bench", "1.0");
    DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
    const int port = nettest::FreePort(), destinationPort = nettest::FreePort();
    fs::create_directories(dir / "moved");
    const pid_t destination = nettest::Spawn(
        {"storescp", "-aet", "DEST", "-od", (dir / "moved").string(), std::to_string(destinationPort)});
    nettest::Close(nettest::Connect(destinationPort, 8000));
    std::vector<_SERVERLIST> nodes(2);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        snprintf(nodes[i].m_szAETitle, sizeof nodes[i].m_szAETitle, "%s", i ? "DEST" : "MIX");
        snprintf(nodes[i].m_szHost, sizeof nodes[i].m_szHost, "127.0.0.1");
        nodes[i].m_nPort = (uint32_t)(i ? destinationPort : 104);
    }
    DNL_SetServerList(nodes);
    DNL_InitListener((unsigned)port, kTitle);
    for (int i = 0; i < 500 && !DNL_IsListening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto _ : state)
    {
        const long fresh = ResidentKB();
        if (!ServeTheMix(dir, port, destinationPort))
        {
            state.SkipWithError("a service of the mix failed");
            break;
        }
        const long afterMix = ResidentKB();
        printf("resident: fresh node %ld KB, after the mix of services %ld KB\n", fresh, afterMix);
        std::vector<long> resident = {afterMix};
        for (int r = 0; r < rounds; ++r)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < echoes; ++i)
            {
                const bool echoed = external ? Run({"echoscu", "-aec", kTitle, "127.0.0.1", std::to_string(port)})
                                             : DNL_RequestCEcho(kTitle, "127.0.0.1", (unsigned)port, false);
                if (!echoed) fprintf(stderr, "echo %d failed\n", i);
                if (i % 50 == 49 && retire) Retire();
            }
            if (retire) Retire();
            resident.push_back(ResidentKB());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            printf("round %2d: %d echo associations, resident %ld KB, %+.3f KB per association (%.1f s)\n", r + 1,
                   echoes, resident.back(), double(resident.back() - resident[resident.size() - 2]) / echoes,
                   seconds);
        }
        const long growth = rounds > 1 ? resident.back() - resident[1] : 0;
        printf("growth over the %d associations after the first round: %ld KB (goal: below 1024 KB)\n",
               (rounds - 1) * echoes, growth);
        state.counters["growth_KB"] = double(growth);
        state.counters["KB_per_association"] = rounds > 1 ? double(growth) / ((rounds - 1) * echoes) : 0;
    }
    DNL_CloseListener();
    Retire();
    nettest::Stop(destination);
    nettest::RemoveTree(dir.string());
}
BENCHMARK(BM_NodeMemoryPerAssociation)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
