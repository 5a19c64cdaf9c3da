// Fuzzes the JPEG-LS decoder: layout prefix, then one JPEG-LS stream.
#include "FuzzFrameLayout.h"
#include "JpegLsCodec.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameLayout frame;
    if (!TakeFuzzLayout(data, size, frame)) return 0;
    std::vector<unsigned char> out(frame.FrameBytes());
    JpegLsDecode(data, size, frame, out.data(), out.size());
    return 0;
}
