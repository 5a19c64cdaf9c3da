// The JPEG glue compiled against the 8-bit libjpeg build.
#include "JpegCodec.h"

#include <cstdio>

extern "C"
{
#include "gdcmjpeg/8/jpeglib.h"
#include "gdcmjpeg/8/jerror.h"
}

#define QM_JPEG_BITS 8
#define QM_JPEG_DECOMPRESS JPEG8_Decompress
#define QM_JPEG_COMPRESS JPEG8_Compress
#define QM_JPEG_CB(name) name##8
#include "JpegCodecBuild.inc"
