// An immutable run of bytes, shared by the objects made from it; the bytes are freed when the last one
// lets go.
#pragma once

#include <cstddef>
#include <memory>

class NSData
{
  public:
    NSData() = default;
    // Adopts a malloc'ed buffer without copying it; with freeWhenDone it is freed with free().
    static NSData dataWithBytesNoCopy_length_freeWhenDone(void* bytes, size_t length, bool freeWhenDone);
    static NSData dataWithBytes_length(const void* bytes, size_t length);

    const unsigned char* bytes() const { return m_bytes.get(); }
    unsigned char* mutableBytes() const { return m_bytes.get(); }
    size_t length() const { return m_length; }

  private:
    std::shared_ptr<unsigned char> m_bytes;
    size_t m_length = 0;
};
