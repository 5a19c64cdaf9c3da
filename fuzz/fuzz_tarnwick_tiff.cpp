// Fuzzes the viewer's own 16-bit TIFF loader over a whole file's bytes.
#include "LoadTiffFile.h"
#include "MCImage.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<MCImage> image(LoadTiffMemory({data, size}));
    if (image) image->GetWindowCenter();
    return 0;
}
