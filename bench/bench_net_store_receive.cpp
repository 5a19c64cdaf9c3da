// Receiving C-STORE: 1,000 CT files sent by DCMTK's `storescu` in one association into this node's
// provider (running in this process, filing into a fresh study database) and into DCMTK's
// `storescp` (writing plain files), in the same run; the summary gives files per second of each and
// their ratio.
//
// What each time includes: one `storescu` run over loopback (process start, association, the
// requests and responses, release). Ours also parses each data set, creates the patient, study and
// series rows and writes each file beside its final name before renaming it with its image row;
// `storescp` only writes each data set into a file. QM_BENCH_STORE_FILES changes the count.
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "DicomNetLib.h"
#include "MCServiceCP.h"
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
int g_ourPort = -1, g_scpPort = -1;
pid_t g_scp = -1;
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

bool StartPeers()
{
    const fs::path images = g_folder / "images";
    fs::create_directories(images);
    const std::string db = (g_folder / "study.db").string();
    if (!DatabaseSchema::CreateMainDatabase(db.c_str())) return false;
    DNL_InitDBase(db.c_str(), images.c_str());
    DNL_SetLogFolder((g_folder / "logs").c_str());
    DNL_SetApplication("Bench", "1.0");
    DNL_SetConnectionServer(&MCServiceCP::ServeConnection);
    g_ourPort = nettest::FreePort();
    if (!DNL_InitListener(g_ourPort, "QUILL")) return false;
    for (int i = 0; i < 500 && !DNL_IsListening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    fs::create_directories(g_folder / "storescp");
    g_scpPort = nettest::FreePort();
    g_scp = nettest::Spawn(
        {"storescp", "-aet", "STORESCP", "-od", (g_folder / "storescp").string(), std::to_string(g_scpPort)});
    const int probe = nettest::Connect(g_scpPort, 5000);
    nettest::Close(probe);
    return DNL_IsListening() && probe >= 0;
}

void Send(benchmark::State& state, const char* name, int port, const char* called)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = RunQuiet({"storescu", "-aec", called, "+sd", "127.0.0.1", std::to_string(port),
                                     (g_folder / "files").string()});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) state.SkipWithError("storescu failed");
        g_rates[name] = g_files / seconds;
    }
    state.counters["files/s"] = g_rates[name];
}

void BM_StoreIntoOurNode(benchmark::State& state)
{
    Send(state, "ours", g_ourPort, "QUILL");
}
BENCHMARK(BM_StoreIntoOurNode)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_StoreIntoStorescp(benchmark::State& state)
{
    Send(state, "storescp", g_scpPort, "STORESCP");
}
BENCHMARK(BM_StoreIntoStorescp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (const char* files = std::getenv("QM_BENCH_STORE_FILES")) g_files = std::max(1, std::atoi(files));
    char tmpl[] = "/tmp/bench_net_store_XXXXXX";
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
        if (g_rates.count("ours") && g_rates.count("storescp") && g_rates["storescp"] > 0)
            std::printf("\n%d files: ours %.1f files/s, storescp %.1f files/s, ratio %.2f\n", g_files,
                        g_rates["ours"], g_rates["storescp"], g_rates["ours"] / g_rates["storescp"]);
    }
    DNL_CloseListener();
    nettest::Stop(g_scp);
    // Let the last association end before its folders go.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    benchmark::Shutdown();
    fs::remove_all(g_folder);
    return status;
}
