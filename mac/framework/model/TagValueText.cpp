/*
 * Drives the text value panels from one table, kRules, with a row per VR that names its typing
 * filter, its two editing flags and its help lines. The small queries and Filter look the VR up
 * through Rule and fall back to a neutral answer for a VR without a row. A stored value passes
 * through ToEditor into the view; Filter screens what is typed, Check judges the text on OK, and
 * FromEditor and Encode turn it back into stored bytes. Person names can take a side path through
 * SplitPersonName and JoinPersonName. Nothing here changes shared state, so each call depends on
 * its arguments and the constant table alone.
 */
#include "TagValueText.h"

#include "NSDicomString.h"
#include "NumberOfVR.h"

#include <cstring>
#include <initializer_list>

namespace
{
// One row of the table. An initializer_list does not own its elements, so rows belong at namespace
// scope, where the arrays behind the help lists last as long as the program.
struct PanelRule
{
    // The key Rule compares, exactly and with case. Each code has one row, so the order of the
    // rows does not matter.
    const char* vr;
    // Characters typing keeps; null: no filter.
    const char* keeps;
    // Also decides whether ToEditor and FromEditor convert line ends. A one-line VR passes through
    // them untouched.
    bool multiLine;
    // Set in every multi-line row as well; LO, PN and SH set it without being multi-line.
    bool encodes;
    // Lines of the help text after the heading, joined with CR LF; "" is an empty line.
    std::initializer_list<const char*> help;
};

// Backspace is listed with the typed characters so that a backspace that reaches the text as a
// character is kept, as the editors of this family have always done.
const PanelRule kRules[] = {
    {"AE", nullptr, false, false,
     {"AE Application Entity", "",
      "A text naming an application entity. Spaces before and after the name do not count.",
      "A value made only of spaces (no application named) must not be used.", "",
      "Default character repertoire without the control characters LF, FF, CR and ESC.", "",
      "Length: 16 bytes maximum"}},
    {"AS", "\b0123456789DWMY", false, false,
     {"AS Age String", "",
      "An age written as nnnD, nnnW, nnnM or nnnY: a number of days (D), weeks (W), months (M) or",
      "years (Y). Example: 018M for an age of 18 months.", "",
      "Characters: 0 to 9, D, W, M and Y.", "", "Length: 4 bytes fixed"}},
    {"CS", "\b _/\\-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, false,
     {"CS Code String", "",
      "A code: spaces before and after it do not count. Several codes are separated by a backslash.", "",
      "Characters: upper-case letters, 0 to 9, space and underscore.", "", "Length: 16 bytes maximum"}},
    {"DA", "\b.0123456789", false, false,
     {"DA Date", "",
      "A date written as yyyymmdd: four digits of the year, two of the month (01 to 12) and two of the",
      "day of the month (01 to 31). Example: 20230105 for the 5th of January 2023. The older form",
      "yyyy.mm.dd is read as well.", "", "Characters: 0 to 9 (and \".\" in the older form).", "",
      "Length: 8 bytes fixed"}},
    {"DS", "\b0123456789.Ee+-\\", false, false,
     {"DS Decimal String", "",
      "A number written in fixed point (an optional sign, digits and an optional decimal point) or in",
      "floating point (the same followed by E or e and the exponent). Spaces may come before and after",
      "the number, never inside it.", "", "Characters: 0 to 9, +, -, E, e and \".\".", "",
      "Length: 16 bytes maximum"}},
    {"DT", "\b.0123456789+-", false, false,
     {"DT Date Time", "",
      "A date and time written as YYYYMMDDHHMMSS.FFFFFF&ZZXX: year, month, day, hours, minutes, seconds",
      "and fractions of a second, then the offset from Coordinated Universal Time as & (+ or -), hours",
      "and minutes. Parts at the right may be left out. Example: 20230105120000.5+0100.", "",
      "Characters: 0 to 9, +, - and \".\".", "", "Length: 26 bytes maximum"}},
    {"FL", nullptr, false, false,
     {"FL Floating Point Single", "",
      "A binary floating-point number of single precision (IEEE 754, 32 bits).", "",
      "Length: 4 bytes fixed"}},
    {"FD", nullptr, false, false,
     {"A binary floating-point number of double precision (IEEE 754, 64 bits)."}},
    {"IS", "\b0123456789+-", false, false,
     {"IS Integer String", "",
      "A whole number in decimal: an optional sign followed by digits, from -2147483648 to 2147483647.",
      "Spaces may come before and after the number.", "", "Characters: 0 to 9, + and -.", "",
      "Length: 12 bytes maximum"}},
    {"LO", "", false, true,
     {"LO Long String", "",
      "A text of one line. Spaces before and after it may be dropped. No backslash (it separates",
      "values) and no control character but ESC.", "",
      "Default character repertoire and/or the one of Specific Character Set (0008,0005).", "",
      "Length: 64 chars maximum"}},
    {"LT", nullptr, true, true,
     {"LT Long Text", "",
      "A text of one or more paragraphs. Trailing spaces may be dropped; spaces at the start count.",
      "The backslash is an ordinary character here.", "",
      "Default character repertoire and/or the one of Specific Character Set (0008,0005), with the",
      "control characters LF, FF, CR and ESC.", "", "Length: 10240 chars maximum"}},
    {"PN", nullptr, false, true,
     {"PN Person Name", "",
      "A person's name in up to five components separated by \"^\": family name, given name, middle",
      "name, prefix and suffix. Up to three component groups (alphabetic, ideographic, phonetic) are",
      "separated by \"=\". Components left empty at the end are left out with their separators.",
      "Example: Doe^Jane^^Dr for Dr Jane Doe.", "",
      "Default character repertoire and/or the one of Specific Character Set (0008,0005), without",
      "control characters but ESC.", "", "Length: 64 chars maximum per component group"}},
    {"SH", nullptr, false, true,
     {"SH Short String", "",
      "A short text of one line. Spaces before and after it may be dropped. No backslash (it separates",
      "values) and no control character but ESC.", "",
      "Default character repertoire and/or the one of Specific Character Set (0008,0005).", "",
      "Length: 16 chars maximum"}},
    {"SS", nullptr, false, false,
     {"SS Signed Short", "",
      "A signed binary whole number of 16 bits in two's complement, from -32768 to 32767."}},
    {"SL", nullptr, false, false,
     {"SL Signed Long", "",
      "A signed binary whole number of 32 bits in two's complement, from -2147483648 to 2147483647.", "",
      "Length: 4 bytes fixed"}},
    {"ST", nullptr, true, true,
     {"ST Short Text", "",
      "A text of one or more paragraphs. Trailing spaces may be dropped; spaces at the start count.",
      "The backslash is an ordinary character here.", "",
      "Default character repertoire and/or the one of Specific Character Set (0008,0005), with the",
      "control characters LF, FF, CR and ESC.", "", "Length: 1024 chars maximum"}},
    {"TM", "\b0123456789.:", false, false,
     {"TM Time", "",
      "A time of day written as hhmmss.frac: hours hh from 00 to 23, minutes mm from 00 to 59,",
      "seconds ss from 00 to 60 and up to six digits of a fraction of a second after the point.",
      "Midnight is 0000. Parts at the right may be left out, and trailing spaces may follow.",
      "Examples: 070907.0705 (7 hours, 9 minutes, 7.0705 seconds), 1010 (10 hours 10 minutes),",
      "021 (an error: the minutes are incomplete).",
      "The older form hh:mm:ss.frac is read as well.", "", "Characters: 0 to 9 and \".\".", "",
      "Length: 16 bytes maximum"}},
    {"UL", nullptr, false, false,
     {"UL Unsigned Long", "", "An unsigned binary whole number of 32 bits, from 0 to 4294967295."}},
    {"US", nullptr, false, false,
     {"US Unsigned Short", "", "An unsigned binary whole number of 16 bits, from 0 to 65535."}},
    {"UC", nullptr, true, true,
     {"UC Unlimited Characters", "",
      "A text of any length. Trailing spaces may be dropped. Several values are separated by a",
      "backslash.", "",
      "Default character repertoire and/or the one of Specific Character Set (0008,0005).", "",
      "Length: 2^32-2 chars maximum"}},
    {"UI", "\b0123456789.", false, false,
     {"UI Unique Identifier (UID)", "",
      "A dotted list of numbers that identifies something uniquely, such as 1.2.840.10008.1.2.", "",
      "Characters: 0 to 9 and \".\".", "", "Length: 64 bytes maximum"}},
    {"UR", nullptr, true, true,
     {"UR Universal Resource Identifier or", "Universal Resource Locator", "",
      "An address of a resource (RFC 3986). Spaces at the start are not allowed; trailing spaces",
      "do not count. Only one value.", "",
      "The characters RFC 3986 allows.", "", "Length: 2^32-2 chars maximum"}},
    {"UT", nullptr, true, true,
     {"UT Unlimited Text", "",
      "A text of one or more paragraphs of any length. Trailing spaces may be dropped; spaces at the",
      "start count. The backslash is an ordinary character here.", "",
      "Default character repertoire and/or the one of Specific Character Set (0008,0005), with the",
      "control characters LF, FF, CR and ESC.", "", "Length: 2^32-2 chars maximum"}},
};

// The result points into the constant table and stays valid for good. Null means that the VR has
// no panel, and every caller has to test for it.
const PanelRule* Rule(const std::string& vr)
{
    // The reference matters: with a copy as loop variable, the returned address would point to a
    // local that is gone.
    for (const auto& r : kRules)
        if (vr == r.vr) return &r;
    return nullptr;
}

// Characters, not bytes: a UTF-8 continuation byte does not start one.
size_t Characters(const std::string& text)
{
    // For example, "é" is the bytes C3 A9. C3 & C0 gives C0 and counts, A9 & C0 gives 80 and does
    // not, so the result is 1 where size() is 2.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Positions in skip are not looked at, so the caller must test them itself. An empty text passes
// too, which is why the callers fix the length first. "2023.01.05" with {4, 7} passes because the
// two points stand at the skipped positions.
bool AllDigits(const std::string& text, std::initializer_list<size_t> skip = {})
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        bool skipped = false;
        for (size_t s : skip) skipped = skipped || s == i;
        if (!skipped && (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

// Replaces from left to right without looking again at what it inserted. The text in from must not
// be empty, since an empty one is found at every position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text. Turning "\n" into "\r\n" depends on this: a
    // search from the same place would find the new "\n" again and go on forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

namespace TagValueText
{
// A new row in kRules is enough to make this true. Check has branches of its own and does not
// follow the table.
bool HasPanel(const std::string& vr)
{
    return Rule(vr) != nullptr;
}

bool IsMultiLine(const std::string& vr)
{
    const PanelRule* r = Rule(vr);
    return r && r->multiLine;
}

bool EncodesResult(const std::string& vr)
{
    const PanelRule* r = Rule(vr);
    return r && r->encodes;
}

// Tests the pointer and not the text behind it, because the empty list of LO is a filter as well:
// the one that drops backslashes.
bool HasFilter(const std::string& vr)
{
    const PanelRule* r = Rule(vr);
    return r && r->keeps;
}

// Screens single characters and not their order: DA turns "2023-01-05" into "20230105", while AS
// lets "M81" through and leaves its form to Check. A null list returns the text as it is, an empty
// list drops backslashes, and any other list keeps what it names. With such a list NUL needs its
// own test, because strchr also finds the terminator of the list.
std::string Filter(const std::string& vr, const std::string& text)
{
    const PanelRule* r = Rule(vr);
    if (!r || !r->keeps) return text;
    std::string kept;
    if (!*r->keeps) // LO: everything but the backslash, which separates values
    {
        for (char c : text)
            if (c != '\\') kept += c;
        return kept;
    }
    // The lists are ASCII, so every byte of a multi-byte character is dropped with it.
    for (char c : text)
        if (c != '\0' && std::strchr(r->keeps, c)) kept += c;
    return kept;
}

// Each VR with a form of its own returns inside its branch, so the number test at the end is
// reached by the others alone. Whether the character set can hold the text is not asked here;
// Encode answers that.
std::string Check(const std::string& vr, const std::string& text)
{
    if (vr == "AE")
    {
        // An empty text has no character other than a space either, so it is refused with the same
        // message. AS and DA, in contrast, accept an empty text.
        if (text.find_first_not_of(' ') == std::string::npos)
            return "The value made of spaces, meaning\n \"no application name specified\",\n shall not be used.";
        return {};
    }
    if (vr == "AS")
    {
        if (text.empty()) return {};
        // Counts characters, so "18M" gets the hint about a leading 0. A text of four characters
        // but more bytes, such as "0é1Y", passes on to the next test and fails there on its size.
        if (Characters(text) != 4)
            return "The length must be 4 bytes.\n (You can use '0' in the start of the age)";
        // The size test comes first so that text[3] and the substring exist. The final text[3]
        // rejects a NUL, which strchr would match with the end of "DWMY". "018M" passes; "18MM"
        // fails on its third character and "018m" on its unit.
        if (text.size() == 4 && AllDigits(text.substr(0, 3)) && std::strchr("DWMY", text[3]) && text[3])
            return {};
        // The help text doubles as the refusal. It works as one because AS has a row in kRules:
        // for a VR without a row Help returns an empty text, which means accepted. The same holds
        // for DA.
        return Help(vr);
    }
    if (vr == "DA")
    {
        // yyyymmdd, or the older yyyy.mm.dd; month and day are not checked against their ranges.
        if (text.empty() || (text.size() == 8 && AllDigits(text)) ||
            (text.size() == 10 && text[4] == '.' && text[7] == '.' && AllDigits(text, {4, 7})))
            return {};
        return Help(vr);
    }
    // The two calls belong together: the range is asked only of VRs that NumberOfVR counts as
    // numbers, and all others fall through to acceptance.
    if (NumberOfVR::isNumberVR(vr) && !NumberOfVR::fits(vr, text)) return NumberOfVR::rangeMessage(vr);
    return {};
}

// Every line gets its CR LF, the last one included, so the text ends in a line break. A VR without
// a row gives an empty text.
std::string Help(const std::string& vr)
{
    const PanelRule* r = Rule(vr);
    if (!r) return {};
    std::string help;
    for (const char* line : r->help) (help += line) += "\r\n";
    return help;
}

// Converts whole CR LF pairs. A CR that stands alone stays in the text.
std::string ToEditor(const std::string& vr, const std::string& value)
{
    return IsMultiLine(vr) ? ReplaceAll(value, "\r\n", "\n") : value;
}

// Pairs are first folded to LF and then every LF is expanded, so that a CR LF already in the text,
// perhaps pasted, does not become CR CR LF. "a\r\nb\nc" turns into "a\nb\nc" and then into
// "a\r\nb\r\nc".
std::string FromEditor(const std::string& vr, const std::string& text)
{
    return IsMultiLine(vr) ? ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\n", "\r\n") : text;
}

std::optional<std::string> Encode(const std::string& text, const std::string& charset, const std::string& vr)
{
    // An empty text must leave before the conversion, whose empty result is read below as a
    // failure. Otherwise clearing a value would be refused.
    if (text.empty()) return std::string();
    const CStringA bytes = NSDicomString::getCString_ofCodepage(CStringA(text.c_str()), charset.c_str(),
                                                                vr.empty() ? nullptr : vr.c_str());
    // The conversion gives the empty text when the set lacks a character.
    if (bytes.IsEmpty()) return std::nullopt;
    return std::string(static_cast<const char*>(bytes), size_t(bytes.GetLength()));
}

std::string EncodeRefusal(const std::string& charset)
{
    const std::string set = charset.empty() ? std::string("the default repertoire") : charset;
    return "The text holds characters that the character set of the data set (" + set +
           ") cannot write.\n Change them, or cancel.";
}

// An "=" anywhere, even at the end, sends the name to the single field, because the five fields
// have no place for a second group.
bool UsesNameFields(const std::string& name)
{
    return !name.empty() && name.find('=') == std::string::npos;
}

// Takes one component group; an "=" would be kept as an ordinary character. "Doe^Jane^^Dr" gives
// "Doe", "Jane", "", "Dr" and "", and components that are not present stay empty.
NameParts SplitPersonName(const std::string& name)
{
    NameParts parts;
    size_t current = 0;
    for (char c : name)
    {
        if (c == '^')
        {
            // The increment comes before the comparison, so current is always below 5 when a
            // character is appended. In "A^B^C^D^E^F" the fifth "^" raises it to 5 and ends the
            // loop, and "F" is dropped.
            if (++current == parts.size()) break; // a fifth "^" closed the suffix
            continue;
        }
        parts[current] += c;
    }
    return parts;
}

// Empty components inside the name keep their separators, as the position tells what a component
// is. "Doe", "Jane", "", "Dr", "" becomes "Doe^Jane^^Dr^" and loses the last "^"; five empty parts
// give an empty name.
std::string JoinPersonName(const NameParts& parts)
{
    std::string name = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) (name += '^') += parts[i];
    while (!name.empty() && name.back() == '^') name.pop_back();
    return name;
}
} // namespace TagValueText
