// Header scan up to the first element past group 0x0028 over 3,000 files, the same stop point for
// every contender; and the same scan of large deflated files, single- and multi-frame, the latter
// with our declared frame count bounded by the data (inflated to its end) and as declared. Before the
// rounds, the element counts of every file are compared across the three. All run on one thread.
#include "CDicomHeader.h"
#include "CompareSupport.h"

#include <gdcmReader.h>

#include <gdcmTrace.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>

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

// GDCM reads the first element at or past its stop tag whole; named as one to skip, the pixel data is
// left unread, so GDCM holds the same elements as the others and reads no more bytes. It can skip only
// by seeking, which a deflated stream or a file without a stated transfer syntax does not allow (GDCM
// stops on an assertion), so those read it. Decided once per file, before the rounds.
bool GdcmCanSkip(const std::string& path)
{
    static std::unordered_map<std::string, bool> known;
    auto it = known.find(path);
    if (it != known.end()) return it->second;
    gdcm::Reader reader;
    reader.SetFileName(path.c_str());
    bool seekable = false;
    if (reader.ReadUpToTag(gdcm::Tag(0x0008, 0x0000), std::set<gdcm::Tag>()))
    {
        const gdcm::FileMetaInformation& meta = reader.GetFile().GetHeader();
        seekable = meta.FindDataElement(gdcm::Tag(0x0002, 0x0010)) &&
                   meta.GetDataSetTransferSyntax() != gdcm::TransferSyntax::DeflatedExplicitVRLittleEndian;
    }
    return known[path] = seekable;
}

bool Gdcm(const std::string& path)
{
    static const std::set<gdcm::Tag> skip{gdcm::Tag(0x7FE0, 0x0010)}, none;
    gdcm::Reader reader;
    reader.SetFileName(path.c_str());
    return reader.ReadUpToTag(gdcm::Tag(0x0029, 0x0000), GdcmCanSkip(path) ? skip : none);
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

// Top-level elements each contender holds after the scan, file meta left out, so the three can be seen
// to stop at the same place; -1 when the read fails.
long OurCount(const std::string& path)
{
    CDicomHeader header;
    if (!header.ReadHeader(CStringA(path.c_str()), true)) return -1;
    long n = 0;
    for (const CDicomTag* tag : header)
        n += tag->GetGroup() != 0x0002;
    return n;
}

long GdcmCount(const std::string& path)
{
    static const std::set<gdcm::Tag> skip{gdcm::Tag(0x7FE0, 0x0010)}, none;
    gdcm::Reader reader;
    reader.SetFileName(path.c_str());
    if (!reader.ReadUpToTag(gdcm::Tag(0x0029, 0x0000), GdcmCanSkip(path) ? skip : none)) return -1;
    // Where GDCM could not skip it, the element it stopped on is left out of the count.
    long n = 0;
    for (const gdcm::DataElement& e : reader.GetFile().GetDataSet().GetDES())
        n += e.GetTag() < gdcm::Tag(0x0029, 0x0000);
    return n;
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
        size_t sameDcmtk = 0, sameGdcm = 0, shown = 0;
        for (const std::string& f : kept)
        {
            const long ours = OurCount(f), dcmtk = compare::DcmtkPeer().headerScan(f.c_str()),
                       gdcm = GdcmCount(f);
            sameDcmtk += ours == dcmtk;
            sameGdcm += ours == gdcm;
            if ((ours != dcmtk || ours != gdcm) && shown++ < 5)
                std::fprintf(stderr,
                             "header scan: %s holds %ld elements in ours, %ld in DCMTK, %ld in GDCM\n",
                             f.c_str(), ours, dcmtk, gdcm);
        }
        std::fprintf(stderr, "header scan: element counts equal to DCMTK's in %zu files, to GDCM's in %zu\n",
                     sameDcmtk, sameGdcm);
        return kept;
    }();
    return files;
}

template <bool (*Read)(const std::string&)> void Scan(benchmark::State& state)
{
    const auto& files = Files();
    // Our reader has no parallel loop here; the limit keeps it so should one appear.
    compare::ThreadLimit limit;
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
    GdcmCanSkip(file);
    compare::ThreadLimit limit;
    for (auto _ : state)
        if (!Read(file)) state.SkipWithError("read failed");
}
} // namespace

BENCHMARK(Scan<Ours>)->Name("HeaderScan/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scan<Dcmtk>)->Name("HeaderScan/dcmtk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Scan<Gdcm>)->Name("HeaderScan/gdcm")->Unit(benchmark::kMillisecond)->UseRealTime();
// The same peer row twice: how far two identical measurements drift on this machine now.
BENCHMARK(Scan<Dcmtk>)->Name("HeaderScan/dcmtk_again")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Deflated<Ours, kOne>)->Name("DeflatedHeader1/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Deflated<Dcmtk, kOne>)->Name("DeflatedHeader1/dcmtk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Deflated<Gdcm, kOne>)->Name("DeflatedHeader1/gdcm")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Deflated<Ours, kSixteen>)
    ->Name("DeflatedHeader16/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Deflated<Dcmtk, kSixteen>)
    ->Name("DeflatedHeader16/dcmtk")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Deflated<Gdcm, kSixteen>)
    ->Name("DeflatedHeader16/gdcm")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Deflated<OursDeclared, kSixteen>)
    ->Name("DeflatedHeader16Declared/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Deflated<Dcmtk, kSixteen>)
    ->Name("DeflatedHeader16Declared/dcmtk")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

namespace
{
int Goals()
{
    compare::Twin("HeaderScan/dcmtk", "HeaderScan/dcmtk_again");
    compare::Ratio("HeaderScan/ours", "HeaderScan/dcmtk", "3,000 headers: ours / DCMTK", 0.4);
    compare::Ratio("HeaderScan/ours", "HeaderScan/gdcm", "3,000 headers: ours / GDCM", 0.6);
    return 0;
}
const int goals = Goals();
} // namespace

QM_COMPARE_MAIN()
