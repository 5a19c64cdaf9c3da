/*
 * Computes a CRC-32 byte by byte from a table built at compile time, with a running value in
 * addBlock and a one-shot form in compute.
 */
#include "CRC32.h"

#include <array>

namespace
{
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        // Entry 128 shows the steps: seven shifts bring it down to 1, and the eighth drops that
        // bit and leaves 0xEDB88320.
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
        t[n] = c;
    }
    return t;
}
constexpr auto kTable = MakeTable();

// Continues from the value passed in, so a buffer split over several calls gives the same result
// as one call; starting from 0, leading zero bytes change nothing.
uint32_t Fold(uint32_t value, const void* data, unsigned length)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (unsigned i = 0; i < length; ++i)
        value = (value >> 8) ^ kTable[(value ^ p[i]) & 0xFF];
    return value;
}
} // namespace

const uint32_t CRC32::crctab[256] = {
#define QM_ROW(i)                                                                                            \
    kTable[i], kTable[i + 1], kTable[i + 2], kTable[i + 3], kTable[i + 4], kTable[i + 5], kTable[i + 6],     \
        kTable[i + 7]
    QM_ROW(0),   QM_ROW(8),   QM_ROW(16),  QM_ROW(24),  QM_ROW(32),  QM_ROW(40),  QM_ROW(48),  QM_ROW(56),
    QM_ROW(64),  QM_ROW(72),  QM_ROW(80),  QM_ROW(88),  QM_ROW(96),  QM_ROW(104), QM_ROW(112), QM_ROW(120),
    QM_ROW(128), QM_ROW(136), QM_ROW(144), QM_ROW(152), QM_ROW(160), QM_ROW(168), QM_ROW(176), QM_ROW(184),
    QM_ROW(192), QM_ROW(200), QM_ROW(208), QM_ROW(216), QM_ROW(224), QM_ROW(232), QM_ROW(240), QM_ROW(248),
#undef QM_ROW
};

void CRC32::addBlock(const void* data, unsigned length)
{
    if (data && length) m_nValue = Fold(m_nValue, data, length);
}

uint32_t CRC32::compute(const void* data, unsigned length)
{
    return data ? Fold(0, data, length) : 0;
}
