/*
 * Walks the frame row by row, asks the region about each pixel and prints the selected ones with
 * zero-based coordinates. Bit depth and palette are looked at once for the column titles and again
 * per pixel, so both places must agree on the columns.
 */
#include "SelectionTextFile.h"

#include "DisplayColourMaps.h"
#include "MCImage.h"
#include "MCRegion.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstring>

bool WriteSelectionTextFile(const NSString& path, const MCRegion* region, const MCImage* image)
{
    // Created with the process's umask: the selected pixels of a patient's image are not made
    // readable and writable by everybody.
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "w+b");
    if (!file) return false;
    if (region && region->Exists() && image && image->GetImageBits())
    {
        // Everything read from the image is taken before the loops; the region is the only thing
        // asked per pixel.
        const int w = int(image->GetWidth()), h = int(image->GetHeight());
        const int bits = image->GetImageBitCount();
        const unsigned char* data = image->GetImageBits();
        const unsigned int line = image->GetLineWidth();
        // The weights add up to 1 and the 0.5 rounds to nearest: pure red gives 76.245 + 0.5, so
        // 76. White reaches 255.5 and is held at 255.
        auto luminance = [](int r, int g, int b)
        {
            const double d = 0.299 * r + 0.587 * g + 0.114 * b + 0.5;
            return d >= 255.0 ? 255 : int(d);
        };
        // Null unless the image is 8-bit with a palette, so a non-null pointer alone selects the
        // palette branch below.
        const tagINVRGBQUAD* palette = bits == 8 && image->IsPalettedImage() ? image->GetImagePalette() : nullptr;
        if (bits == 24 || bits == 32 || palette)
            std::fputs("XPos\tYPos\tRed\tGreen\tBlue\tLuminance\r\n", file);
        else if (bits == 8 || bits == 16)
            std::fputs("XPos\tYPos\tLuminance\r\n", file);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                if (!region->IsInsideRegion(x, y)) continue;
                const unsigned char* row = data + size_t(y) * line;
                if (bits == 24 || bits == 32)
                {
                    // Three or four bytes a pixel; the fourth byte of a 32-bit pixel is not
                    // written.
                    const unsigned char* p = row + size_t(x) * (bits / 8);
                    std::fprintf(file, "%d\t%d\t%d\t%d\t%d\t%d\r\n", x, y, p[0], p[1], p[2], luminance(p[0], p[1], p[2]));
                }
                else if (palette)
                {
                    const tagINVRGBQUAD& c = palette[row[x]];
                    std::fprintf(file, "%d\t%d\t%d\t%d\t%d\t%d\r\n", x, y, c.rgbRed, c.rgbGreen, c.rgbBlue,
                                 luminance(c.rgbRed, c.rgbGreen, c.rgbBlue));
                }
                else if (bits == 8)
                    std::fprintf(file, "%d\t%d\t%d\r\n", x, y, row[x]);
                else if (bits == 16)
                {
                    // Copied bytewise, as a pixel row need not be aligned for 16-bit reads. The
                    // bytes FF FF print as -1 in a signed image and as 65535 in an unsigned one.
                    uint16_t raw;
                    std::memcpy(&raw, row + size_t(x) * 2, 2);
                    std::fprintf(file, "%d\t%d\t%d\r\n", x, y, image->IsSigned() ? int(int16_t(raw)) : int(raw));
                }
            }
    }
    // Closing writes out what is still buffered, so a failure at that point also returns false.
    return std::fclose(file) == 0;
}

