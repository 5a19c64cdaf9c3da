// The reflected CRC-32 (polynomial 0xEDB88320) without initial or final inversion.
#pragma once

#include <cstdint>

class CRC32
{
  public:
    CRC32() = default;
    void addBlock(const void* data, unsigned length);
    uint32_t getValue() const { return m_nValue; }
    static uint32_t compute(const void* data, unsigned length);

    static const uint32_t crctab[256];

  private:
    uint32_t m_nValue = 0;
};
