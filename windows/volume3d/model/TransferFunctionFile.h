// The user's own transfer functions in their file: the byte layout and the load and save rules,
// which keep a damaged or crafted file from reaching past its bytes or into the tables.
#pragma once

#include "CTransferFunction.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t kTransferFunctionMagic = 0x03DED511;
// Name field: 256 UTF-16 units; a name keeps at most 255 of them and its terminator.
constexpr size_t kTransferFunctionNameUnits = 256;

// Appends the functions the bytes hold, in their order. False when the magic is missing or wrong.
bool ReadTransferFunctions(std::span<const uint8_t> bytes, std::vector<CTransferFunction>& list);
// The same from a file; a missing or unreadable file reads as no functions.
bool LoadTransferFunctions(const std::string& path, std::vector<CTransferFunction>& list);

// The file's bytes for these functions; functions without a name are left out.
std::vector<uint8_t> WriteTransferFunctions(std::span<const CTransferFunction> functions);
// Writes list[builtIn …] to the file through a temporary file renamed over it, creating the folder;
// with no user functions the file is deleted. False when the file could not be written.
bool SaveTransferFunctions(const std::string& path, const std::vector<CTransferFunction>& list,
                           size_t builtIn);
