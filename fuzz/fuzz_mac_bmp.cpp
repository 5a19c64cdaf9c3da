// Reading a bitmap file from any bytes: an image comes back only when the bytes hold all of its rows, and
// it is 24-bit with the size the header gives.
#include "BitmapFile.h"
#include "MCImage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A private copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<MCImage> image(BitmapFile::ReadImage(bytes));
    if (!image) return 0;
    if (image->GetImageBitCount() != 24) abort();
    const uint64_t pixels = uint64_t(image->GetWidth()) * image->GetHeight();
    // Even 8-bit rows need a byte per pixel beyond the 54 header bytes.
    if (pixels == 0 || pixels > size) abort();
    volatile uint8_t sink = 0;
    const uint8_t* p = image->GetImageBits();
    for (uint64_t k = 0; k < pixels * 3; ++k)
        sink = sink ^ p[k];
    return 0;
}
