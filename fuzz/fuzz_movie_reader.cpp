// Feeds arbitrary bytes to the movie reader as a movie and decodes every frame it gives; the frame
// count is bounded so that a stream of tiny frames cannot run past the time limit.
#include "MCVideoReader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MCVideoReader reader;
    if (reader.OpenBytes(data, size) != 0) return 0;
    std::vector<uint8_t> rgb;
    for (int n = 0; n < 64 && reader.ReadFrame(rgb); ++n)
        if (rgb.size() != size_t(reader.GetOutputWidth()) * size_t(reader.GetOutputHeight()) * 3) std::abort();
    return 0;
}
