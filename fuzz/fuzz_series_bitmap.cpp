// A bitmap file held in memory becomes a one-frame series; the buffer's length bounds every read.
#include "CDicomSeries.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> buffer(data, data + size);
    CStringA path("/tmp/fuzz_series_bitmap.dcm");
    CDicomSeries series;
    series.CreateFromBitmap(buffer.data(), buffer.size(), path);
    return 0;
}
