// The two picture files the viewer reads itself before it asks the platform's loader: the 16-bit grey
// TIFF files its export writes (with the frame's rescale and window beside the samples), and JPEG 2000
// code streams and JP2 files.
#pragma once

#include <cstdint>
#include <span>

class MCImage;

// A new 16-bit grey image owned by the caller, or null for a file that cannot be read, has another
// layout, or whose samples or strip lie beyond its end. Each pointer (null allowed) is written only when
// the file carries the matching private entry, and then also when the reading fails afterwards;
// otherwise it keeps the caller's value.
MCImage* ReadTiff16Image(const char* path, int32_t* centre, int32_t* width, int32_t* slope,
                         int32_t* intercept);
MCImage* ReadTiff16Image(std::span<const uint8_t> file, int32_t* centre, int32_t* width, int32_t* slope,
                         int32_t* intercept);

// A new image (8-bit grey, 16-bit grey, which a 12-bit component also becomes, or 24-bit RGB) owned by
// the caller, or null: for a path not ending in ".jp2" or ".j2k" (any case), a file that does not
// decode, or a layout that is not shown (two components, subsampled colour, other precisions).
MCImage* ReadJpeg2000Image(const char* path);
// The same over the file's bytes, the decoder's sample buffers kept within maxDecodedBytes.
MCImage* ReadJpeg2000Image(std::span<const uint8_t> file, uint64_t maxDecodedBytes);
