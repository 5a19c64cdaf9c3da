// Reads a whole file the user chose into memory for the image loaders, which parse it through the
// core's bounded reader rather than seeking in the file.
#pragma once

#include "CString.h"

#include <cstdint>
#include <vector>

// False when the file cannot be opened or read, is empty, or does not fit in memory.
bool ReadFileBytes(const CString& strPath, std::vector<uint8_t>& bytes);
