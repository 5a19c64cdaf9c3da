/*
 * Implements a UTF-16 string whose positions and lengths count 16-bit units, with int indexes that
 * are clamped or rejected before they reach std::u16string. Null text pointers are mostly taken as
 * empty text. UTF-8 is converted by the local helpers, the system code page by Windows1252. The
 * formatting calls all end in FormatV, which parses the format itself, passes numbers to snprintf
 * and pads text through Pad.
 */
#include "CString.h"

#include "CStringA.h"
#include "Windows1252.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
// Counts units up to the first NUL, with null counting as 0.
size_t Length(const char16_t* s)
{
    return s ? std::char_traits<char16_t>::length(s) : 0;
}

bool IsSpace(char16_t c)
{
    // The range from tab to carriage return covers line feed, vertical tab and form feed too; the
    // last two are the no-break space and the ideographic space.
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x3000;
}

// Simple case mapping for Latin-1, Latin Extended-A, Greek and Cyrillic, the
// scripts the interface texts use; other units are left as they are.
char16_t ToUpper(char16_t c)
{
    if (c >= u'a' && c <= u'z') return c - 32;
    // 0xF7 is the division sign, which sits among the letters but has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    // The capital of this letter lies outside Latin-1, so the offset of 32 cannot reach it.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149)
    {
        // Latin Extended-A stores capital and small letter side by side. In these two runs the
        // even unit is the small one, so 0x13A becomes 0x139; elsewhere the odd unit is, so 0x101
        // becomes 0x100.
        const bool oddIsLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddIsLower ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    // 0x3C2 is the final sigma; subtracting 32 would give 0x3A2, which is no letter, so it stays
    // unchanged.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    // Accented Greek vowels lie at other distances from their capitals: 0x3AD minus 37 is 0x388,
    // while 0x3AC needs its own case.
    if (c >= 0x3AC && c <= 0x3AF) return c == 0x3AC ? 0x386 : c - 37;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

char16_t ToLower(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Must come before the range test below, which would otherwise take this even unit for a
    // capital and return 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149)
    {
        const bool oddIsLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddIsLower ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);

std::u16string DecodeUtf8(std::string_view utf8)
{
    std::u16string out;
    AppendUtf8AsUtf16(out, utf8);
    return out;
}

// Appends to out without clearing it. The lead byte gives the sequence length n and the first bits
// of the code point, and each continuation byte adds six more: C3 A9 starts with 3 and ends as
// 0xE9. Bad input never stops the loop; it leaves U+FFFD in its place.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view s)
{
    size_t i = 0;
    while (i < s.size())
    {
        const auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (b < 0x80)
            cp = b;
        else if ((b & 0xE0) == 0xC0)
            n = 2, cp = b & 0x1F;
        else if ((b & 0xF0) == 0xE0)
            n = 3, cp = b & 0x0F;
        else if ((b & 0xF8) == 0xF0)
            n = 4, cp = b & 0x07;
        // A stray continuation byte or an impossible lead byte matched no branch above, so n is
        // still 1 and the byte is rejected here.
        bool ok = b < 0x80 || n > 1;
        if (n > 1)
        {
            // Checked before the loop so that a sequence cut off by the end of the input is not
            // read past it.
            if (i + n > s.size()) ok = false;
            for (size_t k = 1; ok && k < n; ++k)
            {
                const auto c = static_cast<unsigned char>(s[i + k]);
                if ((c & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (c & 0x3F);
            }
            const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            // Rejects code points written with more bytes than they need, such as C0 80 for 0, as
            // well as surrogates and values above the Unicode limit. The table is indexed by the
            // sequence length.
            if (ok && (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        }
        if (!ok)
        {
            out.push_back(0xFFFD);
            // Steps over one byte only, so that valid text inside the failed sequence survives: E2
            // 41 gives U+FFFD followed by "A".
            ++i;
            continue;
        }
        if (cp >= 0x10000)
        {
            // Code points beyond 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, whose
            // upper ten bits give 0xD83D and lower ten 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(cp));
        i += n;
    }
}

// Joins surrogate pairs into one code point before encoding and writes a lone surrogate as U+FFFD,
// so the result is well-formed UTF-8 whatever the string holds.
std::string EncodeUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low half has been used up here; without this step the loop would meet it again
            // as a lone surrogate.
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// The width is a minimum counted in UTF-16 units: longer text is appended whole, never cut.
void Pad(std::u16string& out, std::u16string_view body, int width, bool left)
{
    const int pad = width > static_cast<int>(body.size()) ? width - static_cast<int>(body.size()) : 0;
    if (!left) out.append(pad, u' ');
    out.append(body);
    if (left) out.append(pad, u' ');
}
} // namespace

// A std::u16string cannot be built from a null pointer, so null is turned into empty text first.
CString::CString(const char16_t* text) : m_str(text ? text : u"") {}

// Copies exactly length units without looking for a NUL, so the caller must have that many
// readable. A zero or negative length gives an empty string.
CString::CString(const char16_t* text, int length)
{
    if (text && length > 0) m_str.assign(text, static_cast<size_t>(length));
}

CString::CString(char16_t ch, int repeat)
{
    if (repeat > 0) m_str.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const char* text) : m_str(Windows1252::Decode(text ? text : "")) {}

CString::CString(const CStringA& text) : m_str(Windows1252::Decode(text.GetString())) {}

CString CString::FromUtf8(std::string_view utf8)
{
    return CString(DecodeUtf8(utf8));
}

std::string CString::ToUtf8() const
{
    return EncodeUtf8(m_str);
}

std::string CString::ToAnsi() const
{
    return Windows1252::Encode(m_str);
}

char16_t CString::GetAt(int i) const
{
    // An index outside the text, including one equal to the length, reads as NUL instead of
    // failing, so a scan may run until it sees NUL.
    return i >= 0 && i < GetLength() ? m_str[static_cast<size_t>(i)] : u'\0';
}

void CString::SetAt(int i, char16_t ch)
{
    if (i >= 0 && i < GetLength()) m_str[static_cast<size_t>(i)] = ch;
}

// The pointer is good only until the string is next changed. Growing fills the new units with NUL,
// which is how ReleaseBuffer() can later find the end of what the caller wrote. The length counts
// those units until then.
char16_t* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) m_str.resize(static_cast<size_t>(minLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // The terminator behind c_str() stops the scan even when the caller filled the whole buffer. A
    // newLength beyond the present length is ignored, as there is no text there to keep.
    if (newLength < 0)
        m_str.resize(Length(m_str.c_str()));
    else if (newLength < GetLength())
        m_str.resize(static_cast<size_t>(newLength));
}

CString& CString::operator=(const char16_t* text)
{
    m_str.assign(text ? text : u"");
    return *this;
}

CString& CString::operator=(char16_t ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& s)
{
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(const char16_t* s)
{
    if (s) m_str += s;
    return *this;
}

CString& CString::operator+=(char16_t ch)
{
    m_str.push_back(ch);
    return *this;
}

// Orders by unit value, not by any language's rules, and reduces the result to -1, 0 or 1. The
// argument ends at its first NUL, while this string is compared over its full length.
int CString::Compare(const char16_t* s) const
{
    const int r = m_str.compare(s ? s : u"");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares the lower-case forms unit by unit, so letters outside the scripts ToLower knows must
// match exactly. If one text is the start of the other, the shorter sorts first: "AB" against
// "abc" gives -1.
int CString::CompareNoCase(const char16_t* s) const
{
    const std::u16string_view other(s ? s : u"");
    const size_t n = std::min(m_str.size(), other.size());
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t a = ToLower(m_str[i]);
        const char16_t b = ToLower(other[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (m_str.size() == other.size()) return 0;
    return m_str.size() < other.size() ? -1 : 1;
}

CString& CString::MakeUpper()
{
    for (auto& c : m_str)
        c = ToUpper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& c : m_str)
        c = ToLower(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString CString::Mid(int first) const
{
    // The full length is always enough as a count, since the two-argument form cuts it to what
    // remains.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc".
    first = std::max(first, 0);
    if (first >= GetLength() || count <= 0) return CString();
    // Comparing with the remainder avoids adding first and count, which could overflow for a very
    // large count.
    count = std::min(count, GetLength() - first);
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Clamping first keeps the start from going negative: Right(10) of "abc" becomes Mid(0, 3).
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

int CString::Find(char16_t ch, int start) const
{
    if (start < 0 || start >= GetLength()) return -1;
    const size_t pos = m_str.find(ch, static_cast<size_t>(start));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char16_t* s, int start) const
{
    // Unlike the single-unit search, a start equal to the length is allowed, so an empty text is
    // found there: searching "abc" for it from 3 returns 3.
    if (!s || start < 0 || start > GetLength()) return -1;
    const size_t pos = m_str.find(s, static_cast<size_t>(start));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char16_t ch) const
{
    const size_t pos = m_str.rfind(ch);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char16_t* set) const
{
    // Null and an empty set both give -1, as neither can match a unit.
    if (!set) return -1;
    const size_t pos = m_str.find_first_of(set);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

// Returns the number of units that matched, even when oldCh and newCh are the same.
int CString::Replace(char16_t oldCh, char16_t newCh)
{
    int n = 0;
    for (auto& c : m_str)
        if (c == oldCh)
        {
            c = newCh;
            ++n;
        }
    return n;
}

// Builds the result in a second string and resumes after each hit, so inserted text is not
// searched again: replacing "aa" with "b" in "aaa" gives "ba" and returns 1. Since m_str stays
// untouched until the end, both arguments may point into this string.
int CString::Replace(const char16_t* oldText, const char16_t* newText)
{
    const size_t oldLen = Length(oldText);
    // An empty search text would match at the same position forever, as pos would never advance.
    if (oldLen == 0) return 0;
    const std::u16string_view with(newText ? newText : u"");
    int n = 0;
    size_t pos = 0;
    std::u16string out;
    while (true)
    {
        const size_t hit = m_str.find(oldText, pos, oldLen);
        if (hit == std::u16string::npos) break;
        out.append(m_str, pos, hit - pos);
        out.append(with);
        pos = hit + oldLen;
        ++n;
    }
    // Without a hit the string is left as it was; otherwise the rest after the last hit still has
    // to be copied.
    if (n)
    {
        out.append(m_str, pos, std::u16string::npos);
        m_str = std::move(out);
    }
    return n;
}

int CString::Remove(char16_t ch)
{
    const auto before = m_str.size();
    // std::remove only moves the kept units forward; the erase then drops the leftover tail, and
    // the size difference is the number removed.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, char16_t ch)
{
    // A position out of range is moved to the nearer end, so 99 appends and -1 puts the unit in
    // front. The return value is the new length.
    index = std::clamp(index, 0, GetLength());
    m_str.insert(m_str.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, const char16_t* s)
{
    index = std::clamp(index, 0, GetLength());
    if (s) m_str.insert(static_cast<size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A count past the end removes just what is there. An index outside the text changes nothing,
    // and the length is returned either way.
    if (index >= 0 && index < GetLength() && count > 0)
        m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::Trim()
{
    // Cutting the right end first leaves fewer units to shift when the left end is erased.
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    // Erasing the counted run in one call shifts the remaining text once instead of once for each
    // space.
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_str.empty() && IsSpace(m_str.back()))
        m_str.pop_back();
    return *this;
}

CString& CString::Trim(char16_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::TrimLeft(char16_t ch)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == ch)
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight(char16_t ch)
{
    while (!m_str.empty() && m_str.back() == ch)
        m_str.pop_back();
    return *this;
}

CString& CString::TrimLeft(const char16_t* set)
{
    // With a null or empty set the first unit already counts as not in the set, so nothing is cut.
    // If every unit is in the set there is no such position, and the whole text goes.
    const size_t pos = m_str.find_first_not_of(set ? set : u"");
    m_str.erase(0, pos == std::u16string::npos ? m_str.size() : pos);
    return *this;
}

CString& CString::TrimRight(const char16_t* set)
{
    const size_t pos = m_str.find_last_not_of(set ? set : u"");
    // The unit at pos is the last one to keep, hence the erase from pos + 1; no such unit means
    // erasing from 0.
    m_str.erase(pos == std::u16string::npos ? 0 : pos + 1);
    return *this;
}

void CString::Format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The arguments may point into this string, as in s.Format(u"%s!", s.GetString()), because
    // FormatV replaces the text only when it has finished.
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char16_t* format, ...)
{
    // Formats into a separate string because FormatV replaces its target's text; appending
    // directly would lose what is already here.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_str += tail.m_str;
}

// Walks the format once, taking arguments strictly in order: a starred width, then a starred
// precision, then the value. Each argument must have the type its conversion reads, since va_arg
// cannot check it.
void CString::FormatV(const char16_t* format, va_list args)
{
    std::u16string out;
    const std::u16string_view f(format ? format : u"");
    size_t i = 0;
    while (i < f.size())
    {
        const char16_t c = f[i++];
        if (c != u'%')
        {
            out.push_back(c);
            continue;
        }
        if (i < f.size() && f[i] == u'%')
        {
            out.push_back(u'%');
            ++i;
            continue;
        }
        // Collect flags, width and precision into a narrow spec for snprintf.
        std::string spec = "%";
        // Kept beside the spec because text conversions are padded by Pad and never reach
        // snprintf.
        bool leftAlign = false;
        while (i < f.size() && std::u16string_view(u"-+ #0").find(f[i]) != std::u16string_view::npos)
        {
            leftAlign |= f[i] == u'-';
            spec.push_back(static_cast<char>(f[i++]));
        }
        int width = 0;
        if (i < f.size() && f[i] == u'*')
        {
            width = va_arg(args, int);
            // As in C, a negative starred width means left alignment with the positive width.
            if (width < 0)
            {
                leftAlign = true;
                width = -width;
                spec.push_back('-');
            }
            spec += std::to_string(width);
            ++i;
        }
        else
            while (i < f.size() && f[i] >= u'0' && f[i] <= u'9')
            {
                width = width * 10 + (f[i] - u'0');
                spec.push_back(static_cast<char>(f[i++]));
            }
        // -1 stands for no precision given, which differs from 0: a bare "." sets 0, so "%.f"
        // prints no decimals. A negative starred precision is left out of the spec and counts as
        // not given.
        int precision = -1;
        if (i < f.size() && f[i] == u'.')
        {
            ++i;
            precision = 0;
            if (i < f.size() && f[i] == u'*')
            {
                precision = va_arg(args, int);
                ++i;
            }
            else
                while (i < f.size() && f[i] >= u'0' && f[i] <= u'9')
                    precision = precision * 10 + (f[i++] - u'0');
            if (precision >= 0) spec += "." + std::to_string(precision);
        }
        // Length modifiers, with the Windows I64/I32 forms.
        enum class Len
        {
            None,
            H,
            HH,
            L,
            LL,
            Z,
            BigL
        } len = Len::None;
        bool narrowText = false;
        while (i < f.size())
        {
            const char16_t m = f[i];
            if (m == u'h')
            {
                // A second h turns short into char. Either form also marks a following %s as
                // narrow text.
                len = len == Len::H ? Len::HH : Len::H;
                narrowText = true;
                ++i;
            }
            else if (m == u'l')
            {
                len = len == Len::L ? Len::LL : Len::L;
                ++i;
            }
            else if (m == u'z' || m == u'j' || m == u't')
            {
                len = Len::Z;
                ++i;
            }
            else if (m == u'L')
            {
                len = Len::BigL;
                ++i;
            }
            else if (m == u'I' && i + 2 < f.size() && f[i + 1] == u'6' && f[i + 2] == u'4')
            {
                len = Len::LL;
                i += 3;
            }
            else if (m == u'I' && i + 2 < f.size() && f[i + 1] == u'3' && f[i + 2] == u'2')
                i += 3;
            else
                break;
        }
        // A conversion cut off by the end of the format writes nothing: "50%" gives "50".
        if (i >= f.size()) break;
        const char16_t conv = f[i++];
        char buffer[512];
        auto emit = [&](int n)
        {
            // snprintf returns the length it wanted, which may exceed the buffer, so copying stops
            // at the 511 characters that fit. A negative result reports an error and copies
            // nothing.
            if (n > 0)
                for (int k = 0; k < n && k < static_cast<int>(sizeof buffer) - 1; ++k)
                    out.push_back(static_cast<unsigned char>(buffer[k]));
        };
        // The integer argument of the length given, read as its own type and widened to that of zero
        // (long long or unsigned long long); a short or char length cuts it back as printf does.
        auto integer = [&](auto zero)
        {
            using Wide = decltype(zero);
            constexpr bool bSigned = std::is_signed_v<Wide>;
            using Long = std::conditional_t<bSigned, long, unsigned long>;
            using Size = std::conditional_t<bSigned, intptr_t, size_t>;
            using Int = std::conditional_t<bSigned, int, unsigned int>;
            using Short = std::conditional_t<bSigned, short, unsigned short>;
            using Char = std::conditional_t<bSigned, signed char, unsigned char>;
            Wide v = zero;
            if (len == Len::LL)
                v = va_arg(args, Wide);
            else if (len == Len::L)
                v = va_arg(args, Long);
            else if (len == Len::Z)
                v = va_arg(args, Size);
            else
                v = va_arg(args, Int);
            if (len == Len::H)
                v = static_cast<Short>(v);
            else if (len == Len::HH)
                v = static_cast<Char>(v);
            return v;
        };
        switch (conv)
        {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
        {
            const bool bSigned = conv == u'd' || conv == u'i';
            // The value has been widened already, so one length serves every case: "%5hd" reaches
            // snprintf as "%5lld".
            spec += "ll";
            spec.push_back(bSigned ? 'd' : static_cast<char>(conv));
            // Only the chosen branch runs, so the argument is taken once, and its signedness
            // matches the conversion letter.
            emit(bSigned ? std::snprintf(buffer, sizeof buffer, spec.c_str(), integer(0LL))
                         : std::snprintf(buffer, sizeof buffer, spec.c_str(), integer(0ULL)));
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
        {
            spec.push_back(static_cast<char>(conv));
            // A long double must be read as such to keep the argument list in step, then is
            // narrowed because the spec carries no L.
            double v =
                len == Len::BigL ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
            emit(std::snprintf(buffer, sizeof buffer, spec.c_str(), v));
            break;
        }
        case u'p':
        {
            emit(std::snprintf(buffer, sizeof buffer, "%p", va_arg(args, void*)));
            break;
        }
        case u'c':
        case u'C':
        {
            // A char16_t passed through variable arguments is promoted to int, so it has to be
            // read as one.
            const char16_t ch = static_cast<char16_t>(va_arg(args, int));
            Pad(out, std::u16string_view(&ch, 1), width, leftAlign);
            break;
        }
        case u's':
        case u'S':
        {
            std::u16string text;
            if (conv == u'S' || narrowText)
            {
                const char* s = va_arg(args, const char*);
                text = Windows1252::Decode(s ? s : "(null)");
            }
            else
            {
                const char16_t* s = va_arg(args, const char16_t*);
                text = s ? s : u"(null)";
            }
            // Cuts after the whole text has been read, so even "%.3s" needs a NUL-terminated
            // argument. "%-6.3s" with "abcdef" gives "abc" and three spaces.
            if (precision >= 0 && static_cast<size_t>(precision) < text.size())
                text.resize(static_cast<size_t>(precision));
            Pad(out, text, width, leftAlign);
            break;
        }
        default:
            // Unknown conversion: keep it as written, consuming nothing.
            out.push_back(u'%');
            out.push_back(conv);
            break;
        }
    }
    m_str = std::move(out);
}

void CString::SecureEmpty()
{
    // Writing through a volatile pointer keeps the compiler from dropping stores to memory that is
    // about to be discarded. The loop must run before clear(), which sets the size it depends on
    // to 0.
    volatile char16_t* p = m_str.data();
    for (size_t i = 0; i < m_str.size(); ++i)
        p[i] = 0;
    m_str.clear();
    m_str.shrink_to_fit();
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.str() + b.str());
}
// Works on a copy, so neither operand changes, and a null b adds nothing.
CString operator+(const CString& a, const char16_t* b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char16_t* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char16_t b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(char16_t a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
// Compares the full contents, including anything after an embedded NUL.
bool operator==(const CString& a, const CString& b)
{
    return a.str() == b.str();
}
// Goes through Compare, so null equals an empty string and b ends at its first NUL.
bool operator==(const CString& a, const char16_t* b)
{
    return a.Compare(b) == 0;
}
bool operator==(const char16_t* a, const CString& b)
{
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
bool operator!=(const CString& a, const char16_t* b)
{
    return !(a == b);
}
bool operator!=(const char16_t* a, const CString& b)
{
    return !(a == b);
}
// Orders by unit value, so capitals A to Z sort before small letters a to z.
bool operator<(const CString& a, const CString& b)
{
    return a.str() < b.str();
}
