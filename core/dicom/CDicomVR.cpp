/*
 * Stores an element's VR text and a guessed one, guesses a VR from value bytes, and answers which
 * classes a code belongs to. The class questions end in CodeFlags, which looks up a table built at
 * compile time from the code lists below. Both texts are written through Store, apart from a
 * shortcut in SetVR, and sit inline or in a pair of long strings made on demand. GetPossibleVR
 * guesses once through FindPossibleVR and then reuses the stored result.
 */
#include "CDicomVR.h"

#include <cctype>
#include <cstdint>
#include <cstring>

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

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The codes of g_szVRTable.
constexpr char kKnownCodes[] =
    "AE AS AT CS DA DS DT FL FD IS LO LT PN SH SL SS ST SV TM UC UI UL UN UR US UT UV "
    "OB OD OF OL OV OW SQ";

struct CodeClass
{
    const char* codes;
    unsigned int flag;
};

// Which codes each class test names; a code in no list has only kKnown (when in the VR table) or nothing.
constexpr CodeClass kClasses[] = {
    {"AT OF FL FD OD OL OV SL SS SV UL US UV OB OW SQ", CDicomVR::kNotAlphaNumeric},
    {"OB OW", CDicomVR::kBinary},
    {"SQ", CDicomVR::kSequence},
    {"DS", CDicomVR::kDecimalString},
    {"FL OF FD", CDicomVR::kDecimalNumber},
    {"FL OF", CDicomVR::kFloatNumber},
    {"FD", CDicomVR::kDoubleNumber},
    {"SH", CDicomVR::kShortString},
    {"IS", CDicomVR::kIntegerString},
    {"LO", CDicomVR::kLongString},
    {"SS US SL UL", CDicomVR::kIntegerNumber},
    {"SS US", CDicomVR::kShortNumber},
    {"SL UL", CDicomVR::kLongNumber},
    {"SS SL", CDicomVR::kSignedNumber},
    {"SS US SL UL FL FD OF IS DS", CDicomVR::kNumber},
    {"AT", CDicomVR::kAttributeTag},
    {"DA", CDicomVR::kDateTag},
    {"TM", CDicomVR::kTimeTag},
    {"PN", CDicomVR::kPersonNameTag},
};

struct CodeTable
{
    unsigned int flags[26 * 26] = {};
};

// Codes in the lists are parted by exactly one blank, so the step is 3, or 2 at the last code to
// land on the terminator. A code's place is its first letter times 26 plus its second: DS is 3 *
// 26 + 18 = 96. A new VR has to be added to kKnownCodes as well as to g_szVRTable, since nothing
// ties the two together.
constexpr CodeTable MakeCodeTable()
{
    CodeTable table;
    for (const char* p = kKnownCodes; p[0] && p[1]; p += p[2] ? 3 : 2)
        table.flags[(p[0] - 'A') * 26 + (p[1] - 'A')] |= CDicomVR::kKnown;
    for (const CodeClass& c : kClasses)
        for (const char* p = c.codes; p[0] && p[1]; p += p[2] ? 3 : 2)
            table.flags[(p[0] - 'A') * 26 + (p[1] - 'A')] |= c.flag;
    return table;
}

char UpperByte(char c)
{
    return static_cast<char>(toupper(static_cast<signed char>(c)));
}

// Line breaks, tabs and null padding count as binary too; bytes 0x80 to 0xC0 count as text.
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

