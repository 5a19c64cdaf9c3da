#include "CDicomVR.h"

#include <bitset>
#include <cstdint>
#include <cstring>
#include <initializer_list>

const char CDicomVR::g_szVRTable[CDicomVR::VR_COUNT][3] = {
    "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "PN", "SH", "SL", "SS", "ST",
    "SV", "TM", "UC", "UI", "UL", "UN", "UR", "US", "UT", "UV", "OB", "OD", "OF", "OL", "OV", "OW", "SQ"};

namespace
{
CStringA Upper(const CStringA& text)
{
    CStringA upper(text);
    upper.MakeUpper();
    return upper;
}

bool OneOf(const char* vr, std::initializer_list<const char*> list)
{
    for (const char* candidate : list)
        if (strcmp(vr, candidate) == 0) return true;
    return false;
}

// The upper-cased text is one of the listed VRs.
bool UpperOneOf(const CStringA& vr, std::initializer_list<const char*> list)
{
    return OneOf(Upper(vr), list);
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Bit (first - 'A') * 26 + (second - 'A') is set for each code of the VR table.
const std::bitset<26 * 26>& KnownCodes()
{
    static const std::bitset<26 * 26> known = []
    {
        std::bitset<26 * 26> bits;
        for (const char* entry : CDicomVR::g_szVRTable)
            bits.set(size_t(entry[0] - 'A') * 26 + size_t(entry[1] - 'A'));
        return bits;
    }();
    return known;
}

bool IsBinaryByte(unsigned char c)
{
    return c <= 0x1F || c >= 0xC1;
}
bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number of up to two bytes starting at pos, read as atoi would (leading blanks skipped, digits
// up to the first other byte); bytes beyond the value are absent, and no digits count as 0.
int PairValue(const unsigned char* value, unsigned int length, unsigned int pos)
{
    unsigned int end = pos + 2 < length ? pos + 2 : length;
    while (pos < end && value[pos] == ' ')
        ++pos;
    int number = 0;
    while (pos < end && IsDigit(value[pos]))
        number = number * 10 + (value[pos++] - '0');
    return number;
}

int DigitsValue(const unsigned char* value, unsigned int count)
{
    int number = 0;
    for (unsigned int i = 0; i < count; ++i)
        number = number * 10 + (value[i] - '0');
    return number;
}

// Guess for values of length 1, 2, 4 and 8.
const char* GuessShortValue(const CDicomVR& vr, unsigned char* value, unsigned int length)
{
    bool anyBinary = false, anySpace = false, allDigitsOrSpaces = true;
    for (unsigned int i = 0; i < length; ++i)
    {
        anyBinary |= IsBinaryByte(value[i]);
        anySpace |= value[i] == ' ';
        allDigitsOrSpaces &= IsDigit(value[i]) || value[i] == ' ';
    }
    switch (length)
    {
    case 1:
        return "CS";
    case 2:
        if (anyBinary) return vr.GetIntegerValue(value, 2) < 0 ? "SS" : "US";
        return allDigitsOrSpaces ? "IS" : "CS";
    case 4:
    {
        if (anyBinary) return vr.GetIntegerValue(value, 4) < 0 ? "SL" : "UL";
        bool ageDigits = true;
        for (unsigned int i = 0; i < 3; ++i)
            ageDigits &= IsDigit(value[i]) || value[i] == ' ';
        if (ageDigits && value[3] && strchr("DWMYdwmy", value[3])) return "AS";
        return allDigitsOrSpaces ? "IS" : "CS";
    }
    default: // 8
    {
        if (anyBinary) return "FD";
        if (anySpace) return allDigitsOrSpaces ? "IS" : "CS";
        if (!allDigitsOrSpaces) return "CS";
        int year = DigitsValue(value, 4), month = DigitsValue(value + 4, 2), day = DigitsValue(value + 6, 2);
        return year >= 1900 && year <= 2099 && month <= 12 && day <= 31 ? "DA" : "CS";
    }
    }
}

// Guess for the remaining lengths (3, 5, 6, 7, 9 to 64).
const char* GuessTextValue(const unsigned char* value, unsigned int length)
{
    bool allSpaces = true, allDigitsOrSpaces = true;
    for (unsigned int i = 0; i < length; ++i)
    {
        allSpaces &= value[i] == ' ';
        allDigitsOrSpaces &= IsDigit(value[i]) || value[i] == ' ';
    }
    if (allSpaces) return "CS";
    if (allDigitsOrSpaces && PairValue(value, length, 0) <= 24 && PairValue(value, length, 2) <= 60 &&
        PairValue(value, length, 4) <= 60)
        return "TM";

    unsigned int counts[256] = {};
    for (unsigned int i = 0; i < length; ++i)
        ++counts[value[i]];
    auto count = [&](char c) { return counts[static_cast<unsigned char>(c)]; };
    if (count('^')) return "PN";
    for (unsigned int c = 0x41; c <= 0xBF; ++c)
        if (counts[c] && c != 'E' && c != 'e' && c != '\\') return length < 17 ? "CS" : "LO";
    auto at = [&](unsigned int i) { return i < length ? value[i] : 0; };
    if (count(':') == 2) return at(2) == ':' && at(5) == ':' ? "TM" : "SH";
    if (count('.') == 2 && !count('\\')) return at(4) == '.' && at(7) == '.' ? "DT" : "SH";
    if (count('.') >= 2 && !count('\\') && !count('E') && !count('e') && !count('+') && !count('-'))
        return "UI";
    if (!count('.')) return count('\\') ? "CS" : "IS";
    return "DS";
}
} // namespace

void CDicomVR::SetVR(const CStringA& vr)
{
    SetVR(vr.GetString());
}

void CDicomVR::SetVR(const char* vr)
{
    // Set for every element read: a code that is already two capitals is taken as it is, with no
    // string made; anything else is upper-cased as text.
    if (vr && IsCapital(vr[0]) && IsCapital(vr[1]) && !vr[2])
        m_strVR = vr;
    else
        m_strVR = Upper(CStringA(vr));
}

CStringA CDicomVR::GetVR() const
{
    return m_strVR.IsEmpty() ? m_strPossibleVR : m_strVR;
}

void CDicomVR::SetPossibleVR(const CStringA& vr)
{
    m_strPossibleVR = Upper(vr);
}

CStringA CDicomVR::GetPossibleVR(unsigned char* value, unsigned int length, bool longLength)
{
    if (!m_strVR.IsEmpty()) return m_strVR;
    if (m_strPossibleVR.IsEmpty()) FindPossibleVR(value, length, longLength);
    return m_strPossibleVR;
}

bool CDicomVR::FindPossibleVR(unsigned char* value, unsigned int length, bool longLength)
{
    const char* guess;
    if (!value || length == 0)
        guess = "CS";
    else if (length == 0xFFFFFFFF)
        guess = "SQ";
    else if (longLength)
    {
        guess = "UT";
        for (unsigned int i = 0; i < length; ++i)
            if (IsBinaryByte(value[i]))
            {
                guess = "OB";
                break;
            }
    }
    else if (length >= 65)
        guess = length <= 1023 ? "ST" : length <= 10239 ? "LT" : "CS";
    else if (length == 1 || length == 2 || length == 4 || length == 8)
        guess = GuessShortValue(*this, value, length);
    else
        guess = GuessTextValue(value, length);
    m_strPossibleVR = guess;
    return true;
}

int CDicomVR::GetIntegerValue(unsigned char* value, unsigned int size) const
{
    if (!value || !(m_strVR.IsEmpty() || OneOf(m_strVR, {"SS", "US", "SL", "UL"}))) return 0;
    switch (size)
    {
    case 1:
        return static_cast<int8_t>(value[0]);
    case 2:
    {
        int16_t v;
        memcpy(&v, value, sizeof v);
        return v;
    }
    case 4:
    {
        int32_t v;
        memcpy(&v, value, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

bool CDicomVR::IsEqual(const CStringA& vr) const
{
    return m_strVR == Upper(vr);
}

void CDicomVR::Clear()
{
    m_strVR.Empty();
    m_strPossibleVR.Empty();
}

bool CDicomVR::IsValidVR(const CStringA& vr)
{
    return IsValidVR(vr.GetString());
}

bool CDicomVR::IsValidVR(const char* text)
{
    // Asked for every element read and written: two capitals index a 26 x 26 table of the known codes.
    if (!text || !IsCapital(text[0]) || !IsCapital(text[1]) || text[2]) return false;
    return KnownCodes().test(size_t(text[0] - 'A') * 26 + size_t(text[1] - 'A'));
}

bool CDicomVR::IsVRCode(const CStringA& vr)
{
    return IsVRCode(vr.GetString());
}

bool CDicomVR::IsVRCode(const char* text)
{
    return text && IsCapital(text[0]) && IsCapital(text[1]) && !text[2];
}

bool CDicomVR::IsAlphaNumeric(const CStringA& vr)
{
    return !OneOf(
        vr, {"AT", "OF", "FL", "FD", "OD", "OL", "OV", "SL", "SS", "SV", "UL", "US", "UV", "OB", "OW", "SQ"});
}

bool CDicomVR::IsBinary(const CStringA& vr)
{
    return UpperOneOf(vr, {"OB", "OW"});
}
bool CDicomVR::IsSequence(const CStringA& vr)
{
    return UpperOneOf(vr, {"SQ"});
}
bool CDicomVR::IsDecimalString(const CStringA& vr)
{
    return UpperOneOf(vr, {"DS"});
}
bool CDicomVR::IsDecimalNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"FL", "OF", "FD"});
}
bool CDicomVR::IsFloatNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"FL", "OF"});
}
bool CDicomVR::IsDoubleNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"FD"});
}
bool CDicomVR::IsShortString(const CStringA& vr)
{
    return UpperOneOf(vr, {"SH"});
}
bool CDicomVR::IsIntegerString(const CStringA& vr)
{
    return UpperOneOf(vr, {"IS"});
}
bool CDicomVR::IsLongString(const CStringA& vr)
{
    return UpperOneOf(vr, {"LO"});
}
bool CDicomVR::IsIntegerNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"SS", "US", "SL", "UL"});
}
bool CDicomVR::IsShortNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"SS", "US"});
}
bool CDicomVR::IsLongNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"SL", "UL"});
}
bool CDicomVR::IsSignedNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"SS", "SL"});
}

