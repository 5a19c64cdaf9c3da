// Chooses the libjpeg build by sample precision.
#include "JpegCodec.h"

namespace
{
// Routes each JPEG call to one of four codec builds and does no coding itself. The general entry
// points pick a sample-width family from the precision or the bits per pixel. Within the 8-bit
// family, decoding looks at the stream's frame marker and compression at the quality to choose
// between libjpeg-turbo and the IJG build. The chosen build's result is returned as it is, and no
// state is kept between calls.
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

// The first frame header's marker (0xC0 to 0xCF but the table markers), or 0 when the stream has
// none before its first scan or ends first.
int FrameMarker(const unsigned char* data, size_t length)
{
    size_t at = 2; // past the start-of-image marker
    if (length < 2 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    while (at + 1 < length)
    {
        if (data[at] != 0xFF) return 0;
        const int marker = data[at + 1];
        if (marker == 0xFF)
        {
            // Steps one byte only, so the second FF is tested again as a possible marker start: FF
            // FF C0 is read as C0.
            ++at; // fill byte
            continue;
        }
        // C4, C8 and CC lie inside the range but do not start a frame.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        if (marker == 0xDA || marker == 0xD9) return 0;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            at += 2; // markers without a length
            continue;
        }
        if (at + 3 >= length) return 0;
        // The big-endian length counts its own two bytes but not the marker: FF E0 00 10 moves on
        // by 18. A jump past the end stops the loop.
        at += 2 + ((size_t(data[at + 2]) << 8) | data[at + 3]);
    }
    return 0;
}

// Baseline, extended and progressive Huffman coding: what libjpeg-turbo decodes as the IJG build does.
bool TurboDecodes(const unsigned char* data, size_t length)
{
    const int marker = FrameMarker(data, length);
    // Lossless (C3) and arithmetic-coded frames fail this test, as does the 0 for no frame header,
    // so they go to the IJG build.
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
}
} // namespace

bool JPEG8_Decompress(const unsigned char* data, size_t length, unsigned char* output, size_t outputSize,
                      FrameLayout* decoded, bool rgbUnlessMarked, const JpegRowsDone* rowsDone)
{
    if (data && TurboDecodes(data, length))
        return JPEG8Turbo_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked, rowsDone);
    return JPEG8Ijg_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked, rowsDone);
}

bool JPEG8_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                    int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize)
{
    // Quality 0 asks for lossless coding, which only the IJG glue is compiled for.
    if (quality == 0)
        return JPEG8Ijg_Compress(pixels, pixelsSize, width, height, bitsPerPixel, quality, output,
                                 outputSize);
    return JPEG8Turbo_Compress(pixels, pixelsSize, width, height, bitsPerPixel, quality, output, outputSize);
}

bool JPEG_Decompress(const unsigned char* data, size_t length, int precision, unsigned char* output,
                     size_t outputSize, FrameLayout* decoded, bool rgbUnlessMarked,
                     const JpegRowsDone* rowsDone)
{
    switch (BuildFor(precision))
    {
    case Build::Bits8:
        return JPEG8_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked, rowsDone);
    case Build::Bits12:
        return JPEG12_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked, rowsDone);
    case Build::Bits16:
        return JPEG16_Decompress(data, length, output, outputSize, decoded, rgbUnlessMarked, rowsDone);
    default:
        return false;
    }
}

bool JPEG_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                   int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize)
{
    // Cleared before the dispatch, so a depth that reaches no build still leaves null and 0.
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
