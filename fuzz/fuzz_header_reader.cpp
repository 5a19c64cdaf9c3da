// Feeds arbitrary bytes to every read form of the header reader: full,
// tolerant, and (through a temporary file) header-only, preview and probe.
#include "CDicomHeader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The bytes are read once from memory, then written to a temporary file for the read forms that
// take a path. Return values are ignored, since rejecting the input is a valid outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    {
        CDicomHeader header;
        header.ReadFile(bytes.data(), (unsigned long)bytes.size());
    }
    static std::string path;
    // mkstemp creates the file on the first input; later ones reuse the name, and "wb" truncates
    // what the previous input left.
    if (path.empty())
    {
        char name[] = "/tmp/fuzz_header_reader_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return 0;
        close(fd);
        path = name;
        std::atexit([] { unlink(path.c_str()); });
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // One object serves all six calls, so each starts from the state the previous one left.
    CDicomHeader header;
    header.ReadFileChecker(CStringA(path.c_str()));
    header.ReadHeader(CStringA(path.c_str()), true);
    header.ReadHeader(CStringA(path.c_str()), true, CDicomHeader::HeaderFrames::Declared);
    header.PreviewFile(CStringA(path.c_str()), true);
    header.IsDicomImage(CStringA(path.c_str()));
    header.ReadDICOMDIR(CStringA(path.c_str()), CStringA());
    return 0;
}
