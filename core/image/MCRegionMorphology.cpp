// Whole-selection operations: growing, shrinking, bands, rounded corners, filling, inversion, scaling
// and separation into connected areas.
#include "MCRegion.h"
#include "MCRegionDetail.h"

#include <algorithm>
#include <cmath>

using namespace mcregion;

// Grows a copy's outline n times and rebuilds this selection from it. The copy must be a separate
// object, because NewRegion calls Delete on this region before it reads the polygon's points.
void MCRegion::Expand(int n)
{
    std::unique_ptr<MCRegion> copy(CopyRegion());
    for (int k = 0; k < n; ++k)
        copy->FindExpandedBorder(copy->m_lpImage, copy.get(), ImageRect());
    // Rebuilding from the outline also fills the holes, in one history step.
    NewRegion(copy.get());
}

void MCRegion::Contract(int n)
{
    std::unique_ptr<MCRegion> copy(CopyRegion());
    // Stops early once a pass leaves the copy without a mask. NewRegion rebuilds only from more
    // than four outline points, so a selection worn down further ends empty.
    for (int k = 0; k < n && copy->m_lpImage; ++k)
    {
        copy->DeleteBorder(copy->m_lpImage, ImageRect());
        copy->RefindBorder(copy->m_lpImage, copy.get(), ImageRect());
    }
    NewRegion(copy.get());
}

void MCRegion::TraceContour(int n)
{
    std::unique_ptr<MCRegion> copy(CopyRegion());
    // The odd pixel goes inward: n = 5 grows the outside by 2 and shrinks the copy by 3.
    const int h = n / 2;
    Expand(h);
    RemovePreviousUndo();
    copy->Contract(n - h);
    // SubRegion fills the copy's outline points and does not read its mask. A copy without points
    // subtracts nothing, so the grown selection stays whole.
    SubRegion(copy.get());
}

void MCRegion::Surround(int n)
{
    // Taken before Expand, since the old outline is what gets cut out of the grown selection.
    std::unique_ptr<MCRegion> copy(CopyRegion());
    Expand(n);
    RemovePreviousUndo();
    SubRegion(copy.get());
}

void MCRegion::Feather(int n)
{
    const CRect o = m_rcOuter;
    // The rectangle is inclusive, hence the + 1: 0..9 is 10 wide and passes for n = 10, but not
    // for n = 11.
    if (o.right - o.left + 1 < n || o.bottom - o.top + 1 < n)
    {
        Delete();
        AddToUndoBuffer();
        return;
    }
    MCRegion rounded(m_nXDim, m_nYDim);
    // Two crossing bands and four corner discs form the rounded rectangle. For an outer box of
    // 0..99 and n = 10, the bands span 10..89 and the disc centres lie at 10 and 89.
    CRect middle(o.left + n, o.top, o.right - n, o.bottom);
    rounded.NewRegion(middle);
    CRect across(o.left, o.top + n, o.right, o.bottom - n);
    rounded.AddRegion(across);
    rounded.AddRegion(o.left + n, o.top + n, n);
    rounded.AddRegion(o.right - n, o.top + n, n);
    rounded.AddRegion(o.left + n, o.bottom - n, n);
    rounded.AddRegion(o.right - n, o.bottom - n, n);
    IntersectRegion(&rounded);
}

void MCRegion::AddInterior()
{
    if (m_nPointsNum == 0) return;
    std::unique_ptr<MCRegion> copy(CopyRegion());
    NewRegion(copy.get());
}

void MCRegion::InvertSelection()
{
    if (m_nPointsNum == 0 || !m_lpImage) return;
    // The loop swaps just 0 and 255 and passes other values through, so the border is cleared
    // first and found again afterwards.
    ClearBorder(m_lpImage, ImageRect());
    for (size_t k = 0; k < MaskSize(); ++k)
        m_lpImage[k] = m_lpImage[k] == 255 ? 0 : m_lpImage[k] == 0 ? 255 : m_lpImage[k];
    ClearRegionPoints();
    RefindBorder(m_lpImage, this, ImageRect());
    Finish();
}

