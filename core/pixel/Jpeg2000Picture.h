// JPEG 2000 pictures (code streams and JP2 files) turned into images for display: 8-bit grey, 12- and
// 16-bit grey (as 16-bit images), or 8-bit colour.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class MCImage;

// True when the path ends in ".jp2" or ".j2k", in any case.
bool HasJpeg2000Extension(std::string_view path);

// A new image owned by the caller, or null for bytes that do not decode in any of the library's forms
// (code stream, JPT, JP2, JPP, JPX, tried in that order) or a layout that is not shown: two components,
// components of unequal size or precision, precisions other than 8, 12 or 16 for grey and 8 for colour.
// The library's buffers for the decoded samples may take up to maxDecodedBytes, and never more than
// one task may take on this machine (OneTaskMemoryBudget); larger images are refused from their
// header, before anything is decoded.
MCImage* DecodeJpeg2000Picture(std::span<const uint8_t> file, uint64_t maxDecodedBytes = uint64_t(16) << 30);
