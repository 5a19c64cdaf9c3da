// Picks the sample precision a codec should declare for a frame's pixels.
#pragma once

#include "FrameLayout.h"

// The frame's bits stored when every sample fits in that many bits (as a two's
// complement value when asSigned), else its bits allocated: a header that claims
// fewer bits than the pixels use must not make a lossless coder lose data.
unsigned CodingPrecision(const unsigned char* pixels, const FrameLayout& frame, bool asSigned);
