#include "CreateThumbnailBitmap.h"

#include "CBitmap.h"
#include "CDicomHeader.h"
#include "FillUIImage.h"
#include "MCImage.h"

#include <algorithm>
#include <vector>

namespace
{
// Doubles a side of one pixel by repeating it, so the resampler sees two pixels across.
bool DoubleThinSide(MCImage& image, bool horizontal)
{
    MCImage one(&image);
    const unsigned w = image.GetWidth(), h = image.GetHeight();
    return one.GetImage() && image.CanvasSize(horizontal ? 2 : w, horizontal ? h : 2, 0) &&
           image.Merge(&one, horizontal ? 1 : 0, horizontal ? 0 : 1);
}

// The core's bilinear resampling needs two pixels across in the source and in the result; a thin
// image or a one-pixel result goes through two pixels and is cut back to one.
bool Resample(MCImage& image, unsigned width, unsigned height)
{
    if (image.GetWidth() == 1 && !DoubleThinSide(image, true)) return false;
    if (image.GetHeight() == 1 && !DoubleThinSide(image, false)) return false;
    if (!image.Resize(std::max(width, 2u), std::max(height, 2u), 1)) return false;
    return (width >= 2 && height >= 2) || image.Crop(0, 0, width, height);
}
} // namespace

bool CreateThumbnailBitmap(CBitmap* pBitmap, CDicomHeader* pHeader, MCImage* pImage, int size)
{
    // Black first, so that a failure below leaves a black square where one was shown.
    if (pBitmap && pBitmap->GetSafeHandle() && size > 0)
    {
        const std::vector<uint8_t> black(size_t(size) * size_t(size) * 4, 0);
        pBitmap->SetBitmapBits(DWORD(black.size()), black.data());
    }
    if (!pBitmap || !pImage || size <= 0) return false;

    MCImage copy(pImage);
    if (!copy.GetImage() || copy.GetHeight() == 0) return false;
    const unsigned int w = copy.GetWidth(), h = copy.GetHeight();
    const unsigned int edge = unsigned(size);
    if (w != edge || h != edge)
    {
        if (w != h)
        {
            // A very thin image still keeps one pixel across.
            const double ratio = double(w) / double(h);
            const unsigned int nw = ratio <= 1 ? std::max(1u, unsigned(edge * ratio + 0.5)) : edge;
            const unsigned int nh = ratio <= 1 ? edge : std::max(1u, unsigned(edge / ratio + 0.5));
            if (!Resample(copy, nw, nh) || !copy.CanvasSize(edge, edge, 4)) return false;
        }
        else if (!Resample(copy, edge, edge))
            return false;
    }

    const bool invert = pHeader && pHeader->IsMonochrome1();
    auto display = FillUIImage(pHeader, &copy, invert, true, 0);
    if (!display) return false;
    auto bits = display->ConvertTo(GfxBitmap::Format::Bgrx32);
    if (!bits || bits->GetWidth() != size || bits->GetHeight() != size) return false;
    pBitmap->DeleteObject();
    pBitmap->Attach(std::move(bits));
    return true;
}
