// Filing 1,000 received CT files into a fresh study database and folder tree, against DCMTK's
// `dcmqridx` indexing the same files into a `dcmqrscp` storage area in the same run; files per second
// of both and their ratio are printed.
#include "CDicom.h"
#include "CDicomFile.h"
#include "DatabaseNetLink.h"
#include "DatabaseSchema.h"
#include "NSSQLServer.h"

#include "BenchDicom.h"
#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace
{
constexpr int kFiles = 1000;
fs::path g_folder;
std::vector<std::string> g_files;
// What a peer sends for each file: the data set after the meta group.
std::vector<std::vector<unsigned char>> g_received;
// The transfer syntax is stated in the meta group, which the received bytes no longer have, so it
// is passed along separately.
std::string g_syntax;
// Seconds of the last completed round of each side; zero means that side has no result to print.
double g_ours = 0, g_dcmtk = 0;

// Returns the first path that exists, or an empty string, which makes MakeFiles fail.
std::string SourceFile()
{
    for (const char* p : {"/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm",
                          "/usr/share/pydicom/data/test_files/CT_small.dcm"})
        if (fs::exists(p)) return p;
    return {};
}

// 1,000 CT files in 10 series of one study, each with its own SOP Instance UID.
bool MakeFiles()
{
    const std::string source = SourceFile();
    if (source.empty()) return false;
    char tmpl[] = "/tmp/bench_db_filing_XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    g_folder = tmpl;
    fs::create_directories(g_folder / "source");
    CDicomFile file;
    // The source is read once; the loop then changes the same object and writes it out again under
    // a new name each time.
    if (!file.ReadFile(CStringA(source.c_str()), false)) return false;
    char uid[128];
    GenerateDICOMUniqueIdentifier(uid, "1.2.826.0.1.3680043.9.7433");
    const std::string study = uid;
    std::string series;
    for (int i = 0; i < kFiles; ++i)
    {
        // A new series starts at files 0, 100, 200 and so on up to 900.
        if (i % 100 == 0)
        {
            GenerateDICOMUniqueIdentifier(uid, "1.2.826.0.1.3680043.9.7433");
            series = uid;
        }
        GenerateDICOMUniqueIdentifier(uid, "1.2.826.0.1.3680043.9.7433");
        PutText(file, 0x0020, 0x000D, study);
        PutText(file, 0x0020, 0x000E, series);
        PutText(file, 0x0008, 0x0018, uid);
        // The meta group repeats the SOP Instance UID of the data set, so both elements have to be
        // set to the same value.
        PutText(file, 0x0002, 0x0003, uid);
        // Instance numbers run from 1 to 100 within each series: file 250 is number 51 of the
        // third series.
        PutText(file, 0x0020, 0x0013, std::to_string(i % 100 + 1));
        const fs::path path = g_folder / "source" / ("ct" + std::to_string(i) + ".dcm");
        if (!file.WriteFile(CStringA(path.c_str()))) return false;
        g_files.push_back(path.string());
    }
    // The received form: what follows the meta group (its length is in (0002,0000)).
    for (const std::string& path : g_files)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        std::vector<unsigned char> bytes(fs::file_size(path));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // 144 bytes are the 128-byte preamble, the four letters DICM and the 12 bytes of element
        // (0002,0000), whose value fills the last four.
        if (got != bytes.size() || bytes.size() < 144) return false;
        // The length is little-endian and counts from the end of its own element. Bytes C0 00 00
        // 00 give 192, so the data set starts at 144 + 192 = 336. The top byte is widened before
        // its shift because a value of 128 or more would not fit in an int.
        const size_t metaLength = bytes[140] | bytes[141] << 8 | bytes[142] << 16 | size_t(bytes[143]) << 24;
        const size_t start = 144 + metaLength;
        if (start >= bytes.size()) return false;
        g_received.emplace_back(bytes.begin() + long(start), bytes.end());
    }
    // Explicit VR Little Endian, which has to match the encoding of the bytes cut out above.
    g_syntax = "1.2.840.10008.1.2.1";
    return true;
}

// Each round files into an empty database and folder tree of its own. Otherwise the second round
// would meet UIDs that are already filed.
void BM_FileIntoDatabase(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const fs::path archive = g_folder / ("archive" + std::to_string(round++));
        fs::create_directories(archive / "images");
        const std::string db = (archive / "study.db").string();
        DatabaseSchema::CreateMainDatabase(db.c_str());
        // WriteFileToDatabase is given no database path, so this call, made before the first file,
        // sets the database and the image folder.
        DNL_InitDBase(db.c_str(), (archive / "images").c_str());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (const auto& bytes : g_received)
        {
            // The buffer is handed over to data and is not freed here, so a copy is made and
            // g_received stays whole for the next round. The copying is part of the measured time.
            auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
            std::memcpy(copy, bytes.data(), bytes.size());
            MCNetData data;
            data.SetData(copy, (unsigned long)bytes.size());
            CDicomFile* header = nullptr;
            CStringA report;
            if (!WriteFileToDatabase(nullptr, &data, g_syntax.c_str(), header, report))
            {
                state.SkipWithError("filing failed");
                return;
            }
            // The header comes back through the reference parameter and is released here; deleting
            // a null pointer does nothing.
            delete header;
        }
        g_ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(BM_FileIntoDatabase)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_Dcmqridx(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new storage area per round, so that no round finds the index of an earlier one.
        const fs::path area = g_folder / ("area" + std::to_string(round++));
        fs::create_directories(area);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // In batches, as a command line holds only so many paths.
        for (size_t first = 0; first < g_files.size(); first += 200)
        {
            std::vector<std::string> argv = {"dcmqridx", area.string()};
            for (size_t i = first; i < std::min(g_files.size(), first + 200); ++i)
                argv.push_back(g_files[i]);
            if (RunQuiet(argv) != 0)
            {
                state.SkipWithError("dcmqridx failed");
                return;
            }
        }
        g_dcmtk = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
// Real time is used because the indexing runs in child processes, whose processor time the library
// does not count.
BENCHMARK(BM_Dcmqridx)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The files are made before any benchmark starts, since both rows work from the same set: one
    // takes the bytes in memory, the other the paths.
    if (!MakeFiles())
    {
        std::fprintf(stderr, "cannot make the CT files (pydicom's CT_small.dcm is needed)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is of files per second, so the times are divided the other way round: 2 s for ours
    // and 4 s for dcmqridx give 500 and 250 files/s and a ratio of 2.00. Above 1, ours is faster.
    if (g_ours > 0 && g_dcmtk > 0)
        std::printf("filing: %.0f files/s, dcmqridx: %.0f files/s, ratio %.2f\n", kFiles / g_ours,
                    kFiles / g_dcmtk, g_dcmtk / g_ours);
    fs::remove_all(g_folder);
    return 0;
}
