// Precision choice shared by the JPEG-LS and JPEG 2000 encoders.
#include "PixelPrecision.h"

#include <cstdint>

unsigned CodingPrecision(const unsigned char* pixels, const FrameLayout& frame, bool asSigned)
{
    // Only frames of one or two bytes a sample that store fewer bits than they allocate are
    // scanned; others are declared at their bits allocated.
    const unsigned precision = frame.Precision();
    const size_t bytes = frame.BytesPerSample();
    if (precision >= frame.bitsAllocated || precision == 0 || bytes > 2) return frame.bitsAllocated;
    const size_t count = frame.FrameBytes() / bytes;
    // For 12 bits stored the range is -2048 to 2047 signed, or 0 to 4095 unsigned.
    const int64_t low = asSigned ? -(int64_t(1) << (precision - 1)) : 0;
    const int64_t high = asSigned ? (int64_t(1) << (precision - 1)) - 1 : (int64_t(1) << precision) - 1;
    for (size_t i = 0; i < count; ++i)
    {
        int64_t v;
        if (bytes == 1)
            v = asSigned ? int64_t(int8_t(pixels[i])) : int64_t(pixels[i]);
        else
        {
            const uint16_t u = uint16_t(pixels[2 * i] | (pixels[2 * i + 1] << 8));
            v = asSigned ? int64_t(int16_t(u)) : int64_t(u);
        }
        // One outlier decides: an unsigned 4096 in a 12-bit frame with 16 allocated gives 16.
        if (v < low || v > high) return frame.bitsAllocated;
    }
    return precision;
}
