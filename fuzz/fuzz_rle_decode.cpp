// Fuzzes the RLE frame decoder: layout prefix, then one RLE frame.
#include "FuzzFrameLayout.h"
#include "RleCodec.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameLayout frame;
    if (!TakeFuzzLayout(data, size, frame)) return 0;
    std::vector<unsigned char> out(frame.FrameBytes());
    if (RleDecodeFrame(data, size, frame, out.data(), out.size()))
    {
        // What decodes must code again and decode to the same pixels.
        std::vector<unsigned char> coded, again(out.size());
        if (!RleEncodeFrame(out.data(), out.size(), frame, coded)) __builtin_trap();
        if (!RleDecodeFrame(coded.data(), coded.size(), frame, again.data(), again.size()) || again != out)
            __builtin_trap();
    }
    return 0;
}
