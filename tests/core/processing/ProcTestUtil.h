// Builders shared by the processor tests: images of every pixel format, selections and pixel readout.
#pragma once

#include "CImageProc.h"
#include "MCImage.h"
#include "MCRegion.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace proctest
{
enum class Kind
{
    Grey8,
    Signed16,
    Unsigned16,
    Signed32,
    Unsigned32,
    Rgb24,
    Rgba32
};

inline constexpr Kind kAllKinds[] = {Kind::Grey8,      Kind::Signed16, Kind::Unsigned16, Kind::Signed32,
                                     Kind::Unsigned32, Kind::Rgb24,    Kind::Rgba32};

inline const char* Name(Kind k)
{
    static const char* names[] = {"Grey8",      "Signed16", "Unsigned16", "Signed32",
                                  "Unsigned32", "Rgb24",    "Rgba32"};
    return names[int(k)];
}

inline int Bytes(Kind k)
{
    static const int bytes[] = {1, 2, 2, 4, 4, 3, 4};
    return bytes[int(k)];
}

inline bool IsColour(Kind k)
{
    return k == Kind::Rgb24 || k == Kind::Rgba32;
}

// An image of the kind from raw little-endian pixel bytes; the header range is the pixels' own.
inline std::unique_ptr<MCImage> FromBytes(Kind k, const std::vector<uint8_t>& bytes, unsigned w, unsigned h)
{
    std::vector<uint8_t> b(bytes);
    std::unique_ptr<MCImage> image;
    switch (k)
    {
    case Kind::Grey8:
        image = std::make_unique<MCImage>(b.data(), w, h, 8, false, 0, 255, 128, 256);
        break;
    case Kind::Signed16:
    case Kind::Unsigned16:
        image = std::make_unique<MCImage>(reinterpret_cast<short*>(b.data()), k == Kind::Signed16, w, h, 0, 0,
                                          0, 1);
        image->CalculateMinMaxValues();
        break;
    case Kind::Signed32:
    case Kind::Unsigned32:
        image = std::make_unique<MCImage>(reinterpret_cast<unsigned int*>(b.data()), w, h,
                                          k == Kind::Signed32, 0, 0, 0, 1);
        image->CalculateMinMaxValues();
        break;
    case Kind::Rgb24:
        image = std::make_unique<MCImage>(b.data(), w, h, 24, false, 0, 255, 128, 256);
        break;
    case Kind::Rgba32:
        image = std::make_unique<MCImage>(b.data(), w, h, 32, false, 0, 255, 128, 256);
        break;
    }
    return image;
}

// Random pixels over the kind's full range (or the given span of grey values).
inline std::vector<uint8_t> RandomBytes(Kind k, unsigned w, unsigned h, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> b(size_t(w) * h * Bytes(k));
    for (auto& v : b)
        v = uint8_t(rng());
    return b;
}

inline std::unique_ptr<MCImage> Random(Kind k, unsigned w, unsigned h, uint32_t seed)
{
    return FromBytes(k, RandomBytes(k, w, h, seed), w, h);
}

inline std::vector<uint8_t> Pixels(const MCImage& image)
{
    const unsigned char* p = image.GetImageBits();
    const size_t n = size_t(image.GetLineWidth()) * image.GetHeight();
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{};
}

template <class T> int64_t Stored(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Grey value at (x, y) as the kind reads it.
inline int64_t Value(const MCImage& image, Kind k, int x, int y, int c = 0)
{
    const unsigned char* p = image.GetImageBits() + (size_t(y) * image.GetWidth() + x) * Bytes(k) + c;
    switch (k)
    {
    case Kind::Signed16:
        return Stored<int16_t>(p);
    case Kind::Unsigned16:
        return Stored<uint16_t>(p);
    case Kind::Signed32:
        return Stored<int32_t>(p);
    case Kind::Unsigned32:
        return Stored<uint32_t>(p);
    default:
        return *p;
    }
}

// A flat grey image of one value.
inline std::unique_ptr<MCImage> Flat(Kind k, unsigned w, unsigned h, int64_t value)
{
    std::vector<uint8_t> b(size_t(w) * h * Bytes(k));
    for (size_t i = 0; i < size_t(w) * h; ++i)
        for (int j = 0; j < Bytes(k); ++j)
            b[i * Bytes(k) + j] = uint8_t(uint64_t(value) >> (8 * (IsColour(k) ? 0 : j)));
    return FromBytes(k, b, w, h);
}

// A selection of the image's size from a byte mask (255 selected), through the colour picker.
inline std::unique_ptr<MCRegion> Selection(const std::vector<uint8_t>& mask, int w, int h)
{
    auto region = std::make_unique<MCRegion>(w, h);
    region->NewColorPicker(mask.data());
    return region;
}

// A disc selection centred in the image.
inline std::unique_ptr<MCRegion> Disc(int w, int h, int radius)
{
    auto region = std::make_unique<MCRegion>(w, h);
    region->NewRegion(w / 2, h / 2, radius);
    return region;
}

// A rectangle selection.
inline std::unique_ptr<MCRegion> Rectangle(int w, int h, CRect rect)
{
    auto region = std::make_unique<MCRegion>(w, h);
    region->NewRegion(rect);
    return region;
}

// What a selection covers, as a byte mask (255 selected).
inline std::vector<uint8_t> MaskOf(const MCRegion& region, int w, int h)
{
    std::vector<uint8_t> m(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (region.IsInsideRegion(x, y)) m[size_t(y) * w + x] = 255;
    return m;
}

// The frame, disc selection and rectangle the every-operation tests work in, and what an operation
// wrote outside them.
struct BoundedSelection
{
    static constexpr int w = 23, h = 19;
    std::unique_ptr<MCRegion> region = Disc(w, h, 8);
    std::vector<uint8_t> mask = MaskOf(*region, w, h);
    CRect rect{3, 2, 18, 15};

    // The first pixel whose bytes changed outside the selection or the rectangle ("wrote (x, y)"), or
    // the first 32-bit colour pixel whose fourth byte changed ("fourth byte"); empty when there is none.
    // `changedInside` tells whether any pixel inside changed.
    std::string WrittenOutside(Kind k, const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                               bool* changedInside = nullptr) const
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t at = (size_t(y) * w + x) * Bytes(k);
                const bool same = std::memcmp(&after[at], &before[at], Bytes(k)) == 0;
                const bool free = rect.PtInRect(CPoint(x, y)) && mask[size_t(y) * w + x] == 255;
                if (!free && !same) return "wrote (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                if (free && !same && changedInside) *changedInside = true;
                if (k == Kind::Rgba32 && after[at + 3] != before[at + 3]) return "fourth byte";
            }
        return {};
    }
};

inline std::unique_ptr<MCImage> Grey(const std::vector<uint8_t>& v, unsigned w, unsigned h)
{
    return FromBytes(Kind::Grey8, v, w, h);
}

// A 16-bit image of the given values with the header range set explicitly.
inline std::unique_ptr<MCImage> Grey16(const std::vector<int>& v, unsigned w, unsigned h, bool bSigned,
                                       int lo, int hi)
{
    std::vector<uint8_t> b;
    for (int x : v)
        b.push_back(uint8_t(x)), b.push_back(uint8_t(unsigned(x) >> 8));
    auto image = FromBytes(bSigned ? Kind::Signed16 : Kind::Unsigned16, b, w, h);
    image->SetMinValue(lo);
    image->SetMaxValue(hi);
    return image;
}

// An 8-bit image whose palette is not grey.
inline std::unique_ptr<MCImage> PaletteColour(unsigned w, unsigned h, uint32_t seed)
{
    auto image = Random(Kind::Grey8, w, h, seed);
    tagINVRGBQUAD* pal = image->GetImagePalette();
    for (int i = 0; i < 256; ++i)
        pal[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    return image;
}

// Runs one operation on a fresh processor and owns its result.
inline std::unique_ptr<MCImage> Apply(MCImage* image, const std::function<MCImage*(CImageProc&)>& op,
                                      MCRegion* region = nullptr)
{
    CImageProc proc(image, region);
    return std::unique_ptr<MCImage>(op(proc));
}
} // namespace proctest
