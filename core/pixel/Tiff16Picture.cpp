#include "Tiff16Picture.h"

#include "ByteReader.h"
#include "MCImage.h"

#include <limits>
#include <memory>
#include <vector>

namespace
{
enum : uint16_t
{
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    // The program's own entries: the frame's rescale and window, each a signed 32-bit value field.
    kRescaleSlope = 65000,
    kRescaleIntercept = 65001,
    kWindowCentre = 65002,
    kWindowWidth = 65003,
};

enum : uint16_t
{
    kTypeShort = 3,
    kTypeLong = 4,
};

// The header bytes an image buffer carries before its pixels; the whole buffer is sized in 32 bits.
constexpr uint64_t kImageHeaderBytes = sizeof(_MIMAGEHEADER);

struct Directory
{
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bits = 16;
    uint32_t compression = 1;
    uint32_t samples = 1;
    uint32_t photometric = 0;
    uint32_t stripOffset = 0; // the value field of StripOffsets
    uint32_t stripCount = 1;
    uint16_t stripType = kTypeLong;
};

// A SHORT value sits in the first two bytes of the field; the two after it are padding.
uint32_t FieldValue(uint16_t type, uint32_t value)
{
    return type == kTypeShort ? (value & 0xFFFFu) : value;
}

bool ReadDirectory(ByteReader& r, Directory& d, Tiff16Entries* found)
{
    uint16_t entries = 0;
    if (!r.ReadU16(entries, "entry count") || entries == 0) return false;
    for (uint16_t i = 0; i < entries; ++i)
    {
        uint16_t tag = 0, type = 0;
        uint32_t count = 0, value = 0;
        if (!r.ReadU16(tag, "tag") || !r.ReadU16(type, "type") || !r.ReadU32(count, "count") ||
            !r.ReadU32(value, "value"))
            return false;
        switch (tag)
        {
        case kImageWidth:
            d.width = FieldValue(type, value);
            break;
        case kImageLength:
            d.height = FieldValue(type, value);
            break;
        case kBitsPerSample:
            d.bits = type == kTypeShort ? int16_t(value & 0xFFFFu) : int32_t(value);
            break;
        case kCompression:
            d.compression = FieldValue(type, value);
            break;
        case kPhotometric:
            d.photometric = FieldValue(type, value);
            break;
        case kStripOffsets:
            d.stripOffset = value;
            d.stripCount = count;
            d.stripType = type;
            break;
        case kSamplesPerPixel:
            d.samples = FieldValue(type, value);
            break;
        case kRescaleSlope:
        case kRescaleIntercept:
        case kWindowCentre:
        case kWindowWidth:
            if (found)
            {
                std::optional<int32_t>* const slots[] = {&found->slope, &found->intercept, &found->centre,
                                                         &found->width};
                *slots[tag - kRescaleSlope] = int32_t(value);
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// Where the first strip starts; false when the offset table cannot be read. Offsets that fit the
// value field (one LONG, or up to two SHORTs) are stored in it; more are in a table it points to.
bool FirstStripOffset(ByteReader& r, const Directory& d, uint32_t& offset)
{
    const bool isShort = d.stripType == kTypeShort;
    const uint64_t tableBytes = uint64_t(d.stripCount) * (isShort ? 2 : 4);
    if (tableBytes <= 4)
    {
        offset = isShort ? (d.stripOffset & 0xFFFFu) : d.stripOffset;
        return true;
    }
    if (!r.Seek(d.stripOffset, "strip offset table")) return false;
    if (isShort)
    {
        uint16_t first = 0;
        if (!r.ReadU16(first, "first strip offset")) return false;
        offset = first;
        return true;
    }
    return r.ReadU32(offset, "first strip offset");
}
} // namespace

MCImage* DecodeTiff16Picture(std::span<const uint8_t> file, Tiff16Entries* entries)
{
    ByteReader r(file, ByteOrder::Little);
    uint16_t order = 0, magic = 0;
    uint32_t first = 0;
    if (!r.ReadU16(order, "byte order") || order != 0x4949 || !r.ReadU16(magic, "magic") || magic != 42 ||
        !r.ReadU32(first, "first directory"))
        return nullptr;
    if (first != 0 && !r.Seek(first, "first directory")) return nullptr;

    Directory d;
    if (!ReadDirectory(r, d, entries)) return nullptr;
    if (d.width == 0 || d.height == 0 || d.bits != 16 || d.compression != 1 || d.samples != 1 ||
        d.photometric > 1)
        return nullptr;
    uint32_t next = 0;
    if (!r.ReadU32(next, "next directory")) return nullptr;

    // The pixels: the first strip, the strips after it taken as one block.
    if (d.stripOffset != 0)
    {
        uint32_t offset = 0;
        if (!FirstStripOffset(r, d, offset)) return nullptr;
        if (offset != 0 && !r.Seek(offset, "first strip")) return nullptr;
    }
    else if (next != 0 && !r.Skip(next, "pixels after the directory"))
        return nullptr;

    // Sizes in 64 bits, checked against the bytes left and against what an image buffer can hold.
    const uint64_t bytes = uint64_t(d.width) * d.height * 2;
    if (bytes > std::numeric_limits<uint32_t>::max() - kImageHeaderBytes) return nullptr;
    std::span<const uint8_t> pixels;
    if (!r.ReadSpan(size_t(bytes), pixels, "pixels")) return nullptr;

    auto image = std::make_unique<MCImage>(const_cast<uint8_t*>(pixels.data()), d.width, d.height, 16, false,
                                           0, 0, 0, 0u);
    // The buffer computed its value range when it was made (no range was given).
    if (!image->GetImage()) return nullptr;
    const int low = image->GetMinValue(), high = image->GetMaxValue();
    image->SetWindow(low + (high - low) / 2 + 1, unsigned(high - low + 1));
    return image.release();
}
