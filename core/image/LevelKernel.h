// Windowing of stored 16-bit words to 8-bit levels in vector lanes, prepared for one pair of bounds
// and used only where it was checked to give exactly the levels of the per-word table.
#pragma once

#include <cstdint>

class LevelKernel
{
  public:
    LevelKernel() = default;
    // Prepares the lanes for the bounds low..high (high above low) of signed or unsigned words, and
    // checks every level between the bounds against the exact rule; Usable() tells whether it held.
    LevelKernel(bool bSigned, int64_t low, int64_t high);

    bool Usable() const { return m_bUsable; }
    // Levels of n little-endian words; call only when Usable().
    void Map(const unsigned char* in, unsigned char* out, uint64_t n) const;
    // The same with 128-bit lanes only, as machines without 256-bit ones run it.
    void MapNarrow(const unsigned char* in, unsigned char* out, uint64_t n) const;

  private:
    bool Matches() const;

    bool m_bUsable = false;
    uint16_t m_nFlip = 0;  // maps unsigned words onto signed order
    int16_t m_nLow = 0;    // bounds in that order
    int16_t m_nHigh = 0;
    float m_fScale = 0;    // levels per step above the lower bound
};
