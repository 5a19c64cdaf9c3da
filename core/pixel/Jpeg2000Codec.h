// JPEG 2000 decoding and encoding of one frame over memory through OpenJPEG.
#pragma once

#include "FrameLayout.h"

#include <cstddef>
#include <vector>

// How a stream was (or has been) coded, so the caller can label colour data
// YBR_RCT (reversible transform) or YBR_ICT (irreversible transform).
struct Jpeg2000Details
{
    int codecFormat = -1;         // OpenJPEG codec format: 0 J2K codestream, 2 JP2 file
    bool colourTransform = false; // the multi-component transform was used
    bool reversible = false;      // 5/3 reversible wavelet (with it, RCT rather than ICT)
};

// Decodes a J2K codestream or JP2 file into `output` (at least frame.FrameBytes()
// bytes; 8- or 16-bit samples, arranged by the frame's planar configuration).
// Component count, size, subsampling and precision are checked against the frame
// before anything is decoded; a mismatch, a damaged stream or any library error
// gives false.
bool Jpeg2000Decode(const unsigned char* data, size_t length, const FrameLayout& frame, unsigned char* output,
                    size_t outputSize, Jpeg2000Details* details = nullptr);

// Encodes one frame (8- or 16-bit samples, 1 to 4 samples a pixel) as a J2K
// codestream. quality 100 codes lossless (reversible wavelet, RCT for three
// samples); 0 to 99 codes lossy with the irreversible wavelet (ICT for three
// samples) at a compression ratio of 100 - quality. Without componentTransform
// three samples are coded as they are, each on its own (for samples that are not
// RGB, such as YBR_FULL). The output grows as needed and is not padded. False
// (and `out` empty) on any failure.
bool Jpeg2000Encode(const unsigned char* pixels, size_t pixelsSize, const FrameLayout& frame, int quality,
                    std::vector<unsigned char>& out, Jpeg2000Details* details = nullptr,
                    bool componentTransform = true);