void MCRegion::ScaleRegion(double dFactor)
{
    if (!m_lpImage || dFactor == m_dScale || m_nXDim == 0 || m_nYDim == 0 || m_nPointsNum == 0) return;
    // The negated comparison also rejects NaN, which a plain dFactor <= 0 would let through.
    if (!(dFactor > 0) || !std::isfinite(dFactor)) return;
    const double nw = std::trunc(dFactor * m_nXDim + 0.5), nh = std::trunc(dFactor * m_nYDim + 0.5);
    // A size that vanishes or cannot be addressed leaves the selection as it was.
    if (nw < 1 || nh < 1 || nw * nh > double(INT32_MAX)) return;
    const int w2 = int(nw), h2 = int(nh), w = m_nXDim, h = m_nYDim;
    m_dScale = dFactor;
    MaskPtr work = CopyMask(m_lpImage, MaskSize());
    ClearBorder(work.get(), m_rcOuter);
    std::vector<int> cols(static_cast<size_t>(w2));
    // Nearest source column, capped at the last one: 3 columns scaled to 6 read 0, 1, 1, 2, 2, 2,
    // where the final one would otherwise be 3.
    for (int j = 0; j < w2; ++j)
        cols[size_t(j)] = std::min(int(j * (double(w) / w2) + 0.5), w - 1);
    MaskPtr scaled = AllocMask(size_t(w2) * size_t(h2), 0);
    for (int i = 0; i < h2; ++i)
    {
        const int sy = std::min(int(i * (double(h) / h2) + 0.5), h - 1);
        const unsigned char* src = work.get() + size_t(sy) * w;
        unsigned char* dst = scaled.get() + size_t(i) * w2;
        for (int j = 0; j < w2; ++j)
            dst[j] = src[cols[size_t(j)]] ? 255 : 0;
    }
    // Mask and dimensions change together before RefindBorder, which has to index the new mask
    // with the new width.
    std::free(m_lpImage);
    m_lpImage = scaled.release();
    m_nXDim = w2;
    m_nYDim = h2;
    RefindBorder(m_lpImage, this, ImageRect());
    FindOuterRect(m_lpImage);
    if (!SetPixelNumber()) Delete();
}

// The caller owns the result. When ScaleRegion refuses the factor, the copy comes back unscaled.
MCRegion* MCRegion::ZoomRegion(MCRegion* lpRegion, double dFactor, int*)
{
    if (!lpRegion) return nullptr;
    auto zoomed = std::make_unique<MCRegion>(lpRegion);
    zoomed->ScaleRegion(dFactor);
    return zoomed.release();
}

bool MCRegion::GetRegion(MCRegion** lppRegion, double dFactor)
{
    if (!lppRegion) return false;
    *lppRegion = nullptr;
    // Nothing selected and everything selected both give false and a null result. The product is
    // 64-bit so that it cannot overflow.
    if (m_nPointsNum == 0 || int64_t(m_nXDim) * m_nYDim == m_nPixels) return false;
    *lppRegion = ZoomRegion(this, dFactor);
    return true;
}

// Run this before SeparateAreas, which looks for 255 alone and would otherwise miss border pixels.
void MCRegion::StartRegionSeperation()
{
    if (!m_lpImage) return;
    for (size_t k = 0; k < MaskSize(); ++k)
        if (m_lpImage[k]) m_lpImage[k] = 255;
}

// Yields one connected area per call. Passing back the previous result erases it from this mask,
// so the mask is used up while the outline points stay as they were. The caller owns each area,
// and null means none is left.
MCRegion* MCRegion::SeparateAreas(MCRegion* lpPrevious)
{
    if (!m_lpImage) return nullptr;
    const size_t w = size_t(m_nXDim);
    if (lpPrevious)
        for (int y = 0; y < m_nYDim; ++y)
            for (int x = 0; x < m_nXDim; ++x)
                if (lpPrevious->IsInsideRegion(x, y)) m_lpImage[size_t(y) * w + x] = 0;
    const unsigned char* first = std::find(m_lpImage, m_lpImage + MaskSize(), 255);
    if (first == m_lpImage + MaskSize()) return nullptr;
    // Row-major index back to a pixel: with w = 100, k = 305 is x = 5, y = 3.
    const size_t k = size_t(first - m_lpImage);
    auto area = std::make_unique<MCRegion>(m_nXDim, m_nYDim);
    area->NewMagicWand(m_lpImage, int(k % w), int(k / w));
    return area.release();
}
