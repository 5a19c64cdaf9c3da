// Sending C-STORE: 1,000 CT files sent to DCMTK's `storescp` by this node's C-STORE user (running
// in this process) and by DCMTK's `storescu`, in the same run, each over one association to a
// `storescp` of its own; the summary gives files per second of each and their ratio.
//
// What each time includes: reading every file, the association, the requests and responses and
// the release; `storescu` also starts its process. Ours reads the files and builds the contexts
// of the job first, then sends. QM_BENCH_STORE_FILES changes the count.
#include "DicomNetLib.h"
#include "MCNetJob.h"
#include "MCServicePool.h"
#include "NetTestSupport.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
int g_files = 1000;
fs::path g_folder;
int g_ourScpPort = -1, g_scpPort = -1;
pid_t g_ourScp = -1, g_scp = -1;
std::map<std::string, double> g_rates;

// The CT files, 256 x 256 x 16 bits, one series, made by pydicom in one run.
bool MakeFiles(const fs::path& dir)
{
    fs::create_directories(dir);
    const std::string script = R"(
import sys, numpy as np, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
out, count = sys.argv[1], int(sys.argv[2])
study, series = generate_uid(), generate_uid()
pixels = (np.add.outer(np.arange(256), np.arange(256)) * 4).astype(np.uint16).tobytes()
for i in range(count):
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    ds.SOPInstanceUID = generate_uid()
    ds.StudyInstanceUID, ds.SeriesInstanceUID = study, series
    ds.PatientName, ds.PatientID, ds.Modality = "Bench^Store", "BENCH1", "CT"
    ds.InstanceNumber = i + 1
    ds.Rows = ds.Columns = 256
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = pixels
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID = ds.SOPClassUID, ds.SOPInstanceUID
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(f"{out}/{i:05d}.dcm", write_like_original=False)
)";
    return nettest::Run({"/usr/bin/python3", "-c", script, dir.string(), std::to_string(g_files)}, nullptr,
                        600) == 0;
}

// A storescp writing into its own folder; its port, or -1.
int StartStorescp(const char* folder, pid_t& pid)
{
    fs::create_directories(g_folder / folder);
    const int port = nettest::FreePort();
    pid = nettest::Spawn({"storescp", "-aet", "STORESCP", "-od", (g_folder / folder).string(), std::to_string(port)});
    const int probe = nettest::Connect(port, 5000);
    nettest::Close(probe);
    return probe >= 0 ? port : -1;
}

bool StartPeers()
{
    DNL_SetLogFolder((g_folder / "logs").c_str());
    DNL_SetApplication("Bench", "1.0");
    DNL_SetAETitle("QUILL");
    g_ourScpPort = StartStorescp("ours", g_ourScp);
    g_scpPort = StartStorescp("storescu", g_scp);
    return g_ourScpPort > 0 && g_scpPort > 0;
}

// Every record of an ended service retired, so that the pool does not grow over the run.
void RetireRecords()
{
    unsigned long n = 0;
    MCServicePool::GetServiceDataSize(n);
    std::vector<MCServiceData> records;
    for (unsigned long i = 0; i < n; ++i)
    {
        MCServiceData d;
        if (MCServicePool::GetServiceData(i, d)) records.push_back(d);
    }
    for (MCServiceData& d : records)
        MCServicePool::RemoveServiceData(d);
}

void BM_SendByOurUser(benchmark::State& state)
{
    for (auto _ : state)
    {
        MCNetJob job;
        job.m_nKind = MCNetJob::kStore;
        job.m_strPeerAETitle = "STORESCP";
        job.m_strHost = "127.0.0.1";
        job.m_nPort = (unsigned)g_ourScpPort;
        for (const auto& entry : fs::directory_iterator(g_folder / "files"))
        {
            MCNetFile f;
            f.m_strFilePath = entry.path().c_str();
            job.m_vFiles.push_back(f);
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = DNL_RequestCStore(job, false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) state.SkipWithError("the send failed");
        g_rates["ours"] = g_files / seconds;
        RetireRecords();
    }
    state.counters["files/s"] = g_rates["ours"];
}
BENCHMARK(BM_SendByOurUser)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SendByStorescu(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = RunQuiet({"storescu", "-aec", "STORESCP", "+sd", "127.0.0.1", std::to_string(g_scpPort),
                                     (g_folder / "files").string()});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) state.SkipWithError("storescu failed");
        g_rates["storescu"] = g_files / seconds;
    }
    state.counters["files/s"] = g_rates["storescu"];
}
BENCHMARK(BM_SendByStorescu)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (const char* files = std::getenv("QM_BENCH_STORE_FILES")) g_files = std::max(1, std::atoi(files));
    char tmpl[] = "/tmp/bench_net_send_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_folder = tmpl;
    int status = 0;
    if (!MakeFiles(g_folder / "files") || !StartPeers())
    {
        std::fprintf(stderr, "cannot make the files or start the peers (pydicom and DCMTK are needed)\n");
        status = 1;
    }
    else
    {
        benchmark::RunSpecifiedBenchmarks();
        if (g_rates.count("ours") && g_rates.count("storescu") && g_rates["storescu"] > 0)
            std::printf("\n%d files: ours %.1f files/s, storescu %.1f files/s, ratio %.2f\n", g_files,
                        g_rates["ours"], g_rates["storescu"], g_rates["ours"] / g_rates["storescu"]);
    }
    nettest::Stop(g_ourScp);
    nettest::Stop(g_scp);
    benchmark::Shutdown();
    fs::remove_all(g_folder);
    return status;
}
