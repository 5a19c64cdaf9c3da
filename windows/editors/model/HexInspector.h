// The type inspector of the hex viewer: the bytes at a position read as each basic type, and the
// selected bytes as text.
#pragma once

#include "CString.h"

#include <array>
#include <cstdint>

class HexInspector
{
  public:
    // An unset position: all ones in 64 bits.
    static constexpr uint64_t kNone = ~uint64_t(0);
    static constexpr int kRows = 13;

    // The untranslated names of the rows: "Char" ... "String", two empty rows, "Position".
    static const std::array<const char16_t*, kRows>& RowNames();
    // The value cells at position, read little endian; a cell stays empty where the data ends first.
    static std::array<CString, kRows> Values(const unsigned char* data, uint64_t size, uint64_t position);

    // One character per byte from first to last inclusive: 32 to 122 as themselves, others as ".";
    // empty when either end is unset or the range leaves the data.
    static CString SelectionText(const unsigned char* data, uint64_t size, uint64_t first, uint64_t last);
    // The character column's form of one byte.
    static char16_t ByteChar(unsigned char byte) { return byte >= 32 && byte <= 122 ? char16_t(byte) : u'.'; }
};
