// What the reader accepts, the writer must write so that the reader accepts it again: read,
// serialise (the size known in advance must hold), read the serialised bytes back.
#include "CDicomHeader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    CDicomHeader header;
    if (!header.ReadFile(bytes.data(), (unsigned long)bytes.size())) return 0;
    const unsigned long expected = header.CalculateFileSize();
    unsigned long capacity = expected;
    auto* buffer = static_cast<unsigned char*>(std::malloc(expected ? expected : 1));
    if (!buffer) return 0;
    if (!header.SerializeFile(buffer, capacity)) __builtin_trap();
    // A second count must agree with the first: serialising settles nothing further.
    if (header.CalculateFileSize() != expected) __builtin_trap();
    CDicomHeader again;
    if (!again.ReadFile(buffer, expected)) __builtin_trap();
    if (again.GetTagCount() != header.GetTagCount()) __builtin_trap();
    std::free(buffer);
    return 0;
}
