// The one TIFF layout the viewers read themselves, the one their 16-bit export writes: little-endian,
// uncompressed, 16-bit grey with one sample a pixel, made an image windowed over its whole value range.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

class MCImage;

// The four private entries the export stores beside the samples (65000 to 65003).
struct Tiff16Entries
{
    std::optional<int32_t> slope, intercept, centre, width;
};

// A new image owned by the caller, or null for bytes of another layout, or whose directory, strip or
// samples lie (wholly or partly) beyond the end. The entries found are stored as the directory is read,
// so they are known also when the reading fails later.
MCImage* DecodeTiff16Picture(std::span<const uint8_t> file, Tiff16Entries* entries = nullptr);
