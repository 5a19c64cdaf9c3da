// A 16-bit grey frame written as a minimal uncompressed TIFF file: one directory, one strip, the samples
// as they lie in memory.
#pragma once

#include <string>

class MCImage;

class Tiff16File
{
  public:
    static constexpr unsigned kHeaderSize = 150;

    // Writes the image's samples (signed images are shifted to unsigned by the caller). False, and no
    // file made or changed, for a missing image, one of another depth, one without pixel data, or a
    // write that fails; a file that existed is replaced only by a complete one.
    static bool Write(const std::string& path, const MCImage* image);
};