bool CDicomVR::IsNumber(const CStringA& vr)
{
    return UpperOneOf(vr, {"SS", "US", "SL", "UL", "FL", "FD", "OF", "IS", "DS"});
}

bool CDicomVR::IsAttributeTag(const CStringA& vr)
{
    return UpperOneOf(vr, {"AT"});
}
bool CDicomVR::IsDateTag(const CStringA& vr)
{
    return UpperOneOf(vr, {"DA"});
}
bool CDicomVR::IsTimeTag(const CStringA& vr)
{
    return UpperOneOf(vr, {"TM"});
}
bool CDicomVR::IsPersonNameTag(const CStringA& vr)
{
    return UpperOneOf(vr, {"PN"});
}

unsigned int CDicomVR::GetByteOrderUnit(const CStringA& vr)
{
    static const struct
    {
        const char* vr;
        unsigned int unit;
    } kUnits[] = {{"OW", 2}, {"SS", 2}, {"US", 2}, {"AT", 2}, {"SL", 4}, {"UL", 4}, {"FL", 4},
                  {"OF", 4}, {"OL", 4}, {"FD", 8}, {"OD", 8}, {"OV", 8}, {"SV", 8}, {"UV", 8}};
    for (const auto& u : kUnits)
        if (vr.Compare(u.vr) == 0) return u.unit;
    return 0;
}
