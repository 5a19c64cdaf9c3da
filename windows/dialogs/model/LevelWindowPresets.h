// One named level/window preset as the menu, the preset editor and the preset file hold it, with the
// built-in list and the conversions of its narrow title.
#pragma once

#include "CString.h"

#include <cstdint>
#include <span>
#include <vector>

constexpr size_t kLevelWindowTitleBytes = 256;

// The same 264 bytes in memory and in the file: a Windows-1252 title ending in NUL within its field,
// the window centre and the window width in the units the series shows.
struct LEVELWINDOW
{
    char szTitle[kLevelWindowTitleBytes] = {};
    int32_t nLevel = 0;
    int32_t nWindow = 0;
};
static_assert(sizeof(LEVELWINDOW) == 264);

// The nine presets used when there is no usable file, in menu order.
std::span<const LEVELWINDOW> BuiltInLevelWindows();

// A record with this title, centre and width; the title is cut as SetLevelWindowTitle cuts it.
LEVELWINDOW MakeLevelWindow(const CString& title, int nLevel, int nWindow);
// Stores the title in Windows-1252: one byte per character (a character the code page lacks becomes
// '?', a surrogate pair one '?'), at most 255 bytes, the rest of the field zero.
void SetLevelWindowTitle(LEVELWINDOW& lw, const CString& title);
// The title as text; it ends at the first NUL and never runs past the field.
CString GetLevelWindowTitle(const LEVELWINDOW& lw);

void AddLevelWindow(std::vector<LEVELWINDOW>& list, const LEVELWINDOW& lw);
// Removes every record and frees the storage.
void ClearLevelWindows(std::vector<LEVELWINDOW>& list);
