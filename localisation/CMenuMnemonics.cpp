#include "CMenuMnemonics.h"

#include <algorithm>
#include <set>

namespace
{
bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
}

// The end of the text before its shortcut and a trailing ellipsis: where a "(&X)" suffix goes.
size_t SuffixPlace(const std::u16string& text)
{
    size_t end = std::min(text.find(u'\t'), text.size());
    if (end >= 3 && text.compare(end - 3, 3, u"...") == 0)
        end -= 3;
    else if (end >= 1 && text[end - 1] == u'\u2026')
        end -= 1;
    return end;
}

// Whether the mark at index at (the marked character) stands in a "(&X)" suffix.
bool InSuffix(const std::u16string& text, int at)
{
    return at >= 2 && text[size_t(at) - 2] == u'(' && size_t(at) + 1 < text.size() && text[size_t(at) + 1] == u')';
}

bool NeedsSuffix(const std::u16string& text)
{
    const size_t end = std::min(text.find(u'\t'), text.size());
    return std::any_of(text.begin(), text.begin() + end, CMenuMnemonics::KeepsWordsWhole);
}

// The key's own letter first, then its other Latin letters and digits: the English menus' letters
// are the ones users of CJK menus expect.
std::u16string Candidates(const std::u16string* key)
{
    std::u16string out;
    if (key)
    {
        if (int at = CMenuMnemonics::Find(*key); at >= 0 && IsAsciiLetterOrDigit((*key)[at]))
            out.push_back(AsciiUpper((*key)[at]));
        for (size_t i = 0; i < key->size() && (*key)[i] != u'\t'; ++i)
            if (IsAsciiLetterOrDigit((*key)[i]))
                out.push_back(AsciiUpper((*key)[i]));
    }
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        out.push_back(c);
    for (char16_t c = u'1'; c <= u'9'; ++c)
        out.push_back(c);
    out.push_back(u'0');
    return out;
}

void AssignAll(std::vector<std::u16string>& siblings, const std::vector<std::u16string>* keys)
{
    auto keyOf = [&](size_t k) { return keys && k < keys->size() ? &(*keys)[k] : nullptr; };
    std::set<char16_t> used;
    // A mark inside a word that must stay whole goes first, to the suffix form below.
    for (std::u16string& text : siblings)
        if (int at = CMenuMnemonics::Find(text); at >= 0 && !InSuffix(text, at) && NeedsSuffix(text) &&
                                                 !IsAsciiLetterOrDigit(text[size_t(at)]))
            text.erase(size_t(at) - 1, 1);

    // The first text that carries a letter keeps it; a later sibling carrying the same one (two rows
    // translated apart) loses its mark and gets a free letter below, so that the key reaches both.
    for (std::u16string& text : siblings)
    {
        const int at = CMenuMnemonics::Find(text);
        if (at < 0 || used.insert(CMenuMnemonics::Fold(text[size_t(at)])).second)
            continue;
        if (InSuffix(text, at))
            text.erase(size_t(at) - 2, 4);
        else
            text.erase(size_t(at) - 1, 1);
    }

    for (size_t k = 0; k < siblings.size(); ++k)
    {
        std::u16string& text = siblings[k];
        if (CMenuMnemonics::Find(text) >= 0)
            continue;
        if (NeedsSuffix(text))
        {
            for (char16_t c : Candidates(keyOf(k)))
                if (used.insert(c).second)
                {
                    text.insert(SuffixPlace(text), std::u16string(u"(&") + c + u")");
                    break;
                }
            continue;
        }
        for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i)
        {
            if (text[i] == u'&')
            {
                ++i; // the second half of a literal "&&"
                continue;
            }
            if (CMenuMnemonics::IsLetterOrDigit(text[i]) && used.insert(CMenuMnemonics::Fold(text[i])).second)
            {
                text.insert(i, 1, u'&');
                break;
            }
        }
    }
}
} // namespace

int CMenuMnemonics::Find(std::u16string_view text)
{
    for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i)
    {
        if (text[i] != u'&')
            continue;
        if (i + 1 >= text.size() || text[i + 1] == u'\t')
            return -1;
        if (text[i + 1] == u'&')
        {
            ++i; // literal ampersand
            continue;
        }
        return static_cast<int>(i + 1);
    }
    return -1;
}

bool CMenuMnemonics::IsLetterOrDigit(char16_t c)
{
    if (IsAsciiLetterOrDigit(c))
        return true;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    // Letters of the scripts whose words may carry an underlined letter.
    return (c <= 0x24F) ||                  // Latin-1 and Latin Extended
           (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) || // Greek
           (c >= 0x400 && c <= 0x52F && (c < 0x482 || c > 0x489)) || // Cyrillic
           (c >= 0x5D0 && c <= 0x5EA);      // Hebrew
}

bool CMenuMnemonics::KeepsWordsWhole(char16_t c)
{
    return (c >= 0x600 && c <= 0x6FF) ||   // Arabic
           (c >= 0x700 && c <= 0x8FF) ||   // Syriac, Thaana, N'Ko, Arabic supplements
           (c >= 0x900 && c <= 0xDFF) ||   // the Indic scripts
           (c >= 0xE00 && c <= 0xFFF) ||   // Thai, Lao, Tibetan
           (c >= 0x1000 && c <= 0x109F) || // Myanmar
           (c >= 0x1100 && c <= 0x11FF) || // Hangul jamo
           (c >= 0x1780 && c <= 0x17FF) || // Khmer
           (c >= 0x2E80 && c <= 0x9FFF) || // CJK radicals, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) || // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) || // CJK compatibility ideographs
           (c >= 0xFB50 && c <= 0xFDFF) || // Arabic presentation forms
           (c >= 0xFE70 && c <= 0xFEFF) || // Arabic presentation forms B
           (c >= 0xFF00 && c <= 0xFFEF);   // full-width forms
}

char16_t CMenuMnemonics::Fold(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138)
        return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) ? (c & 1 ? c : c - 1)
                                                                        : (c & ~1);
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

void CMenuMnemonics::Assign(std::vector<std::u16string>& siblings)
{
    AssignAll(siblings, nullptr);
}

void CMenuMnemonics::Assign(std::vector<std::u16string>& siblings, const std::vector<std::u16string>& keys)
{
    AssignAll(siblings, &keys);
}
