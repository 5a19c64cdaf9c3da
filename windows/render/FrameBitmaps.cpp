#include "FrameBitmaps.h"

#include "CDicomFrame.h"
#include "CDicomFile.h"
#include "FillUIImage.h"
#include "FrontEndServices.h"
#include "MCImage.h"
#include "VideoFrames.h"

#include <array>
#include <cstring>

namespace
{

void* FillDisplayBitmap(CDicomFile* pFile, MCImage* pImage, unsigned long nFrame, bool, int, bool bMono1,
                        bool bVOILUT, int nVOILUT)
{
    // The series hands a file's frame over as a 24-bit rendering scaled over the frame's whole value
    // range; the screen shows the decoded frame through its own window, so that image is drawn instead.
    // A grey image the frame made itself (filtered, resized, an undo step) arrives as it is and is drawn.
    if (MCImage* pDecoded = pFile ? pFile->GetImage(static_cast<unsigned>(nFrame)) : nullptr)
        if (pDecoded->GetImage() && (!pImage || pImage->GetImageBitCount() == 24 || pImage == pDecoded))
            return FillUIImage(pFile, pDecoded, bMono1, bVOILUT, nVOILUT).release();
    if (pFile && pImage && pImage->GetImage() && pImage->GetImageBitCount() != 24)
        return FillUIImage(pFile, pImage, bMono1, bVOILUT, nVOILUT).release();
    // Otherwise the rendering arrives already windowed and inverted; only free-standing images still need
    // inverting.
    return FillUIImage(pFile, pImage, pFile ? false : bMono1, bVOILUT, nVOILUT).release();
}

// An image the frame made itself is what it shows, grey or colour: a filtered colour frame is 24-bit like
// the series' rendering, so the test above cannot tell them apart.
void* FillProcessedBitmap(CDicomFile* pFile, MCImage* pImage, unsigned long, bool, int, bool bMono1,
                          bool bVOILUT, int nVOILUT)
{
    return FillUIImage(pFile, pImage, bMono1, bVOILUT, nVOILUT).release();
}

void DiscardDisplayBitmap(void*& pImage)
{
    delete static_cast<GfxBitmap*>(pImage);
    pImage = nullptr;
}

void* EmptyDisplayBitmap(CDicomFile*, MCImage*, unsigned long, bool, int)
{
    return nullptr;
}

// A simple document outline with a mark per kind, so the three pictures differ at a glance.
std::unique_ptr<GfxBitmap> MakePlaceholder(int nKind)
{
    auto pBitmap = GfxBitmap::Create(512, 512, GfxBitmap::Format::Bgr24);
    if (!pBitmap) return nullptr;
    const auto put = [&](int x, int y)
    {
        uint8_t* p = pBitmap->Row(y) + x * 3;
        p[0] = p[1] = p[2] = 200;
    };
    for (int x = 176; x <= 336; ++x)
        for (int y : {136, 137, 376, 377})
            put(x, y);
    for (int y = 136; y <= 377; ++y)
        for (int x : {176, 177, 335, 336})
            put(x, y);
    for (int k = 0; k < 3; ++k)
        for (int x = 200; x <= 312; ++x)
            if (nKind == 1 || k == 0) put(x, 180 + 40 * k);
    if (nKind == 2)
        for (int d = 0; d < 60; ++d)
            put(226 + d, 250 + d), put(286 - d, 250 + d);
    return pBitmap;
}

} // namespace

void InstallFrameBitmapServices()
{
    FrontEndServices s = GetFrontEndServices();
    s.fillUIImage = FillDisplayBitmap;
    s.fillProcessedUIImage = FillProcessedBitmap;
    s.createEmptyUIImage = EmptyDisplayBitmap;
    s.discardUIImage = DiscardDisplayBitmap;
    SetFrontEndServices(s);
}

std::unique_ptr<GfxBitmap> CreateFrameD2DBitmap(CDicomFrame& frame, ICanvas*)
{
    if (!frame.GetCachedUIImage())
    {
        if (!frame.GetImage() || !frame.CreateUIImage(false)) return nullptr;
    }
    const auto* pBitmap = static_cast<const GfxBitmap*>(frame.GetCachedUIImage());
    return pBitmap && !pBitmap->IsNull() ? pBitmap->ConvertTo(GfxBitmap::Format::Bgrx32) : nullptr;
}

bool IsVideoTransferSyntax(const CStringA& strSyntax)
{
    CStringA s = strSyntax;
    return IsVideoTransferSyntaxUid((const char*)s.Trim());
}

const GfxBitmap* GetPlaceholderBitmap(int nKind)
{
    static const std::array<std::unique_ptr<GfxBitmap>, 3> kPictures = {
        MakePlaceholder(0), MakePlaceholder(1), MakePlaceholder(2)};
    return nKind >= 0 && nKind < 3 ? kPictures[static_cast<size_t>(nKind)].get() : nullptr;
}
