/*
 * Works out where an image lies inside a tile's inner rectangle and which of its pixels show,
 * treating both axes with the same arithmetic. The scale setters end in one layout step that reads
 * the inner rectangle and image size and writes the destination and source rectangles. Nothing
 * watches those inputs: set them first and a scale after, or the rectangles stay those of the
 * earlier layout.
 */
#include "CTile.h"

#include <algorithm>
#include <cmath>

namespace
{

// One axis of the layout: destination span and visible source span for an image extent at a scale.
void LayOutAxis(int nAreaStart, int nAreaSize, uint32_t nImage, double dScale, int nExtra, int& nDestStart,
                int& nDestEnd, int& nSrcStart, int& nSrcEnd)
{
    // Rounds to the nearest pixel: 200 pixels at 1.5 become 300, centred in an area of 500 with
    // 100 free on either side. The source end is inclusive, here 199.
    const double dScaled = std::trunc(static_cast<double>(nImage) * dScale + 0.5);
    if (dScaled < static_cast<double>(nAreaSize))
    {
        const int nScaled = static_cast<int>(dScaled);
        nDestStart = nAreaStart + (nAreaSize - nScaled) / 2;
        nDestEnd = nDestStart + nScaled;
        nSrcStart = 0;
        nSrcEnd = static_cast<int>(nImage) - 1;
        return;
    }
    // The middle of the image fills the area: 512 pixels at scale 2 in an area of 500 show 250
    // pixels, from (512 - 250) / 2 = 131 to 380.
    nDestStart = nAreaStart;
    nDestEnd = nAreaStart + nAreaSize;
    // The visible count never exceeds the image by more than rounding, so it fits an int.
    const double dVisible = std::min(std::trunc(nAreaSize / dScale + 0.5), static_cast<double>(nImage) + 1.0);
    const long long nVisible = static_cast<long long>(dVisible);
    nSrcStart = static_cast<long long>(nImage) > nVisible ? static_cast<int>((nImage - nVisible) / 2) : 0;
    nSrcEnd = static_cast<int>(nSrcStart + nVisible - 1 + nExtra);
}

} // namespace

void CTile::SetImageSize(int nWidth, int nHeight)
{
    m_nImageWidth = static_cast<uint32_t>(std::max(nWidth, 0));
    m_nImageHeight = static_cast<uint32_t>(std::max(nHeight, 0));
}

void CTile::GetImageSize(int& nWidth, int& nHeight) const
{
    nWidth = static_cast<int>(m_nImageWidth);
    nHeight = static_cast<int>(m_nImageHeight);
}

void CTile::SetScale(double dScale)
{
    m_dScaleX = dScale;
    m_dScaleY = dScale;
    CalculateRects(dScale, dScale);
}

void CTile::SetScaleX(double dScale)
{
    m_dScaleX = dScale;
    CalculateRects(m_dScaleX, m_dScaleY);
}

void CTile::SetScaleY(double dScale)
{
    m_dScaleY = dScale;
    CalculateRects(m_dScaleX, m_dScaleY);
}

void CTile::CalculateRects(double dScaleX, double dScaleY)
{
    CalculateRectsExtra(dScaleX, dScaleY, 0);
}

void CTile::CalculateRectsForSize(int nWidth, int nHeight)
{
    if (m_nImageWidth == 0 || m_nImageHeight == 0)
    {
        CalculateRects(m_dScaleX, m_dScaleY);
        return;
    }
    // The source range still counts the original image's pixels: width 1024, stored scale 0.5 and
    // nWidth 512 give 0.25, so 256 pixels are covered.
    const double dX = m_dScaleX * nWidth / m_nImageWidth;
    const double dY = m_dScaleY * nHeight / m_nImageHeight;
    CalculateRectsExtra(dX, dY, 1);
}

void CTile::CalculateRectsExtra(double dScaleX, double dScaleY, int nExtra)
{
    const CRect& a = m_rcInner;
    // A zero or broken scale would divide by zero below; such a tile shows like one without an image.
    const bool bUsableScale = dScaleX > 0 && dScaleY > 0 && std::isfinite(dScaleX) && std::isfinite(dScaleY);
    if (m_nImageWidth == 0 || m_nImageHeight == 0 || !bUsableScale)
    {
        m_rcDest = a;
        m_rcSource = a;
        return;
    }
    LayOutAxis(a.left, a.Width(), m_nImageWidth, dScaleX, nExtra, m_rcDest.left, m_rcDest.right, m_rcSource.left,
               m_rcSource.right);
    LayOutAxis(a.top, a.Height(), m_nImageHeight, dScaleY, nExtra, m_rcDest.top, m_rcDest.bottom, m_rcSource.top,
               m_rcSource.bottom);
}

// Truncation keeps a positive factor from exceeding the true ratio: 500 over 768 gives 0.651.
// Callers rule out a zero image size, which would divide by zero.
double CTile::FitFactor(int nExtent, uint32_t nImageSize)
{
    return std::trunc(static_cast<double>(nExtent) * 1000.0 / nImageSize) / 1000.0;
}

void CTile::FitToArea()
{
    double dScale = 1.0;
    if (m_nImageWidth != 0 && m_nImageHeight != 0)
        dScale = std::min({FitFactor(m_rcInner.Width() + 1, m_nImageWidth),
                           FitFactor(m_rcInner.Height() + 1, m_nImageHeight), 1.0});
    SetScale(dScale);
}

double CTile::GetFillScale() const
{
    const uint32_t w = m_nImageWidth ? m_nImageWidth : 512;
    const uint32_t h = m_nImageHeight ? m_nImageHeight : 512;
    const double dScale = std::min(FitFactor(m_rcInner.Width() - 4, w), FitFactor(m_rcInner.Height() - 4, h));
    return dScale > 0 ? dScale : 1.0;
}

namespace
{

int ImageOrigin(int nDestStart, int nDestSize, int nSrcStart, uint32_t nImage, double dScale)
{
    if (dScale == 0)
        return 0;
    // For a cropped image the origin lies before the destination: start 0, size 500, scale 2 and
    // first visible pixel 131 of 512 give 252 < 511, so the result is -262.
    const bool bCut = std::trunc((nDestSize + 4) / dScale) < static_cast<double>(nImage) - 1.0 && nSrcStart != 0 &&
                      nImage != 1;
    return bCut ? nDestStart - static_cast<int>(std::trunc(nSrcStart * dScale)) : nDestStart;
}

} // namespace

int CTile::GetImageOriginX() const
{
    return ImageOrigin(m_rcDest.left, m_rcDest.Width(), m_rcSource.left, m_nImageWidth, GetScale());
}

int CTile::GetImageOriginY() const
{
    return ImageOrigin(m_rcDest.top, m_rcDest.Height(), m_rcSource.top, m_nImageHeight, GetScale());
}
