// A 16-bit grey frame written as a minimal uncompressed TIFF file: one directory, one strip, the samples
// as they lie in memory, and optionally the frame's rescale and window in four private entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class MCImage;

class Tiff16File
{
  public:
    // Header size without private entries; each pair of them adds 24 bytes.
    static constexpr unsigned kHeaderSize = 150;

    // A pair of signed values kept whole in the 32-bit value field of two SHORT entries, so that a
    // negative intercept or centre survives: (65000, 65001) rescale slope and intercept, (65002, 65003)
    // window centre and width.
    struct Values
    {
        std::optional<std::pair<int32_t, int32_t>> rescale;
        std::optional<std::pair<int32_t, int32_t>> window;
    };

    // Writes the image's samples (signed images are shifted to unsigned by the caller). False, and no
    // file made or changed, for a missing image, one of another depth, one without pixel data, or a
    // write that fails; a file that existed is replaced only by a complete one.
    static bool Write(const std::string& path, const MCImage* image, const Values& values = {});

    // Where the samples start for a directory with that many private pairs.
    static constexpr unsigned HeaderSize(unsigned pairs) { return kHeaderSize + 24 * pairs; }
};
