/*
 * Loads a picture file into memory when given a path and passes its bytes to the TIFF or JPEG 2000
 * decoder. The path versions hold the bytes only while decoding runs and answer null for an
 * unreadable or empty file.
 */
#include "PictureReaders.h"

#include "Jpeg2000Picture.h"
#include "Tiff16Picture.h"
#include "Utility.h"

#include <cstdlib>
#include <memory>

namespace
{
// The whole file, freed with the owner; empty for a file that cannot be read or is empty.
struct FileBytes
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    explicit FileBytes(const char* path)
    {
        // Both fields are reset after a failed read, so span() is empty and the destructor frees
        // null, which does nothing.
        if (!path || !ReadBinaryFile(path, data, size)) data = nullptr, size = 0;
    }
    ~FileBytes() { std::free(data); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    // The view points into data and must not be used after this object is gone.
    std::span<const uint8_t> span() const { return {data, data ? size_t(size) : 0}; }
};

void Store(const std::optional<int32_t>& value, int32_t* target)
{
    if (value && target) *target = *value;
}
} // namespace

MCImage* ReadTiff16Image(std::span<const uint8_t> file, int32_t* centre, int32_t* width, int32_t* slope,
                         int32_t* intercept)
{
    Tiff16Entries entries;
    MCImage* image = DecodeTiff16Picture(file, &entries);
    // The entries are passed on before the image is looked at, so a null result can still come
    // with updated values.
    Store(entries.centre, centre);
    Store(entries.width, width);
    Store(entries.slope, slope);
    Store(entries.intercept, intercept);
    return image;
}

MCImage* ReadTiff16Image(const char* path, int32_t* centre, int32_t* width, int32_t* slope,
                         int32_t* intercept)
{
    const FileBytes bytes(path);
    if (bytes.span().empty()) return nullptr;
    return ReadTiff16Image(bytes.span(), centre, width, slope, intercept);
}

MCImage* ReadJpeg2000Image(std::span<const uint8_t> file, uint64_t maxDecodedBytes)
{
    return DecodeJpeg2000Picture(file, maxDecodedBytes);
}

MCImage* ReadJpeg2000Image(const char* path)
{
    // The extension is tested first, so a file with another ending is not read at all.
    if (!path || !HasJpeg2000Extension(path)) return nullptr;
    const FileBytes bytes(path);
    // No limit is passed here, so the decoder's default applies.
    return bytes.span().empty() ? nullptr : DecodeJpeg2000Picture(bytes.span());
}
