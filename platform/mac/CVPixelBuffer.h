// A movie frame in memory: 32-bit pixels whose bytes run alpha (unused, 255), red, green, blue, in rows of
// bytesPerRow bytes.
#pragma once

#include <cstddef>
#include <vector>

class CVPixelBuffer
{
  public:
    CVPixelBuffer(size_t width, size_t height);

    size_t width() const { return m_width; }
    size_t height() const { return m_height; }
    size_t bytesPerRow() const { return m_width * 4; }
    unsigned char* baseAddress() { return m_bytes.data(); }
    const unsigned char* baseAddress() const { return m_bytes.data(); }

  private:
    size_t m_width, m_height;
    std::vector<unsigned char> m_bytes;
};
