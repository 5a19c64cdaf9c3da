// Whole-file decoding of a multi-frame file of each compressed syntax through CDicomFile, beside DCMTK's
// command-line decoder (dcmdjpeg, dcmdjpls, dcmdrle) on the same file in the same run. The DCMTK tools
// run on one thread, read the file, decode it and write it uncompressed (their time includes starting
// the process): the row set beside them, "ours/<syntax>", does the same work on one thread as the batch
// conversion to uncompressed DICOM does it, its output written as explicit VR little endian.
// "ours_all_cores/<syntax>" is the decode alone, its frames spread over every core.
#include "CDicomFile.h"
#include "CDicomTag7FE0.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr unsigned kFrames = 16;
constexpr unsigned kSide = 512;

struct Syntax
{
    const char* name;
    const char* uid;
    const char* dcmtk; // null: no DCMTK decoder for it
};
const Syntax kSyntaxes[] = {{"RLE", "1.2.840.10008.1.2.5", "dcmdrle"},
                            {"JPEGLossless", "1.2.840.10008.1.2.4.70", "dcmdjpeg"},
                            {"JPEGExtended12", "1.2.840.10008.1.2.4.51", "dcmdjpeg"},
                            {"JPEGLS", "1.2.840.10008.1.2.4.80", "dcmdjpls"},
                            {"JPEG2000", "1.2.840.10008.1.2.4.90", nullptr}};

void AddWords(CDicomFile& f, unsigned short element, uint16_t value)
{
    CDicomTag e((unsigned short)0x0028, element, 2u, reinterpret_cast<unsigned char*>(&value));
    e.SetVR(CStringA("US"));
    f.AddTag(&e);
}

std::string Folder()
{
    static std::string folder = []
    {
        char pattern[] = "/tmp/qm-bench-decode-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "/tmp");
    }();
    return folder;
}

// A CT-like 12-bit file coded in the syntax by our own encoder; made once per syntax.
std::string FileFor(const Syntax& s)
{
    const std::string path = Folder() + "/" + s.name + ".dcm";
    if (access(path.c_str(), R_OK) == 0) return path;
    CDicomFile f;
    CDicomTag pi((unsigned short)0x0028, (unsigned short)0x0004, "MONOCHROME2 ");
    f.AddTag(&pi);
    const std::string count = std::to_string(kFrames);
    CDicomTag n((unsigned short)0x0028, (unsigned short)0x0008, count.c_str());
    f.AddTag(&n);
    AddWords(f, 0x0002, 1);
    AddWords(f, 0x0010, kSide);
    AddWords(f, 0x0011, kSide);
    AddWords(f, 0x0100, 16);
    AddWords(f, 0x0101, 12);
    AddWords(f, 0x0102, 11);
    AddWords(f, 0x0103, 0);
    f.CreateMetaHeader(CStringA("1.2.840.10008.1.2.1"), CStringA("1.2.840.10008.5.1.4.1.1.7"),
                       CStringA("1.2.3.4.5.6.7"));
    f.SetPixelModule(f);
    auto* pixels = new CDicomTag7FE0(0x7FE0, 0x0010);
    uint32_t state = 1;
    for (unsigned k = 0; k < kFrames; ++k)
    {
        auto* frame = static_cast<uint16_t*>(malloc(size_t(kSide) * kSide * 2));
        for (size_t p = 0; p < size_t(kSide) * kSide; ++p)
        {
            state = state * 1664525u + 1013904223u;
            const size_t x = p % kSide, y = p / kSide;
            frame[p] = uint16_t(((x * 3 + y * 5 + k * 11) % 3000) + (state >> 30));
        }
        pixels->AddFrame(reinterpret_cast<unsigned char*>(frame), kSide * kSide * 2);
    }
    pixels->SetVR(CStringA("OW"));
    pixels->SetLongSize(kFrames * kSide * kSide * 2);
    CDicomTag* owned = pixels;
    f.InsertTag(owned, true);
    f.SetHasPreable(true);
    f.SetTransferSyntax(CStringA(s.uid));
    if (!f.WriteFile(CStringA(path.c_str()))) return {};
    return path;
}

bool RunTool(const char* tool, const std::string& in, const std::string& out)
{
    const char* argv[] = {tool, in.c_str(), out.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, tool, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The DCMTK tools' work on their one thread: the file read and decoded, and written uncompressed.
void Ours(benchmark::State& state, const Syntax* s)
{
    const std::string path = FileFor(*s);
    if (path.empty())
    {
        state.SkipWithError("could not make the file");
        return;
    }
    const std::string out = Folder() + "/" + s->name + "-ours.dcm";
    tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    for (auto _ : state)
    {
        // As the batch conversion to uncompressed DICOM does it.
        CDicomFile file;
        if (!file.ReadFileForSerialization(CStringA(path.c_str()), true)) state.SkipWithError("decoding failed");
        CDicomTag syntax((unsigned short)0x0002, (unsigned short)0x0010, CStringA("1.2.840.10008.1.2.1"),
                         CStringA(""));
        file.ValidateTag(&syntax);
        file.AddTag(&syntax);
        file.UpdatePixelModule(file.GetTag((unsigned short)0x0002, (unsigned short)0x0010));
        if (!file.RefreshImages() || !file.WriteFile(CStringA(out.c_str())))
            state.SkipWithError("writing the decoded file failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

// The decode alone, its frames spread over every core.
void OursAllCores(benchmark::State& state, const Syntax* s)
{
    const std::string path = FileFor(*s);
    if (path.empty())
    {
        state.SkipWithError("could not make the file");
        return;
    }
    for (auto _ : state)
    {
        CDicomFile file;
        if (!file.ReadFile(CStringA(path.c_str()), true) || !file.GetImage(kFrames - 1))
            state.SkipWithError("decoding failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void Dcmtk(benchmark::State& state, const Syntax* s)
{
    const std::string path = FileFor(*s);
    const std::string out = Folder() + "/" + s->name + "-dcmtk.dcm";
    for (auto _ : state)
        if (!RunTool(s->dcmtk, path, out)) state.SkipWithError("DCMTK decoder failed or is missing");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

int Register()
{
    for (const Syntax& s : kSyntaxes)
    {
        benchmark::RegisterBenchmark((std::string("FileDecode/ours/") + s.name).c_str(), Ours, &s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("FileDecode/ours_all_cores/") + s.name).c_str(), OursAllCores,
                                     &s)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (s.dcmtk)
            benchmark::RegisterBenchmark((std::string("FileDecode/dcmtk/") + s.name).c_str(), Dcmtk, &s)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    return 0;
}
const int kRegistered = Register();
} // namespace

BENCHMARK_MAIN();
