// JPEG decoding and encoding over memory buffers: 8-bit lossy streams through
// libjpeg-turbo, lossless and 12- and 16-bit ones through the three IJG builds.
#pragma once

#include "FrameLayout.h"

#include <cstddef>
#include <functional>

// Told of rows [first, first + count) as soon as the decoder has written them into the output, while
// they are still in the cache.
using JpegRowsDone = std::function<void(size_t first, size_t count)>;

// Decodes a whole JPEG stream into `output`. The build is chosen by the precision
// (8, 24, 32: 8-bit; 12: 12-bit; 14, 16: 16-bit; anything else fails). Samples of
// the 12- and 16-bit builds take two bytes (little endian); colour comes out
// pixel-interleaved, lossy YCbCr as RGB and lossless colour without transform.
// False on any library error, a truncated or damaged stream, or an output
// smaller than the image; `decoded`, when given, receives what the stream holds
// (bitsStored is the stream's precision). rgbUnlessMarked: three-component lossy
// data without a JFIF or Adobe marker is taken as RGB rather than YCbCr (the data
// set says RGB; the stream does not say otherwise). rowsDone, when given, hears of
// every band of rows once it is in the output, in order.
bool JPEG_Decompress(const unsigned char* data, size_t length, int precision, unsigned char* output,
                     size_t outputSize, FrameLayout* decoded = nullptr, bool rgbUnlessMarked = false,
                     const JpegRowsDone* rowsDone = nullptr);
// The 8-bit entry sends baseline, extended and progressive Huffman streams to
// libjpeg-turbo and everything else (lossless above all) to the IJG 8-bit build.
bool JPEG8_Decompress(const unsigned char* data, size_t length, unsigned char* output, size_t outputSize,
                      FrameLayout* decoded = nullptr, bool rgbUnlessMarked = false,
                      const JpegRowsDone* rowsDone = nullptr);
bool JPEG8Turbo_Decompress(const unsigned char* data, size_t length, unsigned char* output, size_t outputSize,
                           FrameLayout* decoded = nullptr, bool rgbUnlessMarked = false,
                           const JpegRowsDone* rowsDone = nullptr);
bool JPEG8Ijg_Decompress(const unsigned char* data, size_t length, unsigned char* output, size_t outputSize,
                         FrameLayout* decoded = nullptr, bool rgbUnlessMarked = false,
                         const JpegRowsDone* rowsDone = nullptr);
bool JPEG12_Decompress(const unsigned char* data, size_t length, unsigned char* output, size_t outputSize,
                       FrameLayout* decoded = nullptr, bool rgbUnlessMarked = false,
                       const JpegRowsDone* rowsDone = nullptr);
bool JPEG16_Decompress(const unsigned char* data, size_t length, unsigned char* output, size_t outputSize,
                       FrameLayout* decoded = nullptr, bool rgbUnlessMarked = false,
                       const JpegRowsDone* rowsDone = nullptr);

// Encodes width x height pixels (rows top to bottom, no padding; `pixelsSize`
// bytes available). bitsPerPixel picks the build as for decoding: 8 (grey) and
// 24 (RGB) for the 8-bit build, 12 and 14/16 for one grey component of 16-bit
// samples in the 12- and 16-bit builds. quality 0 codes lossless (process 14,
// selection value 1, no colour transform); 1 to 100 codes lossy with baseline
// tables (YCbCr 4:2:2 for colour; the 16-bit build codes lossless only). On
// success *output is a new malloc'ed block of *outputSize bytes that the caller
// frees; on failure it is null and the size 0.
bool JPEG_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                   int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize);
bool JPEG8_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                    int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize);
bool JPEG8Turbo_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                         int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize);
bool JPEG8Ijg_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                       int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize);
bool JPEG12_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                     int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize);
bool JPEG16_Compress(const unsigned char* pixels, size_t pixelsSize, unsigned width, unsigned height,
                     int bitsPerPixel, int quality, unsigned char** output, size_t* outputSize);
