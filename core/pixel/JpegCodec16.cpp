// The JPEG glue compiled against the 16-bit libjpeg build.
#include "JpegCodec.h"

#include <cstdio>

extern "C"
{
#include "gdcmjpeg/16/jpeglib.h"
#include "gdcmjpeg/16/jerror.h"
}

#define QM_JPEG_BITS 16
#define QM_JPEG_LOSSLESS
#define QM_JPEG_DECOMPRESS JPEG16_Decompress
#define QM_JPEG_COMPRESS JPEG16_Compress
#define QM_JPEG_CB(name) name##16
#include "JpegCodecBuild.inc"
