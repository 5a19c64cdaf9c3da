// The image encoders the exports choose by MIME type: a fixed table of Qt image writers, so a format
// that needs a missing plug-in is refused up front instead of failing after the user chose a file.
#pragma once

#include "GfxBitmap.h"

#include <string>
#include <string_view>

// Which writer encodes a picture: its table entry.
struct ImageEncoderId
{
    const char* pszFormat = nullptr; // the Qt writer's format name
    const char* pszMimeType = nullptr;
};

// Index of the encoder in the table whose MIME type equals mime exactly (case-sensitive), -1 when there is
// none or its writer is missing; the id is written only when found.
int FindImageEncoder(std::u16string_view mime, ImageEncoderId* pEncoder);

class ImageEncoders
{
  public:
    // Number of entries of the table: "image/bmp", "image/jpeg", "image/tiff", "image/png".
    static int GetCount();

    // Writes the bitmap to the file (UTF-8 path) with the encoder; nQuality 0..100 is the JPEG quality,
    // -1 the writer's default. A file that exists is replaced through a temporary file and a rename, so a
    // failed write leaves it as it was; a new file gets the mode the umask allows. False on any failure.
    static bool Save(const GfxBitmap& bitmap, const std::string& strPath, const ImageEncoderId& encoder,
                     int nQuality = -1);
};
