// The frames view's zoom factors: a tile's scale, set and read, and the scale at which its image fits.
#include "NSViewFrames.h"

#include "NSUserOptions.h"

#include <algorithm>
#include <cmath>

void NSViewFrames::setScaleFactorOfTile_Scale_Redraw(uint32_t tile, double scale, bool redraw)
{
    CTile* t = getTile(tile);
    // With the zoom range on, a tile without a series keeps its scale.
    if (!t || (GetApplyZoomToRange() && !getDicomSeriesOfTile(tile))) return;
    t->SetScale(scale);
    if (redraw) setNeedsDisplay(true);
}

double NSViewFrames::getScaleFactorOfTile(uint32_t tile)
{
    const CTile* t = getTile(tile);
    return t ? t->GetScale() : 1.0;
}

double NSViewFrames::getFitFactorOfTile(int tile)
{
    const CTile* t = tile >= 0 ? getTile(uint32_t(tile)) : nullptr;
    if (!t || t->m_nImageWidth == 0 || t->m_nImageHeight == 0) return 1.0;
    CRect a = t->m_rcInner;
    a.DeflateRect(2, 2);
    const double fx = std::trunc(double(a.Width()) * 1000 / t->m_nImageWidth) / 1000;
    const double fy = std::trunc(double(a.Height()) * 1000 / t->m_nImageHeight) / 1000;
    const double fit = std::min(fx, fy);
    return fit > 0 ? fit : 1.0;
}
