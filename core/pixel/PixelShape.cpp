/*
 * Turns spacing ratios into one stretch factor for each axis and applies them to points and image
 * sizes. Append builds the factors up from 1; the conversions multiply by them towards the shown
 * image and divide by them on the way back. Neither factor ever drops below 1, so the divisions
 * need no check for zero.
 */
#include "PixelShape.h"

#include "CPixelModule.h"

#include <algorithm>
#include <cmath>

PixelShape PixelShape::Of(const CPixelModule& module)
{
    PixelShape shape(module.m_dAspectRatio);
    shape.Append(module.m_dSpacingRatio);
    return shape;
}

void PixelShape::Append(double ratio)
{
    // Rows farther apart than columns stretch the image downwards, closer ones stretch it sideways:
    // the shown image only ever grows, so no stored pixel is lost.
    if (!(ratio > 0) || ratio == 1 || !std::isfinite(ratio)) return;
    // Opposite ratios do not cancel: 2 and then 0.5 leave both factors at 2.
    if (ratio > 1)
        m_scaleY *= ratio;
    else
        m_scaleX /= ratio;
}

void PixelShape::ToDisplayed(double& x, double& y) const
{
    x *= m_scaleX;
    y *= m_scaleY;
}

void PixelShape::ToDisplayed(int& x, int& y) const
{
    // The half is added away from zero before truncating: -3 at scale 1.5 gives -4.5, then -5.
    auto shown = [](int v, double scale)
    { return scale == 1 ? v : static_cast<int>(std::trunc(v * scale + (v < 0 ? -0.5 : 0.5))); };
    x = shown(x, m_scaleX);
    y = shown(y, m_scaleY);
}

void PixelShape::ToStored(double& x, double& y) const
{
    x /= m_scaleX;
    y /= m_scaleY;
}

void PixelShape::ToStored(int& x, int& y) const
{
    // At scale 2, shown 4 and 5 both give 2, and -1 gives -1 where truncation would give 0.
    auto stored = [](int v, double scale) { return scale == 1 ? v : static_cast<int>(std::floor(v / scale)); };
    x = stored(x, m_scaleX);
    y = stored(y, m_scaleY);
}

void PixelShape::DisplayedSize(unsigned& width, unsigned& height) const
{
    if (m_scaleX != 1) width = static_cast<unsigned>(std::trunc(width * m_scaleX + 0.5));
    if (m_scaleY != 1) height = static_cast<unsigned>(std::trunc(height * m_scaleY + 0.5));
}

double PixelShape::ShownPixelSize(double rowSpacing, double columnSpacing)
{
    const bool row = rowSpacing > 0, column = columnSpacing > 0;
    if (row && column) return std::min(rowSpacing, columnSpacing);
    return row ? rowSpacing : (column ? columnSpacing : 0);
}
