// The JPEG glue compiled against the 12-bit libjpeg build.
#include "JpegCodec.h"

#include <cstdio>

extern "C"
{
#include "gdcmjpeg/12/jpeglib.h"
#include "gdcmjpeg/12/jerror.h"
}

#define QM_JPEG_BITS 12
#define QM_JPEG_LOSSLESS
#define QM_JPEG_DECOMPRESS JPEG12_Decompress
#define QM_JPEG_COMPRESS JPEG12_Compress
#define QM_JPEG_CB(name) name##12
#include "JpegCodecBuild.inc"
