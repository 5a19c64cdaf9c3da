// Fuzzes the macOS viewer's JPEG 2000 reader (code streams and JP2 files, every form it tries).
#include "MCImage.h"
#include "PictureReaders.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Headers may declare any size: the decoder's buffers are kept well inside the fuzzer's memory limit.
    std::unique_ptr<MCImage> image(ReadJpeg2000Image({data, size}, uint64_t(64) << 20));
    if (image) image->GetWidth();
    return 0;
}
