/*
 * Converts between Windows-1252 bytes and UTF-16 with one table for 0x80 to 0x9F, indexed when
 * decoding and searched when encoding; other bytes equal their unit.
 */
#include "Windows1252.h"

namespace
{
// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

namespace Windows1252
{
std::u16string Decode(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes)
    {
        // Plain char may be signed; without the cast 0x80 would be negative and miss the table.
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string Encode(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text)
    {
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        {
            out.push_back(static_cast<char>(u));
            continue;
        }
        // Stays '?' when the search finds nothing, so a surrogate pair gives two. 0x20AC is entry
        // 0 and becomes byte 0x80.
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u) mapped = static_cast<char>(0x80 + i);
        out.push_back(mapped);
    }
    return out;
}
} // namespace Windows1252
