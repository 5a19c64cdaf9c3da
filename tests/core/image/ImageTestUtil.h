// Small builders shared by the image tests.
#pragma once

#include "MCImage.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace imagetest
{
// A deterministic pseudo-random sequence of n values: the high bits of a linear congruential
// generator from the seed, as many as T holds.
template <class T> std::vector<T> Noise(size_t n, uint32_t seed)
{
    std::vector<T> v(n);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = T(seed >> (32 - 8 * sizeof(T)));
    }
    return v;
}

inline std::vector<uint8_t> Bits(const MCImage& image, size_t count)
{
    const unsigned char* p = image.GetImageBits();
    return p ? std::vector<uint8_t>(p, p + count) : std::vector<uint8_t>{};
}

inline std::vector<uint8_t> Bits(unsigned char* buffer, size_t count)
{
    const unsigned char* p = MCImage::GetImageBits(buffer);
    return std::vector<uint8_t>(p, p + count);
}

// Little-endian bytes of 16-bit values.
inline std::vector<uint8_t> Words(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(unsigned(v) >> 8));
    }
    return out;
}

inline MCImage* Make24(std::initializer_list<uint8_t> rgb, unsigned width, unsigned height)
{
    std::vector<uint8_t> bytes(rgb);
    return new MCImage(bytes.data(), width, height, 24, false, 0, 255, 128, 256);
}

inline MCImage* Make16(std::initializer_list<int> values, bool bSigned, int minimum, int maximum, int centre,
                       unsigned width)
{
    std::vector<short> v;
    for (int x : values)
        v.push_back(short(x));
    return new MCImage(v.data(), bSigned, unsigned(v.size()), 1, minimum, maximum, centre, width);
}
} // namespace imagetest
