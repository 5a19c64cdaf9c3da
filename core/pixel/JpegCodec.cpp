// Chooses the libjpeg build by sample precision.
#include "JpegCodec.h"

namespace
{
enum class Build
{
    None,
    Bits8,
    Bits12,
    Bits16
};

Build BuildFor(int bits)
{
    switch (bits)
    {
    case 8:
    case 24:
    case 32:
        return Build::Bits8;
    case 12:
        return Build::Bits12;
    case 14:
    case 16:
        return Build::Bits16;
    default:
        return Build::None;
    }
}
} // namespace

bool JPEG_Decompress(const unsigned char* data, size_t length, int precision, unsigned char* output,
                     size_t outputSize, FrameLayout* decoded, bool rgbUnlessMarked)
{
    switch (BuildFor(precision))
    {
    case Build::Bits8:
        return JPEG8_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked);
    case Build::Bits12:
        return JPEG12_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked);
    case Build::Bits16:
        return JPEG16_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked);
    default:
        return false;
    }
}

bool JPEG_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                   int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize)
{
    if (output) *output = nullptr;
    if (outputSize) *outputSize = 0;
    switch (BuildFor(bitsPerPixel))
    {
    case Build::Bits8:
        return JPEG8_Compress(pixels, pixelsSize, width, height, bitsPerPixel, quality, output, outputSize);
    case Build::Bits12:
        return JPEG12_Compress(pixels, pixelsSize, width, height, bitsPerPixel, quality, output, outputSize);
    case Build::Bits16:
        return JPEG16_Compress(pixels, pixelsSize, width, height, bitsPerPixel, quality, output, outputSize);
    default:
        return false;
    }
}
