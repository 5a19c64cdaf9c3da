// What the elements of a read header cost in memory: a DICOMDIR of 50,000 image records read whole, and
// the headers of the pydicom corpus held at once. Each row reads, counts every element (items and
// nested ones included) and the heap bytes the header holds, and reports bytes per element and per
// record beside the size of one element object; the time is that of a read and its release.
#include "CDicomHeader.h"
#include "CDicomTag.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kRecords = 50000;

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t CountElements(const std::vector<CDicomTag*>& list)
{
    size_t n = 0;
    for (const CDicomTag* e : list)
        n += 1 + CountElements(e->GetSQSubTag());
    return n;
}

// The DICOMDIR's folder, made once and removed at exit.
struct Folder
{
    fs::path dir;
    ~Folder()
    {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

const fs::path& Dicomdir()
{
    static Folder folder;
    static const fs::path path = []
    {
        char name[] = "/tmp/qm_element_memory_XXXXXX";
        if (!mkdtemp(name)) return fs::path();
        folder.dir = name;
        if (RunQuiet({"/usr/bin/python3", QM_SOURCE_DIR "/bench/make_record_heavy_dicomdir.py",
                      folder.dir.string(), std::to_string(kRecords)}) != 0)
            return fs::path();
        return folder.dir / "DICOMDIR";
    }();
    return path;
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    const fs::path folder = "/usr/lib/python3/dist-packages/pydicom/data/test_files";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".dcm")
            files.push_back(entry.path().string());
    return files;
}

void Report(benchmark::State& state, const char* name, size_t bytes, size_t elements, size_t records)
{
    state.counters["element_object"] = double(sizeof(CDicomTag));
    state.counters["elements"] = double(elements);
    state.counters["bytes/element"] = elements ? double(bytes) / double(elements) : 0;
    if (records) state.counters["bytes/record"] = double(bytes) / double(records);
    std::fprintf(stderr, "%s: %zu elements, %zu heap bytes held, %.1f bytes an element (object %zu)\n", name,
                 elements, bytes, elements ? double(bytes) / double(elements) : 0.0, sizeof(CDicomTag));
}

void DicomdirRecords(benchmark::State& state)
{
    const fs::path& path = Dicomdir();
    if (path.empty() || !fs::exists(path))
    {
        state.SkipWithError("the DICOMDIR could not be made");
        return;
    }
    size_t bytes = 0, elements = 0, records = 0;
    for (auto _ : state)
    {
        auto header = std::make_unique<CDicomHeader>();
        const size_t before = HeapInUse();
        if (!header->ReadDICOMDIR(CStringA(path.c_str()), CStringA()))
        {
            state.SkipWithError("read failed");
            return;
        }
        bytes = HeapInUse() - before;
        elements = CountElements(*header);
        const CDicomTag* sequence = header->GetTag(0x0004, 0x1220);
        records = sequence ? sequence->GetSQTagCount() : 0;
        header.reset();
    }
    Report(state, "DICOMDIR of 50,000 records", bytes, elements, records);
}

void CorpusHeaders(benchmark::State& state)
{
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty())
    {
        state.SkipWithError("pydicom's test files are not installed");
        return;
    }
    size_t bytes = 0, elements = 0;
    for (auto _ : state)
    {
        // The headers are made first, so that what they cost empty is not counted.
        std::vector<std::unique_ptr<CDicomHeader>> headers;
        for (size_t i = 0; i < files.size(); ++i)
            headers.push_back(std::make_unique<CDicomHeader>());
        const size_t before = HeapInUse();
        elements = 0;
        for (size_t i = 0; i < files.size(); ++i)
            if (headers[i]->ReadHeader(CStringA(files[i].c_str()), true))
                elements += CountElements(*headers[i]);
        bytes = HeapInUse() - before;
    }
    Report(state, "pydicom corpus headers", bytes, elements, 0);
}
} // namespace

BENCHMARK(DicomdirRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CorpusHeaders)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
