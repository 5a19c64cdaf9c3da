#include "FrameFingerprint.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define QM_FINGERPRINT_AVX2
#include <immintrin.h>
#endif

namespace
{
constexpr uint64_t kOdd1 = 0x9E3779B185EBCA87ull, kOdd2 = 0xC2B2AE3D27D4EB4Full,
                   kOdd3 = 0x165667B19E3779F9ull;
constexpr uint32_t kLaneOdd = 0x9E3779B1u;
// Sixty-four lanes: eight vectors of them mix side by side, so the multiplier's latency is spent on
// eight independent chains instead of stalling one (four times the speed of sixteen lanes).
constexpr size_t kLanes = 64, kBlock = 4 * kLanes;

uint64_t RotateLeft(uint64_t v, int bits)
{
    return (v << bits) | (v >> (64 - bits));
}

// One 32-bit word into a lane: xor, rotate and multiply by an odd constant are each one-to-one, so a
// lane that takes a different word ends different, whatever follows, and the order of words counts.
uint32_t MixLane(uint32_t lane, uint32_t word)
{
    const uint32_t v = lane ^ word;
    return ((v << 13) | (v >> 19)) * kLaneOdd;
}

void StartLanes(uint32_t* lanes)
{
    for (size_t k = 0; k < kLanes; ++k)
        lanes[k] = uint32_t(k + 1) * 0x85EBCA77u;
}

// Whole blocks, one word per lane each: the portable form of the AVX2 loop below, which gives the same
// lanes.
void MixBlocks(uint32_t* lanes, const unsigned char* p, size_t blocks)
{
    for (size_t b = 0; b < blocks; ++b, p += kBlock)
        for (size_t k = 0; k < kLanes; ++k)
        {
            uint32_t w;
            std::memcpy(&w, p + 4 * k, 4);
            lanes[k] = MixLane(lanes[k], w);
        }
}

#ifdef QM_FINGERPRINT_AVX2
__attribute__((target("avx2"))) void MixBlocksAvx2(uint32_t* lanes, const unsigned char* p, size_t blocks)
{
    constexpr size_t kVectors = kLanes / 8;
    __m256i v[kVectors];
    for (size_t j = 0; j < kVectors; ++j)
        v[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 8 * j));
    const __m256i odd = _mm256_set1_epi32(int(kLaneOdd));
    for (size_t b = 0; b < blocks; ++b, p += kBlock)
        for (size_t j = 0; j < kVectors; ++j)
        {
            __m256i a = _mm256_xor_si256(v[j], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j)));
            a = _mm256_or_si256(_mm256_slli_epi32(a, 13), _mm256_srli_epi32(a, 19));
            v[j] = _mm256_mullo_epi32(a, odd);
        }
    for (size_t j = 0; j < kVectors; ++j)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 8 * j), v[j]);
}
#endif

void Mix(uint32_t* lanes, const unsigned char* p, size_t blocks)
{
#ifdef QM_FINGERPRINT_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    (avx2 ? MixBlocksAvx2 : MixBlocks)(lanes, p, blocks);
#else
    MixBlocks(lanes, p, blocks);
#endif
}
} // namespace

FrameFingerprint::FrameFingerprint()
{
    StartLanes(m_lanes);
}

void FrameFingerprint::Add(const unsigned char* bytes, size_t count)
{
    m_total += count;
    // A block begun by the last piece is completed first, so the lanes see the same blocks whatever the
    // pieces were.
    if (m_partialBytes)
    {
        const size_t take = std::min(count, kBlock - m_partialBytes);
        std::memcpy(m_partial + m_partialBytes, bytes, take);
        m_partialBytes += take;
        bytes += take;
        count -= take;
        if (m_partialBytes < kBlock) return;
        Mix(m_lanes, m_partial, 1);
        m_partialBytes = 0;
    }
    const size_t blocks = count / kBlock;
    Mix(m_lanes, bytes, blocks);
    m_partialBytes = count - blocks * kBlock;
    std::memcpy(m_partial, bytes + blocks * kBlock, m_partialBytes);
}

// Every lane and the bytes past the last whole block go through a final mix in which each bit of the
// result depends on all of them.
uint64_t FrameFingerprint::Finish() const
{
    uint64_t h = m_total * kOdd3;
    for (size_t k = 0; k < kLanes; ++k)
        h = RotateLeft(h ^ (m_lanes[k] * kOdd2), 27) * kOdd1;
    for (size_t i = 0; i < m_partialBytes; ++i)
        h = RotateLeft(h ^ (m_partial[i] * kOdd3), 11) * kOdd1;
    h ^= h >> 33;
    h *= kOdd2;
    h ^= h >> 29;
    h *= kOdd3;
    return h ^ (h >> 32);
}

uint64_t FrameFingerprint::Of(const unsigned char* bytes, size_t count)
{
    FrameFingerprint f;
    f.Add(bytes, count);
    return f.Finish();
}
