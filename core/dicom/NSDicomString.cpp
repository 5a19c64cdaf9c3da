/*
 * Converts between DICOM text bytes and UTF-8, choosing the route by the character set. Sets with
 * code extensions go through Iso2022Codec; others are mapped to a code page, then to its iconv
 * name for IconvConverter. Person names containing "=" take a third route, where the groups are
 * decoded one by one, each under its own value of the set. A conversion that fails as a whole
 * gives an empty string, just as empty input does.
 */
#include "NSDicomString.h"

#include "DicomCharset.h"
#include "IconvConverter.h"
#include "Iso2022Codec.h"

#include <array>
#include <string>
#include <string_view>

namespace
{
CStringA ToCString(const std::string& s)
{
    return CStringA(s.c_str(), static_cast<unsigned long>(s.size()));
}

// Splits at the first separator: (before, after); without one, both halves are the whole text, as
// the component-group rule of a single-valued character set needs.
std::array<std::string, 3> SplitCharsetInThree(std::string value)
{
    // A leading "\" means an empty first value: "\ISO_IR 144" becomes "ISO_IR 100\ISO_IR 144" and
    // gives ISO_IR 100, ISO_IR 144, ISO_IR 144.
    if (!value.empty() && value.front() == '\\') value = "ISO_IR 100" + value;
    size_t first = value.find('\\');
    std::string v1 = value.substr(0, first);
    std::string rest = first == std::string::npos ? value : value.substr(first + 1);
    size_t second = rest.find('\\');
    std::string v2 = rest.substr(0, second);
    std::string v3 = second == std::string::npos ? rest : rest.substr(second + 1);
    // Gaps are filled from the left, so the order matters: an empty character set ends as three
    // times ISO_IR 100.
    if (v1.empty()) v1 = "ISO_IR 100";
    if (v2.empty()) v2 = v1;
    if (v3.empty()) v3 = v2;
    return {v1, v2, v3};
}

// Searches from the start after each removal, so an occurrence formed by the joined ends goes too.
// The text to remove must not be empty, or the loop would not end.
std::string RemoveAll(std::string text, std::string_view what)
{
    for (size_t pos; (pos = text.find(what)) != std::string::npos;)
        text.erase(pos, what.size());
    return text;
}

// Person-name component groups of a character set without code extensions: each group with the
// code page of the value at its position.
CStringA DecodeComponentGroups(std::string_view bytes, const char* charset)
{
    const auto values = SplitCharsetInThree(charset ? charset : "");
    size_t eq1 = bytes.find('=');
    // Relies on the caller having found an "=": without one, eq1 + 1 would wrap to 0.
    size_t eq2 = bytes.find('=', eq1 + 1);
    std::array<std::string_view, 3> groups = {
        bytes.substr(0, eq1),
        bytes.substr(eq1 + 1, eq2 == std::string_view::npos ? std::string_view::npos : eq2 - eq1 - 1),
        eq2 == std::string_view::npos ? std::string_view() : bytes.substr(eq2 + 1)};
    // A third group takes everything after the second "=", further "=" included; with a single "="
    // no second separator is written.
    const int groupCount = eq2 == std::string_view::npos ? 2 : 3;
    std::string result;
    for (int g = 0; g < groupCount; ++g)
    {
        // The separator is written even when a group is empty or fails to decode, so later groups
        // keep their position: an undecodable middle group gives "A==C".
        if (g > 0) result += '=';
        unsigned int codePage = NSDicomString::getCodePage(values[g].c_str());
        std::string group(groups[g]);
        // ESC $ ) C is an ISO 2022 designation, not text; it is cut out because the group is read
        // in one fixed code page.
        if (codePage == 949 || codePage == 51949) group = RemoveAll(group, "\x1b$)C");
        if (!group.empty())
            result += NSDicomString::getStringSimple_ofCodepage(group.c_str(), codePage).GetString();
    }
    return ToCString(result);
}
} // namespace

unsigned short NSDicomString::getCodePage(const char* charset)
{
    return static_cast<unsigned short>(CharsetTableCodePage(charset));
}

const char* NSDicomString::getNSEncoding(const char* charset)
{
    return CodePageEncodingName(getCodePage(charset));
}

CStringA NSDicomString::getStringSimple_ofCodepage(const char* bytes, unsigned int codePage)
{
    std::string out;
    if (!bytes || !IconvConverter::Convert(CodePageEncodingName(codePage), "UTF-8", bytes, out))
        return CStringA();
    return ToCString(out);
}

// Unlike getString_ofCodepage, this takes the code page from CStringCodePageToUINTCodePage and
// does not split component groups.
CStringA NSDicomString::getDisplayString_ofCharset(const char* bytes, const CStringA& charset, const char* vr)
{
    if (!bytes || !*bytes) return CStringA();
    return Iso2022Codec::UsesCodeExtensions(charset.GetString())
               ? getString_ofCodepage(bytes, charset.GetString(), vr)
               : getStringSimple_ofCodepage(bytes, CStringCodePageToUINTCodePage(charset));
}

CStringA NSDicomString::getString_ofCodepage(const char* bytes, const char* charset, const char* vr)
{
    if (!bytes) return CStringA();
    std::string_view text(bytes);
    if (Iso2022Codec::UsesCodeExtensions(charset))
    {
        const auto delimiters = Iso2022Codec::DelimitersForVR(vr);
        std::string out;
        // A person name keeps the component groups that decode; other text is all or nothing.
        Iso2022Codec::Decode(text, charset, delimiters, out);
        return ToCString(out);
    }
    // The trimmed copy serves only the search for "="; the decoding gets the bytes with their
    // spaces.
    CStringA trimmed(bytes);
    trimmed.Trim();
    if (trimmed.Find('=') < 0 || Iso2022Codec::DelimitersForVR(vr) != Iso2022Codec::Delimiters::PersonName)
        return getStringSimple_ofCodepage(bytes, getCodePage(charset));
    return DecodeComponentGroups(text, charset);
}

CStringA NSDicomString::getCString_ofCodepage(const CStringA& text, const char* charset, const char* vr)
{
    std::string out;
    std::string_view utf8(text.GetString());
    bool ok = Iso2022Codec::UsesCodeExtensions(charset)
                  ? Iso2022Codec::Encode(utf8, charset, Iso2022Codec::DelimitersForVR(vr), out)
                  : IconvConverter::Convert("UTF-8", getNSEncoding(charset), utf8, out);
    // Whatever a failed conversion left in out is dropped, so no half-encoded text is returned.
    return ok ? ToCString(out) : CStringA();
}

CStringA NSDicomString::addPathSymbol(const CStringA& path)
{
    CStringA result(path);
    // The empty test has to come first, as it guards the index GetLength() - 1.
    if (result.IsEmpty() || result[result.GetLength() - 1] != '/') result += '/';
    return result;
}
