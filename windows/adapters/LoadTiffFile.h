// Opens the one TIFF layout the viewer reads itself: little-endian, uncompressed, 16-bit greyscale with
// one sample a pixel, as an image windowed over its whole value range.
#pragma once

#include "CString.h"

#include <cstdint>
#include <span>

class MCImage;

// A new image owned by the caller, or null for a file that cannot be read or has another layout.
MCImage* LoadTiffFile(const CString& strPath);

// The same over the file's bytes.
MCImage* LoadTiffMemory(std::span<const uint8_t> file);
