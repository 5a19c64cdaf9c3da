// Header scan up to the first element past group 0x0028 over 3,000 files, the same stop point for
// every contender; and the same scan of large deflated files, single- and multi-frame, the latter
// with our declared frame count bounded by the data (inflated to its end) and as declared.
#include "CDicomHeader.h"
#include "CompareSupport.h"

#include <gdcmReader.h>

#include <gdcmTrace.h>

#include <chrono>
#include <cstdio>

namespace
{
// One 512 x 512 frame, and sixteen whose declared count the reader checks against the data.
constexpr char kOne[] = "deflated1.dcm";
constexpr char kSixteen[] = "deflated16.dcm";

bool Ours(const std::string& path)
{
    CDicomHeader header;
    return header.ReadHeader(CStringA(path.c_str()), true);
}

// The same read for callers that take a declared frame count as it stands, as the peers do.
bool OursDeclared(const std::string& path)
{
    CDicomHeader header;
    return header.ReadHeader(CStringA(path.c_str()), true, CDicomHeader::HeaderFrames::Declared);
}

bool Gdcm(const std::string& path)
{
    gdcm::Reader reader;
    reader.SetFileName(path.c_str());
    return reader.ReadUpToTag(gdcm::Tag(0x0029, 0x0000), std::set<gdcm::Tag>());
}

bool Dcmtk(const std::string& path)
{
    return compare::DcmtkPeer().headerScan(path.c_str()) >= 0;
}

// Reads once and says whether it succeeded within 50 ms.
bool Quick(bool (*read)(const std::string&), const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ok = read(path);
    return ok && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50);
}

// The files every contender reads in reasonable time: the corpus holds a few that one or another
// refuses, and one that a peer takes seconds over.
const std::vector<std::string>& Files()
{
    static const std::vector<std::string> files = []
    {
        gdcm::Trace::SetWarning(false);
        gdcm::Trace::SetError(false);
        std::vector<std::string> all = compare::FilesIn(compare::Input("headers")), kept;
        for (const std::string& f : all)
            if (Quick(Ours, f) && Quick(Dcmtk, f) && Quick(Gdcm, f)) kept.push_back(f);
        std::fprintf(stderr, "header scan: %zu of %zu files read by all\n", kept.size(), all.size());
        return kept;
    }();
    return files;
}

template <bool (*Read)(const std::string&)> void Scan(benchmark::State& state)
{
    const auto& files = Files();
    compare::FaultCounter faults;
    for (auto _ : state)
        for (const std::string& f : files)
            if (!Read(f)) state.SkipWithError(("read failed: " + f).c_str());
    faults.Report(state, double(files.size()));
    state.SetItemsProcessed(int64_t(state.iterations() * files.size()));
}

template <bool (*Read)(const std::string&), const char* Name> void Deflated(benchmark::State& state)
{
    const std::string file = compare::Input(std::string("series/") + Name);
    for (auto _ : state)
        if (!Read(file)) state.SkipWithError("read failed");
}
} // namespace

BENCHMARK(Scan<Ours>)->Name("HeaderScan/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Scan<Dcmtk>)->Name("HeaderScan/dcmtk")->Unit(benchmark::kMillisecond);
BENCHMARK(Scan<Gdcm>)->Name("HeaderScan/gdcm")->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<Ours, kOne>)->Name("DeflatedHeader1/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<Dcmtk, kOne>)->Name("DeflatedHeader1/dcmtk")->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<Gdcm, kOne>)->Name("DeflatedHeader1/gdcm")->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<Ours, kSixteen>)->Name("DeflatedHeader16/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<Dcmtk, kSixteen>)->Name("DeflatedHeader16/dcmtk")->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<Gdcm, kSixteen>)->Name("DeflatedHeader16/gdcm")->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<OursDeclared, kSixteen>)
    ->Name("DeflatedHeader16Declared/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Deflated<Dcmtk, kSixteen>)->Name("DeflatedHeader16Declared/dcmtk")->Unit(benchmark::kMillisecond);

QM_COMPARE_MAIN()
