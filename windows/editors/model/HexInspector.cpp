/*
 * Reads raw bytes for the hex viewer's inspector and selection. Values fills one cell per row of
 * RowNames, by the same index, so both must keep the same order. Numbers are assembled by LoadLE
 * and floating point values are then copied from the assembled bits. Nothing is stored between
 * calls, and the caller's buffer is only read.
 */
#include "HexInspector.h"

#include <cstring>

namespace
{

// Little endian, whatever the machine.
uint64_t LoadLE(const unsigned char* p, int width)
{
    // Starts at the highest byte and shifts it up: the bytes 34 12 give 0x12, then 0x1234.
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
} // namespace

const std::array<const char16_t*, HexInspector::kRows>& HexInspector::RowNames()
{
    static const std::array<const char16_t*, kRows> names = {u"Char",
                                                             u"Signed Byte",
                                                             u"Unsigned Byte",
                                                             u"Signed Short",
                                                             u"Unsigned Short",
                                                             u"Signed Long",
                                                             u"Unsigned Long",
                                                             u"Float",
                                                             u"Double",
                                                             u"String",
                                                             u"",
                                                             u"",
                                                             u"Position"};
    return names;
}

std::array<CString, HexInspector::kRows> HexInspector::Values(const unsigned char* data, uint64_t size,
                                                              uint64_t position)
{
    std::array<CString, kRows> cells;
    // Past this test at least one byte is left, which the three single-byte cells need.
    if (!data || position >= size) return cells;
    const unsigned char* p = data + position;
    const uint64_t left = size - position;
    cells[0] = CString(ByteChar(*p));
    // The same byte FF shows as -1 here and as 255 in the unsigned cell.
    cells[1].Format(u"%d", int(int8_t(*p)));
    cells[2].Format(u"%d", int(*p));
    if (left >= 2)
    {
        const auto v = uint16_t(LoadLE(p, 2));
        cells[3].Format(u"%d", int(int16_t(v)));
        cells[4].Format(u"%d", int(v));
    }
    if (left >= 4)
    {
        const auto v = uint32_t(LoadLE(p, 4));
        cells[5].Format(u"%d", int(int32_t(v)));
        cells[6].Format(u"%u", unsigned(v));
        float f;
        // Copies the bit pattern instead of converting the number: the bytes 00 00 80 3F form
        // 0x3F800000, which is the float 1.0.
        std::memcpy(&f, &v, sizeof f);
        cells[7].Format(u"%e", double(f));
    }
    if (left >= 8)
    {
        const uint64_t v = LoadLE(p, 8);
        double d;
        std::memcpy(&d, &v, sizeof d);
        cells[8].Format(u"%e", d);
    }
    uint64_t run = 0;
    // The count may reach 255, which means the run is longer than the 254 characters the cell
    // accepts. The cell then stays empty instead of showing a cut text.
    while (run < left && run <= 254 && p[run] >= 32 && p[run] <= 122)
        ++run;
    if (run >= 1 && run <= 254)
    {
        CString text;
        for (uint64_t i = 0; i < run; ++i)
            text.AppendChar(char16_t(p[i]));
        cells[9] = text;
    }
    // Cells 10 and 11 are left empty to match the two unnamed rows.
    cells[12].Format(u"%llu", static_cast<unsigned long long>(position));
    return cells;
}

CString HexInspector::SelectionText(const unsigned char* data, uint64_t size, uint64_t first, uint64_t last)
{
    CString text;
    // With last below size, the inclusive loop below ends without its counter wrapping, and the
    // length last - first + 1 is at least 1.
    if (!data || first == kNone || last == kNone || first > last || last >= size) return text;
    text.str().reserve(size_t(last - first + 1));
    for (uint64_t i = first; i <= last; ++i)
        text.AppendChar(ByteChar(data[i]));
    return text;
}
