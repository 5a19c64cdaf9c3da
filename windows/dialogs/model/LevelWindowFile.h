// The level/window preset file: its byte layout and the load and save rules, which keep a damaged or
// crafted file from reading past its bytes or growing the list beyond them.
#pragma once

#include "LevelWindowPresets.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr size_t kLevelWindowHeaderBytes = 24;
constexpr size_t kLevelWindowRecordBytes = 264;

// Replaces the list with the presets the bytes hold. The magic words match in any letter case; wrong
// magic, a version other than 2, no count or a count of 0 give the built-in presets. Reading stops
// where the bytes end, so the count never reaches beyond them; a positive count without one whole
// record is treated like 0. A negative count leaves the list empty. "CT - Lang" is read as "CT - Lung".
void ReadLevelWindows(std::span<const uint8_t> bytes, std::vector<LEVELWINDOW>& list);
// The same from a file; a missing or unreadable file gives the built-in presets.
void LoadLevelWindowsFile(const std::string& path, std::vector<LEVELWINDOW>& list);

// The file's bytes: 24 + 264 × count, title bytes after each NUL zero.
std::vector<uint8_t> WriteLevelWindows(std::span<const LEVELWINDOW> list);
// Writes a new file beside the target and renames it over; an existing file the user may not write
// stays as it was. False when nothing was written.
bool SaveLevelWindowsFile(const std::string& path, std::span<const LEVELWINDOW> list);
