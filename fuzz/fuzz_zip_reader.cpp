// Feeds arbitrary bytes to the zip reader as an archive unpacked into the fuzzer's own folder, which
// is emptied after each input; a file that appears beside that folder ends the run.
#include "ZipArchive.h"
#include "FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static const std::string parent = FuzzFolder("fuzz_zip_reader").string();
    if (parent.empty()) return 0;
    const std::string out = parent + "/out";
    fs::create_directory(out);
    ZipUnpackLimits limits;
    limits.maxTotalBytes = 8 << 20;
    limits.maxEntries = 1000;
    const ZipUnpackReport report = UnpackZipBytes(data, size, out, limits);
    if (report.bytes > limits.maxTotalBytes) std::abort();
    std::error_code ec;
    fs::remove_all(out, ec);
    // Only "out" may ever have been made in the parent folder.
    if (!fs::is_empty(parent)) std::abort();
    return 0;
}
