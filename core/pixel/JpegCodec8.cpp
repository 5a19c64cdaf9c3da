// The JPEG glue compiled against the IJG 8-bit libjpeg build, for the 8-bit lossless process.
#include "JpegCodec.h"

#include <cstdio>

extern "C"
{
#include "gdcmjpeg/8/jpeglib.h"
#include "gdcmjpeg/8/jerror.h"
}

#define QM_JPEG_BITS 8
#define QM_JPEG_LOSSLESS
#define QM_JPEG_DECOMPRESS JPEG8Ijg_Decompress
#define QM_JPEG_COMPRESS JPEG8Ijg_Compress
#define QM_JPEG_CB(name) name##8
#include "JpegCodecBuild.inc"