// Callers must have checked that the bytes are digits; nothing is tested here.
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
        // The sign picks the type: bytes FF FF read as -1 and give SS, while 01 00 gives US on a
        // little-endian host. If a VR that is no integer type is already set, GetIntegerValue
        // yields 0 and the guess is US.
        if (anyBinary) return vr.GetIntegerValue(value, 2) < 0 ? "SS" : "US";
        return allDigitsOrSpaces ? "IS" : "CS";
    case 4:
    {
        if (anyBinary) return vr.GetIntegerValue(value, 4) < 0 ? "SL" : "UL";
        // Three digits or blanks and a unit letter are an age, such as "045Y". This is tested
        // first, since the letter would otherwise make the value CS.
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
        // The tests above leave eight plain digits. A month of 13 or a year of 1850 turns the
        // guess into CS, while a month or day of 00 still passes as DA.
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
    // Only the first six places are checked, as hours, minutes and seconds: "123456" is TM, and so
    // is a longer run of digits that starts that way. "993456" falls through to IS.
    if (allDigitsOrSpaces && PairValue(value, length, 0) <= 24 && PairValue(value, length, 2) <= 60 &&
        PairValue(value, length, 4) <= 60)
        return "TM";

    unsigned int counts[256] = {};
    for (unsigned int i = 0; i < length; ++i)
        ++counts[value[i]];
    auto count = [&](char c) { return counts[static_cast<unsigned char>(c)]; };
    // The caret lies in the byte range of the next loop, so it has to be tested first.
    if (count('^')) return "PN";
    // A letter or other byte from 0x41 to 0xBF rules out a number or time. E, e and the backslash
    // are let through, because decimal strings use them for exponents and to part values.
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

// The assignment can read m_pLongTexts because the member initialisers have already made it null
// and both texts empty.
CDicomVR::CDicomVR(const CDicomVR& other)
{
    *this = other;
}

CDicomVR& CDicomVR::operator=(const CDicomVR& other)
{
    if (this == &other) return *this;
    Store(0, other.VRText());
    Store(1, other.PossibleText());
    return *this;
}

CDicomVR::~CDicomVR()
{
    delete[] m_pLongTexts;
}

void CDicomVR::Store(int slot, const char* text)
{
    char* inlineText = slot == 0 ? m_szVR : m_szPossibleVR;
    const size_t length = text ? strlen(text) : 0;
    if (length < size_t(kInline))
    {
        // The text may be this object's own long one: copied before that is emptied.
        char copy[kInline] = {};
        if (length) memcpy(copy, text, length);
        memcpy(inlineText, copy, kInline);
        if (m_pLongTexts) m_pLongTexts[slot].Empty();
        return;
    }
    if (!m_pLongTexts) m_pLongTexts = new CStringA[2];
    // The text may be this slot's own long string: the temporary is complete before the assignment
    // replaces it.
    m_pLongTexts[slot] = CStringA(text);
    // An inline text has at most seven bytes, so its eighth byte is 0; a 1 there sends readers to
    // the long string. The first byte is 0 for a long text, which is why HasVR looks at both.
    memset(inlineText, 0, kInline);
    inlineText[kInline - 1] = 1;
}

void CDicomVR::SetVR(const CStringA& vr)
{
    SetVR(vr.GetString());
}

void CDicomVR::SetVR(const char* vr)
{
    // Set for every element read: a code that is already two capitals is taken as it is, with no
    // string made; anything else is upper-cased as text.
    if (vr && IsCapital(vr[0]) && IsCapital(vr[1]) && !vr[2])
    {
        m_szVR[0] = vr[0];
        m_szVR[1] = vr[1];
        memset(m_szVR + 2, 0, kInline - 2);
        if (m_pLongTexts) m_pLongTexts[0].Empty();
    }
    else
        Store(0, Upper(CStringA(vr)));
}

CStringA CDicomVR::GetVR() const
{
    return CStringA(HasVR() ? VRText() : PossibleText());
}

void CDicomVR::SetPossibleVR(const CStringA& vr)
{
    Store(1, Upper(vr));
}

// The first guess sticks: later calls ignore their value bytes until Clear, SetPossibleVR or a
// direct FindPossibleVR changes the stored text.
CStringA CDicomVR::GetPossibleVR(unsigned char* value, unsigned int length, bool longLength)
{
    if (HasVR()) return CStringA(VRText());
    if (!PossibleText()[0]) FindPossibleVR(value, length, longLength);
    return CStringA(PossibleText());
}

bool CDicomVR::FindPossibleVR(unsigned char* value, unsigned int length, bool longLength)
{
    const char* guess;
    // An undefined length, 0xFFFFFFFF, has to be caught before the loops below, which would
    // otherwise run through that many bytes.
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
    Store(1, guess);
    return true;
}

// The result is signed whatever the VR: a US value of 65535 in two bytes comes back as -1. memcpy
// is used because value bytes need not be aligned. An empty VR is let through, since
// GuessShortValue calls this before one is known.
int CDicomVR::GetIntegerValue(unsigned char* value, unsigned int size) const
{
    if (!value || (HasVR() && !(Flags() & kIntegerNumber))) return 0;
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
    return strcmp(VRText(), Upper(vr)) == 0;
}

void CDicomVR::Clear()
{
    Store(0, nullptr);
    Store(1, nullptr);
}

bool CDicomVR::IsValidVR(const CStringA& vr)
{
    return IsValidVR(vr.GetString());
}

bool CDicomVR::IsValidVR(const char* text)
{
    // Asked for every element read and written: two capitals index a 26 x 26 table of the known codes.
    return CodeFlags(text, false) & kKnown;
}

bool CDicomVR::IsVRCode(const CStringA& vr)
{
    return IsVRCode(vr.GetString());
}

bool CDicomVR::IsVRCode(const char* text)
{
    return text && IsCapital(text[0]) && IsCapital(text[1]) && !text[2];
}

// This is a negative test, so codes without the flag pass too: UN, unknown codes and lower-case
// text all count as alphanumeric.
bool CDicomVR::IsAlphaNumeric(const CStringA& vr)
{
    return !(CodeFlags(vr, false) & kNotAlphaNumeric);
}

bool CDicomVR::IsBinary(const CStringA& vr)
{
    return CodeFlags(vr, true) & kBinary;
}
bool CDicomVR::IsSequence(const CStringA& vr)
{
    return CodeFlags(vr, true) & kSequence;
}
bool CDicomVR::IsDecimalString(const CStringA& vr)
{
    return CodeFlags(vr, true) & kDecimalString;
}
bool CDicomVR::IsDecimalNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kDecimalNumber;
}
bool CDicomVR::IsFloatNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kFloatNumber;
}
bool CDicomVR::IsDoubleNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kDoubleNumber;
}
bool CDicomVR::IsShortString(const CStringA& vr)
{
    return CodeFlags(vr, true) & kShortString;
}
bool CDicomVR::IsIntegerString(const CStringA& vr)
{
    return CodeFlags(vr, true) & kIntegerString;
}
bool CDicomVR::IsLongString(const CStringA& vr)
{
    return CodeFlags(vr, true) & kLongString;
}
bool CDicomVR::IsIntegerNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kIntegerNumber;
}
bool CDicomVR::IsShortNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kShortNumber;
}
bool CDicomVR::IsLongNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kLongNumber;
}
bool CDicomVR::IsSignedNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kSignedNumber;
}
bool CDicomVR::IsNumber(const CStringA& vr)
{
    return CodeFlags(vr, true) & kNumber;
}
bool CDicomVR::IsAttributeTag(const CStringA& vr)
{
    return CodeFlags(vr, true) & kAttributeTag;
}
bool CDicomVR::IsDateTag(const CStringA& vr)
{
    return CodeFlags(vr, true) & kDateTag;
}
bool CDicomVR::IsTimeTag(const CStringA& vr)
{
    return CodeFlags(vr, true) & kTimeTag;
}
bool CDicomVR::IsPersonNameTag(const CStringA& vr)
{
    return CodeFlags(vr, true) & kPersonNameTag;
}

// The bytes are checked in order, so a shorter text is not read past its terminator. Exactly two
// letters are required, and without upperFirst they must be capitals already. The capital test
// also keeps the index within 0 to 675.
unsigned int CDicomVR::CodeFlags(const char* text, bool upperFirst)
{
    static constexpr CodeTable kTable = MakeCodeTable();
    if (!text || !text[0] || !text[1] || text[2]) return 0;
    const char a = upperFirst ? UpperByte(text[0]) : text[0], b = upperFirst ? UpperByte(text[1]) : text[1];
    if (!IsCapital(a) || !IsCapital(b)) return 0;
    return kTable.flags[(a - 'A') * 26 + (b - 'A')];
}

// A four-byte US value is thus swapped as two units of 2, and a single FD value as one unit of 8.
// SQ, UN and unknown codes give 0 as well.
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
