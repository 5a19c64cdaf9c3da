/*
 * Allocates zeroed pixel rows and converts between the two formats. The size fields are set only
 * once the memory is there, so a refused bitmap has width and height 0, and converting it gives
 * null as well.
 */
#include "GfxBitmap.h"

#include <cstring>
#include <limits>
#include <new>

int GfxBitmap::StrideOf(int width, Format format)
{
    const int64_t bytes = format == Format::Bgr24 ? 3 : 4;
    // Rounds up to a multiple of 4: five 24-bit pixels take 15 bytes, giving a stride of 16.
    return int((int64_t(width) * bytes + 3) & ~int64_t(3));
}

GfxBitmap::GfxBitmap(int width, int height, Format format) : m_format(format)
{
    // Rows of fewer than 2^28 pixels and under 2^31 bytes in all keep every offset inside an int.
    if (width <= 0 || height <= 0 || width >= (1 << 28)) return;
    const int64_t stride = StrideOf(width, format);
    // The product is formed in 64 bits, so it cannot overflow before the comparison.
    if (stride * height > std::numeric_limits<int32_t>::max()) return;
    try
    {
        m_bits.assign(size_t(stride * height), 0);
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    m_width = width;
    m_height = height;
    m_stride = int(stride);
}

std::unique_ptr<GfxBitmap> GfxBitmap::Create(int width, int height, Format format)
{
    // Covers the object itself; the constructor catches a failed pixel allocation, which then
    // shows as IsNull.
    std::unique_ptr<GfxBitmap> bitmap(new (std::nothrow) GfxBitmap(width, height, format));
    if (!bitmap || bitmap->IsNull()) return nullptr;
    return bitmap;
}

std::unique_ptr<GfxBitmap> GfxBitmap::ConvertTo(Format format) const
{
    auto out = Create(m_width, m_height, format);
    if (!out) return nullptr;
    const int from = BytesPerPixel(), to = out->BytesPerPixel();
    for (int y = 0; y < m_height; ++y)
    {
        const uint8_t* s = Row(y);
        uint8_t* d = out->Row(y);
        if (from == to)
        {
            // Copies the pixels only; the row's padding keeps its zeros.
            std::memcpy(d, s, size_t(m_width) * size_t(from));
            continue;
        }
        for (int x = 0; x < m_width; ++x, s += from, d += to)
        {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            if (to == 4) d[3] = 0xFF;
        }
    }
    return out;
}
