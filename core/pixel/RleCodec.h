// RLE Lossless frames of DICOM (PS3.5 Annex G): PackBits segments behind a
// 64-byte header of segment offsets, one segment per byte of each sample, most
// significant byte first.
#pragma once

#include "FrameLayout.h"

#include <cstddef>
#include <vector>

// Decodes one PackBits segment into at most outSize bytes and returns how many
// were written; decoding stops at the end of the input or of the output.
size_t RleDecodeSegment(const unsigned char* data, size_t length, unsigned char* out, size_t outSize);

// Decodes one frame into `output` (at least frame.FrameBytes() bytes; samples
// little endian, arranged by the frame's planar configuration). The segment
// count must be samples x bytes per sample, the offsets must rise and lie inside
// the data, and every segment must fill its whole plane; else false.
bool RleDecodeFrame(const unsigned char* data, size_t length, const FrameLayout& frame, unsigned char* output,
                    size_t outputSize);

// Codes one row of W bytes as PackBits, appending to `out`; no run crosses the row end.
void RleEncodeRow(const unsigned char* row, size_t width, std::vector<unsigned char>& out);

// Codes one frame (read by its planar configuration) as an RLE frame padded to
// even length. False (and `out` empty) for an unusable layout or too few pixels.
bool RleEncodeFrame(const unsigned char* pixels, size_t pixelsSize, const FrameLayout& frame,
                    std::vector<unsigned char>& out);
