/*
 * Builds the whole TIFF header in memory and then hands header and pixel bytes to one replacing
 * write. All checks come before the first byte, so a refused image does not touch the file. The
 * directory count, the entries written and HeaderSize must agree, or the strip offset misses the
 * samples.
 */
#include "Tiff16File.h"

#include "ByteWriter.h"
#include "MCImage.h"
#include "Utility.h"

#include <cstdio>

namespace
{
// Writes one 12-byte directory entry with a count of 1.
void Entry(ByteWriter& w, uint16_t tag, uint16_t type, uint32_t value)
{
    w.WriteU16(tag);
    w.WriteU16(type);
    w.WriteU32(1);
    w.WriteU32(value);
}
} // namespace

bool Tiff16File::Write(const std::string& path, const MCImage* image, const Values& values)
{
    if (!image || !image->GetImage() || image->GetImageBitCount() != 16 || !image->GetImageBits())
        return false;
    const uint32_t width = image->GetWidth(), height = image->GetHeight();
    // A count of bytes, two per pixel. Widening first keeps the product from wrapping: 65535 ×
    // 65535 × 2 exceeds 32 bits.
    const uint64_t samples = uint64_t(width) * height * 2;
    // The size entries are SHORT and the strip count a 32-bit field.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || samples > UINT32_MAX) return false;

    constexpr uint16_t SHORT = 3, LONG = 4;
    const unsigned pairs = unsigned(values.rescale.has_value()) + unsigned(values.window.has_value());
    ByteWriter w;
    w.WriteBytes("II", 2);
    w.WriteU16(42);
    w.WriteU32(8);
    // Must equal the number of Entry calls below, which follow in ascending tag order as TIFF
    // requires. With both pairs it is 15, and the samples start at 150 + 48 = 198.
    w.WriteU16(uint16_t(11 + 2 * pairs));
    Entry(w, 254, LONG, 0);
    Entry(w, 256, SHORT, width);
    Entry(w, 257, SHORT, height);
    Entry(w, 258, SHORT, 16);
    Entry(w, 259, SHORT, 1);
    Entry(w, 262, SHORT, 1);
    Entry(w, 273, SHORT, HeaderSize(pairs));
    Entry(w, 277, SHORT, 1);
    Entry(w, 278, SHORT, height);
    Entry(w, 279, LONG, uint32_t(samples));
    Entry(w, 284, SHORT, 1);
    if (values.rescale)
    {
        // The cast keeps the bit pattern: -1024 is stored as FFFFFC00.
        Entry(w, 65000, SHORT, uint32_t(values.rescale->first));
        Entry(w, 65001, SHORT, uint32_t(values.rescale->second));
    }
    if (values.window)
    {
        Entry(w, 65002, SHORT, uint32_t(values.window->first));
        Entry(w, 65003, SHORT, uint32_t(values.window->second));
    }
    // No further directory, then four bytes of padding up to the samples.
    w.WriteU32(0);
    w.WriteU32(0);
    const std::vector<uint8_t>& header = w.Bytes();
    const unsigned char* bits = image->GetImageBits();
    return WriteFileReplacing(CStringA(path.c_str()),
                              [&](FILE* file)
                              {
                                  return std::fwrite(header.data(), 1, header.size(), file) ==
                                             header.size() &&
                                         std::fwrite(bits, 1, size_t(samples), file) == size_t(samples);
                              });
}
