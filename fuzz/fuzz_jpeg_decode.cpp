// Fuzzes the JPEG decoders: one byte picks the precision (8, 12 or 16), the rest
// is the stream; the output holds at most 256 x 256 samples of 4 components.
#include "JpegCodec.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const int kPrecisions[3] = {8, 12, 16};
    const int precision = kPrecisions[data[0] % 3];
    std::vector<unsigned char> out(256 * 256 * 4 * 2);
    FrameLayout decoded;
    JPEG_Decompress(data + 1, size - 1, precision, out.data(), out.size(), &decoded);
    return 0;
}
