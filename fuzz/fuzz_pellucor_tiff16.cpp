// Fuzzes the macOS viewer's 16-bit TIFF reader over a whole file's bytes, private entries included.
#include "MCImage.h"
#include "PictureReaders.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t centre = 65535, width = 65535, slope = 65535, intercept = 65535;
    std::unique_ptr<MCImage> image(ReadTiff16Image({data, size}, &centre, &width, &slope, &intercept));
    if (image) image->GetWindowCenter();
    return 0;
}
