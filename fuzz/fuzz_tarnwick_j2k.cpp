// Fuzzes the viewer's JPEG 2000 file loader (code streams and JP2 files, every form it tries).
#include "LoadJpeg2000File.h"
#include "MCImage.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Headers may declare any size: the decoder's buffers are kept well inside the fuzzer's memory limit.
    std::unique_ptr<MCImage> image(LoadJpeg2000Memory({data, size}, uint64_t(64) << 20));
    if (image) image->GetWidth();
    return 0;
}
