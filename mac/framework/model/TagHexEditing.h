// The edits of the value hex editor that need no window: zero bytes added after the cursor byte or at
// the end, and what its hex and character fields let through while the user types.
#pragma once

#include <cstdint>
#include <string>

namespace TagHexEditing
{
// Grows the C-heap buffer by count zero bytes: right after the cursor byte when the cursor lies inside
// the data, else at the end. False, with buffer and size unchanged, for a count of 0 or when the
// buffer cannot grow.
bool AddZeroBytes(unsigned char*& data, uint64_t& size, uint64_t cursor, uint64_t count);

// Of the text's first two characters, the hexadecimal digits, in order.
std::string HexFieldText(const std::string& typed);
// The first character when it lies in 0x20 to 0x7A, else nothing.
std::string CharFieldText(const std::string& typed);
// The lowest 8 bits of the field's text read as a hexadecimal number; 0 when it holds none.
unsigned char HexFieldByte(const std::string& text);
} // namespace TagHexEditing
