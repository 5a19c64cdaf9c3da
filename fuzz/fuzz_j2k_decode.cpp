// Fuzzes the JPEG 2000 decoder: layout prefix, then a codestream or JP2 file.
#include "FuzzFrameLayout.h"
#include "Jpeg2000Codec.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameLayout frame;
    if (!TakeFuzzLayout(data, size, frame)) return 0;
    std::vector<unsigned char> out(frame.FrameBytes());
    Jpeg2000Details details;
    Jpeg2000Decode(data, size, frame, out.data(), out.size(), &details);
    return 0;
}
