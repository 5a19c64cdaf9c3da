// Feeds arbitrary bytes to the DICOMDIR tree builder: the records are read, walked into a tree and
// the tree is written again; file IDs never reach outside the fuzzer's own folder.
#include "CDicomDir.h"
#include "CDicomHeader.h"
#include "FuzzFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = FuzzFolder("fuzz_dicomdir_tree").string();
    if (folder.empty()) return 0;
    const std::string path = folder + "/DICOMDIR";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CDicomDir dir;
    if (!dir.CreateFromDICOMDIR(CStringA(folder.c_str()), CStringA("DICOMDIR"))) return 0;
    CDicomDir copy(dir);
    for (unsigned long k = 0; CDicomDirSeries* series = copy.GetSeries(k); ++k)
        series->CalcMemRequired();
    CDicomDirWriteReport report;
    CDicomDir::CreateDICOMDIRFile(copy, (size & 1) != 0, &report);
    return 0;
}
