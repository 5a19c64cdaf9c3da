// A pixel buffer the viewers render frames into and draw: 24-bit rows of blue, green, red bytes or
// 32-bit rows of blue, green, red and a fourth byte, top row first, each row padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GfxBitmap
{
  public:
    enum class Format
    {
        Bgr24,  // three bytes a pixel: blue, green, red
        Bgrx32, // four bytes a pixel: blue, green, red and a byte that is not shown
    };

    // A black bitmap; null (IsNull) when the size is not positive or the memory cannot be had.
    GfxBitmap(int width, int height, Format format);
    // Null when the size or format is refused or memory runs out: never throws.
    static std::unique_ptr<GfxBitmap> Create(int width, int height, Format format);

    bool IsNull() const { return m_bits.empty(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    Format GetFormat() const { return m_format; }
    int BytesPerPixel() const { return m_format == Format::Bgr24 ? 3 : 4; }
    // Bytes from one row to the next.
    int GetStride() const { return m_stride; }
    size_t GetByteCount() const { return m_bits.size(); }

    uint8_t* Row(int y) { return m_bits.data() + size_t(y) * size_t(m_stride); }
    const uint8_t* Row(int y) const { return m_bits.data() + size_t(y) * size_t(m_stride); }
    uint8_t* Bits() { return m_bits.data(); }
    const uint8_t* Bits() const { return m_bits.data(); }

    // A copy in the other format; a 32-bit copy gets 0xFF in its fourth byte. Null without memory.
    std::unique_ptr<GfxBitmap> ConvertTo(Format format) const;

    static int StrideOf(int width, Format format);

  private:
    int m_width = 0;
    int m_height = 0;
    Format m_format = Format::Bgr24;
    int m_stride = 0;
    std::vector<uint8_t> m_bits;
};
