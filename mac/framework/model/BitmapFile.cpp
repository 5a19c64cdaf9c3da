/*
 * Turns bitmap bytes into a top-down RGB image in one pass: headers are read through a
 * bounds-checked reader, size and pixel layout are validated, an 8-bit file's colour table is
 * loaded, then rows are copied. The input checks come before the pixel buffer is allocated, which
 * lets the copy loop use raw pointers without checks of its own.
 */
#include "BitmapFile.h"

#include "ByteReader.h"
#include "MCImage.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace
{
constexpr size_t kFileHeader = 14;
constexpr uint32_t kMinInfoHeader = 40;
// Large enough for any picture a program hands over; it keeps a forged size from asking for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
constexpr uint32_t kRgb = 0, kBitFields = 3;
} // namespace

MCImage* BitmapFile::ReadImage(std::span<const uint8_t> bytes)
{
    ByteReader r(bytes);
    uint16_t magic = 0, bitCount = 0;
    uint32_t dataOffset = 0, infoSize = 0, width = 0, rawHeight = 0, compression = 0, coloursUsed = 0;
    if (!r.ReadU16(magic) || magic != 0x4D42) return nullptr; // "BM"
    // Offset 10 holds where the pixels start. The header size after it must be at least 40,
    // because the fields below are read at fixed places within those 40 bytes.
    if (!r.Seek(10) || !r.ReadU32(dataOffset) || !r.ReadU32(infoSize) || infoSize < kMinInfoHeader)
        return nullptr;
    if (!r.ReadU32(width) || !r.ReadU32(rawHeight) || !r.Skip(2) || !r.ReadU16(bitCount) ||
        !r.ReadU32(compression) || !r.Seek(46) || !r.ReadU32(coloursUsed))
        return nullptr;

    const int32_t signedWidth = int32_t(width), signedHeight = int32_t(rawHeight);
    // INT32_MIN has no positive counterpart, so the negation below would overflow. A width above
    // INT32_MAX turns negative here and is refused too.
    if (signedWidth <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) return nullptr;
    // A positive height stores the bottom row first.
    const bool bottomUp = signedHeight > 0;
    const uint32_t height = uint32_t(bottomUp ? signedHeight : -signedHeight);
    if (uint64_t(width) * height > kMaxPixels) return nullptr;
    if (bitCount != 8 && bitCount != 24 && bitCount != 32) return nullptr;

    if (compression == kBitFields && bitCount == 32)
    {
        // Only the usual byte order of a 32-bit file: blue, green, red, then alpha or nothing.
        uint32_t red = 0, green = 0, blue = 0;
        if (!r.Seek(kFileHeader + 40) || !r.ReadU32(red) || !r.ReadU32(green) || !r.ReadU32(blue) ||
            red != 0x00FF0000 || green != 0x0000FF00 || blue != 0x000000FF)
            return nullptr;
    }
    else if (compression != kRgb)
        return nullptr;

    // Colour table of an 8-bit file: blue, green, red, reserved; entries past it show black.
    std::array<std::array<uint8_t, 3>, 256> table{};
    if (bitCount == 8)
    {
        // A count of 0 means the full table of 256; larger counts are cut to 256, the size of the
        // array.
        const uint32_t entries = coloursUsed == 0 || coloursUsed > 256 ? 256 : coloursUsed;
        if (!r.Seek(kFileHeader + size_t(infoSize))) return nullptr;
        for (uint32_t k = 0; k < entries; ++k)
        {
            std::span<const uint8_t> e;
            if (!r.ReadSpan(4, e)) return nullptr;
            table[k] = {e[2], e[1], e[0]};
        }
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // * 4 = 16 bytes, of which 15 hold pixels.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    // Pixels may not overlap the headers, and all rows must lie inside the buffer. The unchecked
    // reads in the loop below depend on this test.
    if (dataOffset < kFileHeader + infoSize || !r.HasAt(dataOffset, size_t(stride * height))) return nullptr;

    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    const uint8_t* base = bytes.data() + dataOffset;
    for (uint32_t y = 0; y < height; ++y)
    {
        // With 3 bottom-up rows, output row 0 comes from stored row 2.
        const uint8_t* s = base + size_t(bottomUp ? height - 1 - y : y) * stride;
        uint8_t* d = rgb.data() + size_t(y) * width * 3;
        for (uint32_t x = 0; x < width; ++x, d += 3)
        {
            if (bitCount == 8)
            {
                const auto& e = table[s[x]];
                d[0] = e[0], d[1] = e[1], d[2] = e[2];
            }
            else
            {
                const uint8_t* p = s + size_t(x) * (bitCount / 8);
                d[0] = p[2], d[1] = p[1], d[2] = p[0];
            }
        }
    }
    auto* image = new MCImage(rgb.data(), width, height, 24, false, 0, 255, 0, 0);
    if (!image->GetImage())
    {
        delete image;
        return nullptr;
    }
    return image;
}
