// Bitmap (BMP) files held in memory read into 24-bit images, upright whichever way their rows are stored.
#pragma once

#include <cstdint>
#include <span>

class MCImage;

class BitmapFile
{
  public:
    // A new 24-bit image (red, green, blue; unsigned, range 0-255, no window) that the caller owns, or
    // null. Reads uncompressed 8-bit (through the colour table), 24-bit and 32-bit files; every size
    // is checked against the buffer's length.
    static MCImage* ReadImage(std::span<const uint8_t> bytes);
};
