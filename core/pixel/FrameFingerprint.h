// A fingerprint of a frame's bytes that tells whether its image changed since it was decoded; it may be
// taken in pieces, rows as the decoder gives them, and then equals the one taken of the whole frame.
#pragma once

#include <cstddef>
#include <cstdint>

class FrameFingerprint
{
  public:
    FrameFingerprint();
    void Add(const unsigned char* bytes, size_t count);
    uint64_t Finish() const;
    static uint64_t Of(const unsigned char* bytes, size_t count);

  private:
    static constexpr size_t kLanes = 64, kBlock = 4 * kLanes;
    uint32_t m_lanes[kLanes];
    unsigned char m_partial[kBlock];
    size_t m_partialBytes = 0;
    uint64_t m_total = 0;
};
