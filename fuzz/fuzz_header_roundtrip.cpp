// What the reader accepts, the writer must write so that the reader accepts it again: read,
// serialise (the size known in advance must hold), read the serialised bytes back.
#include "CDicomHeader.h"
#include "CDicomTag7FE0.h"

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
    // Writing drops group lengths that describe nothing; a data set left with fewer elements
    // than the reader asks of any data set is not expected back.
    // Pixel data read before any pixel description (elements out of order in the file) is kept
    // as plain bytes; written in order, the reader then cuts it into frames, which it may not fit.
    auto* pixels = dynamic_cast<CDicomTag7FE0*>(header.GetTag(0x7FE0, 0x0010));
    const bool plainPixels = header.GetTag(0x7FE0, 0x0010) &&
                             !header.GetTag(0x7FE0, 0x0010)->GetSQTagCount() &&
                             (!pixels || pixels->GetFrameCount() == 0);
    // Without a preamble the reader guesses VR mode and byte order from the first element, and
    // sorting may have put another element first: only Part 10 data sets must come back.
    const bool dataSet = header.GetTagCount() && header.GetTag(header.GetTagCount() - 1)->GetGroup() > 0x0002;
    if (header.GetTagCount() < 6 || plainPixels || !header.GetHasPreable() || !dataSet)
    {
        std::free(buffer);
        return 0;
    }
    CDicomHeader again;
    if (!again.ReadFile(buffer, expected)) __builtin_trap();
    std::free(buffer);
    return 0;
}
