#include "FrameOverlays.h"

#include "ByteReader.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomTag.h"
#include "GfxBitmap.h"
#include "GfxTypes.h"
#include "PixelShape.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The first 16-bit value of an element, as the file stores it.
bool ReadU16(CDicomHeader& header, unsigned short group, unsigned short element, uint16_t& value)
{
    const CDicomTag* tag = header.GetTag(group, element);
    if (!tag || !tag->GetData()) return false;
    ByteReader reader(tag->GetData(), tag->GetDataSize());
    return reader.ReadU16(value, "overlay value");
}

int ReadNumber(CDicomHeader& header, unsigned short group, unsigned short element, int fallback)
{
    const CDicomTag* tag = header.GetTag(group, element);
    if (!tag || !tag->GetData() || tag->GetDataSize() == 0) return fallback;
    const CStringA text = tag->GetAsciiString();
    return text.IsEmpty() ? fallback : std::atoi(text);
}

// One plane of group `group` burnt into the bitmap of frame nFrameInFile; false when the plane is not a
// graphic one with its own bits, does not cover that frame, or its data are short.
bool BurnPlane(CDicomHeader& header, unsigned short group, int nFrameInFile, const PixelShape& shape,
               GfxBitmap& bitmap, GfxColor color)
{
    const CDicomTag* type = header.GetTag(group, 0x0040);
    CStringA kind = type ? type->GetAsciiString() : CStringA();
    kind.Trim();
    if (kind != "G") return false;
    uint16_t rows = 0, columns = 0, bits = 1;
    if (!ReadU16(header, group, 0x0010, rows) || !ReadU16(header, group, 0x0011, columns) || !rows ||
        !columns)
        return false;
    ReadU16(header, group, 0x0100, bits);
    // Planes kept in unused bits of the pixel data are not burnt here.
    if (bits != 1) return false;
    const CDicomTag* data = header.GetTag(group, 0x3000);
    if (!data || !data->GetData()) return false;
    int originRow = 1, originColumn = 1;
    if (const CDicomTag* origin = header.GetTag(group, 0x0050); origin && origin->GetData())
    {
        ByteReader reader(origin->GetData(), origin->GetDataSize());
        uint16_t r = 0, c = 0;
        if (reader.ReadU16(r, "overlay origin") && reader.ReadU16(c, "overlay origin"))
            originRow = static_cast<int16_t>(r), originColumn = static_cast<int16_t>(c);
    }
    const int frames = std::max(1, ReadNumber(header, group, 0x0015, 1));
    const int first = ReadNumber(header, group, 0x0051, 1);
    const long long k = static_cast<long long>(nFrameInFile) + 1 - first;
    if (k < 0 || k >= frames) return false;
    const unsigned long long planeBits = static_cast<unsigned long long>(rows) * columns;
    const unsigned long long start = static_cast<unsigned long long>(k) * planeBits;
    const unsigned long long available = static_cast<unsigned long long>(data->GetDataSize()) * 8;
    if (start + planeBits > available) return false;
    const uint8_t* bytes = data->GetData();
    // The bitmap shows the image after its pixel shape: each shown pixel takes the bit of the stored one
    // it was stretched from.
    for (int y = 0; y < bitmap.GetHeight(); ++y)
    {
        const long long r = static_cast<long long>(std::floor(y / shape.ScaleY())) - (originRow - 1);
        if (r < 0 || r >= rows) continue;
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
        {
            const long long c = static_cast<long long>(std::floor(x / shape.ScaleX())) - (originColumn - 1);
            if (c < 0 || c >= columns) continue;
            const unsigned long long bit = start + static_cast<unsigned long long>(r) * columns + c;
            if (!(bytes[bit / 8] >> (bit % 8) & 1)) continue;
            uint8_t* p = row + static_cast<size_t>(x) * bitmap.BytesPerPixel();
            p[0] = color.b, p[1] = color.g, p[2] = color.r;
        }
    }
    return true;
}
} // namespace

int DrawOverlays(CDicomFrame& frame, int nFrameInFile, COLORREF clrOverlay)
{
    auto* bitmap = static_cast<GfxBitmap*>(frame.GetCachedUIImage());
    CDicomFile* file = frame.GetDicomFile();
    if (!bitmap || bitmap->IsNull() || !file) return 0;
    const PixelShape shape = PixelShape::Of(*file);
    const GfxColor color = GfxColor::FromColorRef(clrOverlay);
    int planes = 0;
    for (unsigned short group = 0x6000; group <= 0x601E; group += 2)
        planes += BurnPlane(*file, group, nFrameInFile, shape, *bitmap, color) ? 1 : 0;
    return planes;
}
