// The rules of typing a new dictionary entry: group and element fields hold at most four hexadecimal
// digits, the VR is one the data model accepts, and the entry is complete without a description.
#pragma once

#include <string>
#include <string_view>

namespace DictionaryEntryInput
{
// Of the first four characters, the hexadecimal digits, in capitals ("0x10" gives "010").
std::string KeepHexDigits(std::string_view text);
// The value of at most four hexadecimal digits; 0 for an empty text.
unsigned short HexValue(std::string_view text);
// One of the VR codes an entry may carry.
bool IsEntryVR(std::string_view vr);
// Group, element and VR all typed, and the VR one of the accepted codes.
bool IsComplete(std::string_view group, std::string_view element, std::string_view vr);
} // namespace DictionaryEntryInput
