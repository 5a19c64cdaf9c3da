// Free helpers shared across the core: paths, byte order, label rotation, date and time display
// forms, folder and whole-file input and output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <cstdint>

#include "CRect.h"
#include "CStringA.h"
#include "FolderCopy.h"

CStringA GetCurrentDirectory();
CStringA GetPathFromFullName(CStringA path);
CStringA GetFilenameFromFullName(CStringA path);

void SwapEndianShort(short& value);
void SwapEndianShort(unsigned short& value);
int SwapEndianInt(int& value);
int SwapEndianInt(unsigned int& value);
void SwapEndianFloat(float& value);
void SwapEndianDouble(double& value);
// Reverses the bytes of every whole unit of the given size in place (a trailing part unit is left).
void SwapEndianUnits(unsigned char* data, uint64_t length, unsigned int unit);

// Rotation of label points about a centre; Rotate mirrors y for the views' distance labels.
void Rotate(CPoint& point, CPoint& centre, double angle);
void RotateTextPoint(CPoint& point, CPoint& centre, double angle);

void RemoveDots(char* text);

// The short-date pattern FormatDate orders its parts by (e.g. "dd.MM.yyyy"), set once by the program
// at start from the user's locale. Empty (the default) is the fixed "yyyymmdd" form: year/month/day.
void SetShortDatePattern(const CStringA& pattern);
CStringA GetShortDatePattern();

CStringA FormatDateTime(CStringA& value);
CStringA FormatDate(CStringA value);
CStringA FormatTime(CStringA value, bool withFraction);
CStringA DateAddDelimiters(CStringA value);
int GetDateComponents(CStringA value, int& year, int& month, int& day);

void AnalizePath(CStringA path, CStringA& level1, CStringA& level2, CStringA& level3, CStringA& level4);

bool IsHypervisor();
bool IsFolderWritable(CStringA& folder);

// Whole-file reads: ReadBinaryFile allocates length + 1 bytes (NUL after the data) that the caller
// frees with free(); on failure data is left untouched and nothing stays allocated.
bool ReadBinaryFile(const char* path, unsigned char*& data, unsigned long& size);
bool ReadBinaryObject(const char* path, unsigned char* buffer, unsigned long capacity);
// Writes a new file beside the target and renames it over, so a failed write leaves any old file.
bool WriteBinaryFile(CStringA path, const void* data, unsigned long size);
// True for an existing file without write permission bits, or that this user may not write. Renaming a
// new file over it would replace it anyway, so callers that keep the user's protection ask first
// (the bits count also for a user whom permissions do not stop).
bool IsWriteProtectedFile(const char* path);
// The same replacement, with the bytes written by `write` straight into the buffered temporary file;
// false when `write` fails or the file cannot be completed.
bool WriteFileReplacing(CStringA path, const std::function<bool(FILE*)>& write);

bool IsNumeric(char* text);
