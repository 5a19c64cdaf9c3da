// The frame layout a codec fuzz input asks for: its first six bytes, so the
// fuzzer explores streams that do and do not match the frame.
#pragma once

#include "FrameLayout.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kFuzzLayoutBytes = 6;

// rows = 1 + b0, columns = 1 + b1, samples = 1 + b2 % 4, 16 bits when b3 is odd,
// planar when b4 is odd, signed when b5 is odd.
inline bool TakeFuzzLayout(const uint8_t*& data, size_t& size, FrameLayout& frame)
{
    if (size < kFuzzLayoutBytes) return false;
    frame.rows = 1u + data[0];
    frame.columns = 1u + data[1];
    frame.samplesPerPixel = 1u + data[2] % 4;
    frame.bitsAllocated = data[3] & 1 ? 16 : 8;
    frame.bitsStored = 0;
    frame.planarConfiguration = data[4] & 1;
    frame.isSigned = data[5] & 1;
    data += kFuzzLayoutBytes;
    size -= kFuzzLayoutBytes;
    return true;
}
