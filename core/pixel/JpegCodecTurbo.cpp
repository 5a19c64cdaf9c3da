// The JPEG glue compiled against libjpeg-turbo, for the 8-bit lossy processes (its SIMD DCT and colour
// conversion are several times faster than the IJG build's plain C).
#include "JpegCodec.h"

#include <cstdio>

extern "C"
{
#include <jpeglib.h>
#include <jerror.h>
}

#define QM_JPEG_BITS 8
#define QM_JPEG_TURBO
#define QM_JPEG_DECOMPRESS JPEG8Turbo_Decompress
#define QM_JPEG_COMPRESS JPEG8Turbo_Compress
#define QM_JPEG_CB(name) name##Turbo
#include "JpegCodecBuild.inc"
