// JPEG-LS decoding and encoding of one frame over memory buffers through CharLS.
#pragma once

#include "FrameLayout.h"

#include <cstddef>
#include <vector>

// Decodes a JPEG-LS stream into `output` (at least frame.FrameBytes() bytes),
// arranged as the frame's planar configuration says. False when the stream does
// not decode or does not match the frame (size, components, sample width).
bool JpegLsDecode(const unsigned char* data, size_t length, const FrameLayout& frame, unsigned char* output,
                  size_t outputSize);

// Encodes one frame (8- or 16-bit samples, 1 to 4 samples a pixel). nearLossless
// 0 is lossless; above 0 every sample may differ by at most that much. Colour is
// sample-interleaved for planar configuration 0 and uninterleaved for 1. The
// stream is not padded. False (and `out` empty) on any failure.
bool JpegLsEncode(const unsigned char* pixels, size_t pixelsSize, const FrameLayout& frame, int nearLossless,
                  std::vector<unsigned char>& out);
