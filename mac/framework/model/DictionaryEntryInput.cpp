/*
 * Filters typed text instead of refusing it: HexValue reads its input through KeepHexDigits, so
 * field text and number follow one rule, and IsComplete leaves the VR to IsEntryVR.
 */
#include "DictionaryEntryInput.h"

#include "CDicomVR.h"

#include <cctype>

namespace DictionaryEntryInput
{
std::string KeepHexDigits(std::string_view text)
{
    std::string out;
    for (char c : text.substr(0, 4))
        if (std::isxdigit((unsigned char)c)) out += char(std::toupper((unsigned char)c));
    return out;
}

unsigned short HexValue(std::string_view text)
{
    unsigned value = 0;
    // The digits arrive in capitals and number at most four, so the result fits 16 bits: "1f"
    // gives 1 * 16 + 15 = 31.
    for (char c : KeepHexDigits(text))
        value = value * 16 + unsigned(std::isdigit((unsigned char)c) ? c - '0' : c - 'A' + 10);
    return (unsigned short)value;
}

bool IsEntryVR(std::string_view vr)
{
    // OV, accepted when files are read, is not offered for a dictionary entry.
    return vr != "OV" && CDicomVR::IsValidVR(CStringA(std::string(vr).c_str()));
}

bool IsComplete(std::string_view group, std::string_view element, std::string_view vr)
{
    return !group.empty() && !element.empty() && IsEntryVR(vr);
}
} // namespace DictionaryEntryInput
