// Reading 200 CT files (implicit VR) and writing each as explicit VR little endian, beside DCMTK's
// loadFile + saveFile: once into new files, once replacing existing files, where both sides write
// a temporary file, sync it and rename it over the old one. Our read makes no frame images, as a
// read that only writes back should; the same with frame images is a row of its own. Ours runs on one
// thread. DCMTK writes sequences with explicit lengths, as ours keeps them, so both write the same data
// set; before the rounds the two outputs are compared through dcmdump.
#include "CDicomFile.h"
#include "CompareSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
const char* const kExplicitLittle = "1.2.840.10008.1.2.1";

struct Pair
{
    std::string in, out;
};

const std::vector<Pair>& Pairs()
{
    static const std::vector<Pair> pairs = []
    {
        std::vector<Pair> p;
        for (const std::string& in : compare::FilesIn(compare::Input("ct200")))
            p.push_back({in, compare::ScratchDir() + "/" + std::filesystem::path(in).filename().string()});
        return p;
    }();
    return pairs;
}

bool OursWith(const Pair& p, bool images)
{
    CDicomFile file;
    if (!file.ReadFile(CStringA(p.in.c_str()), images)) return false;
    file.SetTransferSyntax(kExplicitLittle);
    return file.WriteFile(CStringA(p.out.c_str()));
}

// A read that only writes back makes no frame images; the same work with them is its own row.
bool Ours(const Pair& p)
{
    return OursWith(p, false);
}

bool OursImages(const Pair& p)
{
    return OursWith(p, true);
}

// Both of our forms must write the same bytes, else the faster one is not timed.
bool SameOutput()
{
    static const bool same = []
    {
        if (Pairs().empty()) return false;
        const Pair& p = Pairs().front();
        const Pair other{p.in, p.out + ".images"};
        if (!Ours(p) || !OursImages(other)) return false;
        auto bytes = [](const std::string& path)
        {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const bool equal = bytes(p.out) == bytes(other.out);
        std::filesystem::remove(other.out);
        return equal;
    }();
    return same;
}

// The data set of a file as dcmdump prints it, file meta left out (each writer names itself there).
std::string DataSetDump(const std::string& path)
{
    const std::string command = "dcmdump -q +L +U8 \"" + path + "\" 2>&1";
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    const size_t start = text.find("# Dicom-Data-Set");
    return start == std::string::npos ? std::string() : text.substr(start);
}

bool Dcmtk(const Pair& p, bool replace);

// Our output and DCMTK's must hold the same data set, as dcmdump shows it, else neither is timed.
bool SameAsDcmtk()
{
    static const bool same = []
    {
        if (Pairs().empty()) return false;
        const Pair& p = Pairs().front();
        const Pair other{p.in, p.out + ".dcmtk"};
        if (!Ours(p) || !Dcmtk(other, false)) return false;
        const std::string ours = DataSetDump(p.out), theirs = DataSetDump(other.out);
        std::filesystem::remove(other.out);
        if (ours.empty() || ours != theirs)
            std::fprintf(stderr, "read/write: our output's data set differs from DCMTK's (%s)\n",
                         p.in.c_str());
        return !ours.empty() && ours == theirs;
    }();
    return same;
}

bool Dcmtk(const Pair& p, bool replace)
{
    return compare::DcmtkPeer().readWrite(p.in.c_str(), p.out.c_str(), replace ? 1 : 0) == 0;
}

bool DcmtkNew(const Pair& p)
{
    return Dcmtk(p, false);
}

bool DcmtkReplace(const Pair& p)
{
    return Dcmtk(p, true);
}

void RemoveOutputs()
{
    for (const Pair& p : Pairs())
        std::filesystem::remove(p.out);
}

// New files: the outputs of the round before are removed outside the timing.
void New(benchmark::State& state, bool (*write)(const Pair&))
{
    if (!SameOutput()) return compare::Skip(state, "our two read forms write different bytes");
    if (!SameAsDcmtk()) return compare::Skip(state, "our output's data set differs from DCMTK's");
    // Our read and write have no parallel loop; the limit keeps it so should one appear.
    compare::ThreadLimit limit;
    compare::FaultCounter faults;
    for (auto _ : state)
    {
        state.PauseTiming();
        RemoveOutputs();
        state.ResumeTiming();
        for (const Pair& p : Pairs())
            if (!write(p)) state.SkipWithError(("write failed: " + p.out).c_str());
    }
    faults.Report(state, double(Pairs().size()));
}

// Replacements: every output exists before the timed round.
void Replace(benchmark::State& state, bool (*write)(const Pair&))
{
    if (!SameAsDcmtk()) return compare::Skip(state, "our output's data set differs from DCMTK's");
    for (const Pair& p : Pairs())
        if (!std::filesystem::exists(p.out)) DcmtkNew(p);
    compare::ThreadLimit limit;
    compare::FaultCounter faults;
    for (auto _ : state)
        for (const Pair& p : Pairs())
            if (!write(p)) state.SkipWithError(("write failed: " + p.out).c_str());
    faults.Report(state, double(Pairs().size()));
}

int Register()
{
    benchmark::RegisterBenchmark("ReadWrite200/ours", New, Ours)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ReadWrite200/dcmtk", New, DcmtkNew)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The same peer row twice: how far two identical measurements drift on this machine now.
    benchmark::RegisterBenchmark("ReadWrite200/dcmtk_again", New, DcmtkNew)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    compare::Twin("ReadWrite200/dcmtk", "ReadWrite200/dcmtk_again");
    benchmark::RegisterBenchmark("ReadWrite200Images/ours", New, OursImages)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ReadWrite200Images/dcmtk", New, DcmtkNew)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Replace200/ours", Replace, Ours)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Replace200/dcmtk", Replace, DcmtkReplace)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return 0;
}
const int registered = Register();
} // namespace

QM_COMPARE_MAIN()
