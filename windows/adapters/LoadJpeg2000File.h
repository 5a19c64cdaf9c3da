// Opens JPEG 2000 code streams and JP2 files as images: 8-bit grey, 12- and 16-bit grey, or 8-bit colour.
#pragma once

#include "CString.h"

#include <cstdint>
#include <span>

class MCImage;

// A new image owned by the caller, or null: for a path not ending in ".jp2" or ".j2k" (any case), a
// file that does not decode, or a layout the viewer does not show (two components, components of
// unequal size or precision, precisions other than 8, 12 or 16 for grey and 8 for colour).
MCImage* LoadJpeg2000File(const CString& strPath);

// The same over the file's bytes, without the extension test. The library's buffers for the decoded
// samples may take up to maxDecodedBytes; larger images are refused before they are decoded.
MCImage* LoadJpeg2000Memory(std::span<const uint8_t> file, uint64_t maxDecodedBytes = uint64_t(16) << 30);
