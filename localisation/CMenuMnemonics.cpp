#include "CMenuMnemonics.h"

#include <set>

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
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return false;
    // Letters of the scripts the interface languages use.
    return (c <= 0x24F) ||                  // Latin-1 and Latin Extended
           (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) || // Greek
           (c >= 0x400 && c <= 0x52F && (c < 0x482 || c > 0x489)) || // Cyrillic
           (c >= 0x5D0 && c <= 0x5EA) ||    // Hebrew
           (c >= 0x620 && c <= 0x64A) ||    // Arabic
           (c >= 0x660 && c <= 0x669) ||    // Arabic-Indic digits
           (c >= 0x905 && c <= 0x939) ||    // Devanagari letters
           (c >= 0x966 && c <= 0x96F) ||    // Devanagari digits
           (c >= 0x3041 && c <= 0x30FF && c != 0x30FB) || // kana
           (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK ideographs
           (c >= 0xAC00 && c <= 0xD7A3);    // Hangul syllables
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
    std::set<char16_t> used;
    // The first text that carries a letter keeps it; a later sibling carrying the same one (two rows
    // translated apart) loses its mark and gets a free letter below, so that the key reaches both.
    for (std::u16string& text : siblings)
        if (int at = Find(text); at >= 0 && !used.insert(Fold(text[at])).second)
            text.erase(size_t(at) - 1, 1);

    for (std::u16string& text : siblings)
    {
        if (Find(text) >= 0)
            continue;
        for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i)
        {
            if (text[i] == u'&')
            {
                ++i; // the second half of a literal "&&"
                continue;
            }
            if (IsLetterOrDigit(text[i]) && used.insert(Fold(text[i])).second)
            {
                text.insert(i, 1, u'&');
                break;
            }
        }
    }
}
