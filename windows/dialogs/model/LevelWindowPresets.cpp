/*
 * Supplies the built-in presets and converts preset titles between CString and the fixed
 * Windows-1252 field. MakeLevelWindow fills a record through SetLevelWindowTitle, which cuts and
 * pads the title; GetLevelWindowTitle reads it back. The list helpers work on a vector the caller
 * owns.
 */
#include "LevelWindowPresets.h"

#include "Windows1252.h"

#include <cstring>
#include <string>

namespace
{
// Runs at compile time for the table below. The loop stops one byte short of the field, so the
// zero from the member initialiser remains as terminator.
constexpr LEVELWINDOW Preset(const char* title, int32_t level, int32_t window)
{
    LEVELWINDOW lw;
    for (size_t i = 0; title[i] && i + 1 < kLevelWindowTitleBytes; ++i)
        lw.szTitle[i] = title[i];
    lw.nLevel = level;
    lw.nWindow = window;
    return lw;
}

constexpr LEVELWINDOW kBuiltIn[] = {
    Preset("CT - Abdomen", 40, 400),         Preset("CT - Lung", -500, 1500),
    Preset("CT - Bone", 750, 3500),          Preset("CT - Brain", 40, 80),
    Preset("CT - Pelvis", 50, 250),          Preset("CT - Mediastinum", 50, 300),
    Preset("CT - Posterior fossa", 80, 250), Preset("CT - Cerebrum", 40, 120),
    Preset("US - Low Contrast", 80, 190),
};

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
} // namespace

std::span<const LEVELWINDOW> BuiltInLevelWindows()
{
    return kBuiltIn;
}

LEVELWINDOW MakeLevelWindow(const CString& title, int nLevel, int nWindow)
{
    LEVELWINDOW lw;
    SetLevelWindowTitle(lw, title);
    lw.nLevel = nLevel;
    lw.nWindow = nWindow;
    return lw;
}

void SetLevelWindowTitle(LEVELWINDOW& lw, const CString& title)
{
    std::memset(lw.szTitle, 0, sizeof lw.szTitle);
    const std::u16string& text = title.str();
    size_t out = 0;
    // A single-byte code page: every character is one byte, so any cut falls between characters as
    // long as a surrogate pair counts as one character.
    for (size_t i = 0; i < text.size() && out + 1 < kLevelWindowTitleBytes; ++i)
    {
        const char16_t u = text[i];
        if (u == 0) break;
        // Only a complete pair is taken here; a lone surrogate goes to Encode like any other unit.
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        {
            lw.szTitle[out++] = '?';
            ++i;
            continue;
        }
        lw.szTitle[out++] = Windows1252::Encode(std::u16string_view(&u, 1))[0];
    }
}

CString GetLevelWindowTitle(const LEVELWINDOW& lw)
{
    // Bounded by the whole field, so a title without a NUL gives 256 characters instead of running
    // on into nLevel.
    const size_t length = strnlen(lw.szTitle, kLevelWindowTitleBytes);
    return CString(Windows1252::Decode(std::string_view(lw.szTitle, length)));
}

void AddLevelWindow(std::vector<LEVELWINDOW>& list, const LEVELWINDOW& lw)
{
    list.push_back(lw);
}

void ClearLevelWindows(std::vector<LEVELWINDOW>& list)
{
    // Swapping with an empty temporary releases the capacity, which clear() would keep.
    std::vector<LEVELWINDOW>().swap(list);
}
