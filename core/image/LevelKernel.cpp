#include "LevelKernel.h"

#include "MCImageDetail.h"

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#define QM_LEVEL_LANES 1
#include <immintrin.h>
#endif

namespace
{
#ifdef QM_LEVEL_LANES
struct Lanes
{
    __m128i flip, low, high;
    __m128 scale, half;
};

// Eight words to eight levels: clamp into the bounds, distance from the lower bound times the
// scale plus a half, truncated. Every step is exact except the multiply and add, which the caller
// has checked against the exact rule over the whole window.
inline __m128i Levels8(__m128i w, const Lanes& l)
{
    const __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_xor_si128(w, l.flip), l.low), l.high);
    const __m128i d = _mm_sub_epi16(v, l.low);
    const __m128i zero = _mm_setzero_si128();
    const __m128 lo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(d, zero));
    const __m128 hi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(d, zero));
    const __m128i a = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(lo, l.scale), l.half));
    const __m128i b = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(hi, l.scale), l.half));
    return _mm_packs_epi32(a, b);
}

void MapSse2(const unsigned char* in, unsigned char* out, uint64_t n, const Lanes& l)
{
    uint64_t k = 0;
    for (; k + 16 <= n; k += 16)
    {
        const __m128i a = Levels8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * k)), l);
        const __m128i b = Levels8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * k + 16)), l);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
    }
    // The last few words go through the same lanes from a padded copy.
    if (k < n)
    {
        alignas(16) unsigned char words[32] = {}, levels[16];
        std::memcpy(words, in + 2 * k, size_t(2 * (n - k)));
        const __m128i a = Levels8(_mm_load_si128(reinterpret_cast<const __m128i*>(words)), l);
        const __m128i b = Levels8(_mm_load_si128(reinterpret_cast<const __m128i*>(words + 16)), l);
        _mm_store_si128(reinterpret_cast<__m128i*>(levels), _mm_packus_epi16(a, b));
        std::memcpy(out + k, levels, size_t(n - k));
    }
}

// The same steps sixteen words at a time.
__attribute__((target("avx2"))) inline __m256i Levels16(const unsigned char* p, __m256i flip, __m256i low,
                                                         __m256i high, __m256 scale)
{
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i v = _mm256_min_epi16(_mm256_max_epi16(_mm256_xor_si256(w, flip), low), high);
    const __m256i d = _mm256_sub_epi16(v, low);
    const __m256i zero = _mm256_setzero_si256();
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 lo = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(d, zero));
    const __m256 hi = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(d, zero));
    const __m256i a = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(lo, scale), half));
    const __m256i b = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(hi, scale), half));
    return _mm256_packs_epi32(a, b);
}

// The packs work within 128-bit halves, so a final permute puts the bytes back in order.
__attribute__((target("avx2"))) void MapAvx2(const unsigned char* in, unsigned char* out, uint64_t n,
                                              const Lanes& l)
{
    const __m256i flip = _mm256_broadcastsi128_si256(l.flip), low = _mm256_broadcastsi128_si256(l.low),
                  high = _mm256_broadcastsi128_si256(l.high);
    const __m256 scale = _mm256_set1_ps(_mm_cvtss_f32(l.scale));
    uint64_t k = 0;
    for (; k + 32 <= n; k += 32)
    {
        const __m256i bytes = _mm256_packus_epi16(Levels16(in + 2 * k, flip, low, high, scale),
                                                  Levels16(in + 2 * k + 32, flip, low, high, scale));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    if (k < n) MapSse2(in + 2 * k, out + k, n - k, l);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
} // namespace

LevelKernel::LevelKernel(bool bSigned, int64_t low, int64_t high)
{
#ifdef QM_LEVEL_LANES
    const int64_t least = bSigned ? -32768 : 0, most = bSigned ? 32767 : 65535;
    if (high <= low || low < least || high > most) return;
    m_nFlip = bSigned ? 0 : 0x8000;
    m_nLow = int16_t(uint16_t(uint16_t(low) ^ m_nFlip));
    m_nHigh = int16_t(uint16_t(uint16_t(high) ^ m_nFlip));
    // The nearest single-precision scale nearly always reproduces the exact rule; where a level
    // lands on a tie, a neighbouring scale may. Wide windows that match with none use the table.
    const float nearest = float(255.0 / double(high - low));
    for (float scale : {nearest, std::nextafter(nearest, 1.0e9f), std::nextafter(nearest, 0.0f)})
    {
        m_fScale = scale;
        if (Matches())
        {
            m_bUsable = true;
            return;
        }
    }
#else
    (void)bSigned, (void)low, (void)high;
#endif
}

bool LevelKernel::Matches() const
{
    // Words at or beyond a bound clamp to it, so the levels from bound to bound decide everything.
    const int64_t low = int16_t(m_nLow), span = int64_t(int16_t(m_nHigh)) - low;
    std::vector<unsigned char> words(size_t(2 * (span + 1)));
    std::vector<unsigned char> levels(size_t(span + 1));
    for (int64_t d = 0; d <= span; ++d)
        mcimage::StoreU16(words.data() + 2 * d, uint16_t(uint16_t(low + d) ^ m_nFlip));
    Map(words.data(), levels.data(), uint64_t(span + 1));
    for (int64_t d = 0; d <= span; ++d)
        if (levels[size_t(d)] != mcimage::Level(d, 0, span)) return false;
    return true;
}

void LevelKernel::Map(const unsigned char* in, unsigned char* out, uint64_t n) const
{
#ifdef QM_LEVEL_LANES
    const Lanes l{_mm_set1_epi16(int16_t(m_nFlip)), _mm_set1_epi16(m_nLow), _mm_set1_epi16(m_nHigh),
                  _mm_set1_ps(m_fScale), _mm_set1_ps(0.5f)};
    if (HasAvx2())
        MapAvx2(in, out, n, l);
    else
        MapSse2(in, out, n, l);
#else
    (void)in, (void)out, (void)n;
#endif
}

void LevelKernel::MapNarrow(const unsigned char* in, unsigned char* out, uint64_t n) const
{
#ifdef QM_LEVEL_LANES
    MapSse2(in, out, n, Lanes{_mm_set1_epi16(int16_t(m_nFlip)), _mm_set1_epi16(m_nLow), _mm_set1_epi16(m_nHigh),
                              _mm_set1_ps(m_fScale), _mm_set1_ps(0.5f)});
#else
    (void)in, (void)out, (void)n;
#endif
}
