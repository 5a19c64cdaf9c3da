// The number list panel on a US element of 32,767 values (the most a 16-bit length holds): the list's
// texts and their bytes again without a window, the panel opened with its table filled and accepted
// with the values parsed back to bytes, and beside them the core reading the file that holds the
// element and writing it out again, the bound of this work, in the same run.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "NSTagNumber.h"
#include "TagNumberList.h"
#include "OffscreenBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Each benchmark checks its outcome, so a wrong result is reported as an error and not as a time.
// Folder() makes the input file once and hands its directory to the rest. Loaded reads the file
// outside the timed loops, and Check() stops a benchmark whose element is missing or of the wrong
// size. The core's row reads the file inside its loop instead, because that reading is part of
// what it measures.
constexpr int kValues = 32767;

// The static runs the lambda on the first call only. A failed script is reported on stderr and the
// path still comes back; the benchmarks then skip with an error.
const std::string& Folder()
{
    static const std::string dir = []
    {
        const std::string d = (std::filesystem::temp_directory_path() / "qm-bench-number-list").string();
        std::filesystem::create_directories(d);
        // The shell gets this text between double quotes, so its Python strings keep to single
        // quotes. The factor 7919 is odd and shares no divisor with 65536, so no value comes
        // twice: 0, 7919, 15838 and so on, wrapping first at i = 9, where 71271 becomes 5735.
        const std::string script =
            "import sys\n"
            "from pydicom.dataset import Dataset, FileMetaDataset\n"
            "from pydicom.uid import ExplicitVRLittleEndian\n"
            "ds = Dataset(); ds.file_meta = FileMetaDataset()\n"
            "ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
            "ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
            "ds.file_meta.MediaStorageSOPInstanceUID = '1.2.3'\n"
            "ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'; ds.SOPInstanceUID = '1.2.3'\n"
            "ds.add_new(0x00090010, 'LO', 'BENCH')\n"
            "ds.add_new(0x00091010, 'US', [(i * 7919) % 65536 for i in range(32767)])\n"
            "ds.is_little_endian = True; ds.is_implicit_VR = False\n"
            "ds.save_as(sys.argv[1] + '/US', write_like_original=False)\n";
        const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + d;
        // A file left by an earlier run is used again, so a changed script takes effect only once
        // that file is deleted.
        if (!std::filesystem::exists(d + "/US") && std::system(command.c_str()) != 0)
            std::fprintf(stderr, "the benchmark's input could not be made in %s\n", d.c_str());
        return d;
    }();
    return dir;
}

struct Loaded
{
    CDicomHeader header;
    // Stays null when the file cannot be read, which Check() tests before the pointer is used.
    const CDicomTag* tag = nullptr;
    Loaded()
    {
        if (header.ReadFile(CStringA((Folder() + "/US").c_str()), false)) tag = header.GetTag(0x0009, 0x1010);
    }
};

bool Check(benchmark::State& state, const Loaded& file)
{
    // Two bytes a value make 65,534; one value more would need 65,536, past the 65,535 of a 16-bit
    // length.
    if (file.tag && file.tag->GetDataSize() == 2u * kValues) return true;
    state.SkipWithError("the US element was not read");
    return false;
}

void ListWithoutWindow(benchmark::State& state)
{
    const Loaded file;
    if (!Check(state, file)) return;
    for (auto _ : state)
    {
        TagNumberList list(file.tag);
        const auto bytes = TagNumbers::ListBytes(list.vr, list.values);
        if (!bytes || bytes->size() != 2u * kValues) state.SkipWithError("bytes differ");
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void OpenAndAcceptPanel(benchmark::State& state)
{
    const Loaded file;
    if (!Check(state, file)) return;
    for (auto _ : state)
    {
        NSTagNumber panel;
        panel.setDICOMTag(file.tag);
        if (!panel.window() || panel.outlet<NSTableView>("tableView")->numberOfRows() != kValues)
            state.SkipWithError("table not filled");
        panel.onButtonOK();
        const QStringList values = panel.getValues();
        // The panel hands back text, so converting it to std::string and then to bytes counts in
        // the measured time.
        std::vector<std::string> texts;
        texts.reserve(std::size_t(values.size()));
        for (const auto& v : values) texts.push_back(v.toStdString());
        const auto bytes = TagNumbers::ListBytes("US", texts);
        if (!bytes || std::memcmp(bytes->data(), file.tag->GetData(), bytes->size()) != 0)
            state.SkipWithError("values changed");
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void CoreReadAndWrite(benchmark::State& state)
{
    // A name of its own, so that writing leaves the input file as it was.
    const std::string out = Folder() + "/US-out";
    for (auto _ : state)
    {
        CDicomHeader header;
        if (!header.ReadFile(CStringA((Folder() + "/US").c_str()), false) || !header.GetTag(0x0009, 0x1010) ||
            !header.WriteFile(CStringA(out.c_str())))
            state.SkipWithError("read or write failed");
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
} // namespace

BENCHMARK(ListWithoutWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndAcceptPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(CoreReadAndWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The file is made before any timing starts.
    return RunOffscreenBenchmarks<QApplication>(argc, argv, [] { Folder(); });
}
