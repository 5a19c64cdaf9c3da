// The frame's selection: shapes, wand and picker masks combined into it, its modifying commands and
// undo, its zoomed copy, and the kept selections with their outline colours.
#include "CDicomFrame.h"
#include "MCImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

// Default outline colours, handed out in turn by InsertSelection. The length is repeated there as
// the divisor 27, so the two must change together.
const unsigned int SelectionColors[27] = {
    0xFF00FF, 0x00FFFF, 0xFFFF00, 0xFF80FF, 0x80FFFF, 0xFFFF80, 0xC0FFFF, 0xFFFFC0, 0xFFC0FF,
    0xC0C0FF, 0xC0FFC0, 0xFFC0C0, 0x8080FF, 0x80FF80, 0xFF8080, 0x8000FF, 0x00FF80, 0xFF8000,
    0x0000FF, 0x00FF00, 0xFF0000, 0x00C0C0, 0xC0C000, 0xC000C0, 0x80C0C0, 0xC0C080, 0xC080C0};

namespace
{
// Thresholded masks come from calloc.
struct FreeMask
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using Mask = std::unique_ptr<unsigned char, FreeMask>;

// A coordinate of -1 marks a point that was not found, which is why several callers start their
// seed at (-1, -1). One such coordinate is enough to reject the point.
bool RealPoint(CPoint p)
{
    return p.x != -1 && p.y != -1;
}
} // namespace

// Has to run before m_Region is changed. It drops the zoomed copy, which would otherwise go on
// showing the old selection.
void CDicomFrame::BeginSelectionChange(Combine mode)
{
    m_pZoomedRegion.reset();
    // In a single-image frame a new selection also discards the old region together with its undo
    // history. The other modes build on the present region and leave both alone.
    if (mode == Combine::New && m_bCreateSingleImage && m_Region.CanUndo())
    {
        m_Region.DeleteRegion();
        m_Region.ClearUndoBuffer();
    }
}

// Every mask-based change ends up here. The wand needs x and y as its starting point; the picker
// works from the mask alone, so its callers may pass zeros.
void CDicomFrame::CombineMask(Combine mode, bool wand, const unsigned char* mask, int x, int y)
{
    BeginSelectionChange(mode);
    switch (mode)
    {
    case Combine::New: wand ? m_Region.NewMagicWand(mask, x, y) : m_Region.NewColorPicker(mask); break;
    case Combine::Add: wand ? m_Region.AddMagicWand(mask, x, y) : m_Region.AddColorPicker(mask); break;
    case Combine::Intersect:
        // The casts give both branches of the conditional the type void and discard their results.
        wand ? (void)m_Region.IntersectMagicWand(mask, x, y) : (void)m_Region.IntersectColorPicker(mask);
        break;
    case Combine::Sub:
        wand ? (void)m_Region.SubMagicWand(mask, x, y) : (void)m_Region.SubColorPicker(mask);
        break;
    }
}

void CDicomFrame::MaskAtPoint(Combine mode, bool wand, int x, int y, int tolerance)
{
    MCImage* image = GetImage();
    if (!image) return;
    // The mask is owned here and freed on return; the region only gets a pointer to it for the
    // call. Without a mask CombineMask is never reached, so the selection and its zoomed copy stay
    // as they were.
    Mask mask(image->GetThresholdedRawData(CPoint(x, y), tolerance));
    if (mask) CombineMask(mode, wand, mask.get(), x, y);
}

void CDicomFrame::MaskByValue(Combine mode, int grey, unsigned char red, unsigned char green, unsigned char blue,
                              int tolerance)
{
    MCImage* image = GetImage();
    if (!image) return;
    Mask mask(image->GetThresholdedRawData(grey, red, green, blue, tolerance));
    // A search by value has no clicked point to start from, so only the picker form is possible.
    if (mask) CombineMask(mode, false, mask.get(), 0, 0);
}

// Carries a wand selection over from another frame: the wand starts at a point of the mask inside the guide.
bool CDicomFrame::GuidedWand(Combine mode, MCRegion* guide, unsigned char* raw)
{
    // Takes ownership of the raw buffer before anything else, so that every return below frees it.
    // The callers pass the image's result straight in, and a null one ends here.
    Mask mask(raw);
    if (!mask) return false;
    CPoint seed;
    if (!guide->GetRegionPoint(mask.get(), seed)) return false;
    if (RealPoint(seed)) CombineMask(mode, true, mask.get(), seed.x, seed.y);
    // The answer describes the whole selection after combining, not just the part added: 4 pixels
    // give false and 5 give true. When the seed is no real point the selection is unchanged and
    // its present size decides.
    return m_Region.GetPixelNumber() > 4;
}

// One use defines the New, Add, Intersect and Sub methods for one parameter list. Params and Args
// are passed in their own parentheses so that the commas inside them don't split the macro's
// arguments. BeginSelectionChange stands first in each body, ahead of the change itself.
#define QM_SHAPE_FORMS(Params, Args)                                                                         \
    void CDicomFrame::NewRegion Params                                                                       \
    {                                                                                                        \
        BeginSelectionChange(Combine::New);                                                                  \
        m_Region.NewRegion Args;                                                                             \
    }                                                                                                        \
    void CDicomFrame::AddRegion Params                                                                       \
    {                                                                                                        \
        BeginSelectionChange(Combine::Add);                                                                  \
        m_Region.AddRegion Args;                                                                             \
    }                                                                                                        \
    void CDicomFrame::IntersectRegion Params                                                                 \
    {                                                                                                        \
        BeginSelectionChange(Combine::Intersect);                                                            \
        m_Region.IntersectRegion Args;                                                                       \
    }                                                                                                        \
    void CDicomFrame::SubRegion Params                                                                       \
    {                                                                                                        \
        BeginSelectionChange(Combine::Sub);                                                                  \
        m_Region.SubRegion Args;                                                                             \
    }
// Each line adds one overload to all four methods; Args must name the parameters in the order the
// region's method of the same name expects.
QM_SHAPE_FORMS((MCRegion * region), (region))
QM_SHAPE_FORMS((CRect & rc), (rc))
QM_SHAPE_FORMS((int x, int y, int radius), (x, y, radius))
QM_SHAPE_FORMS((int x, int y, int a, int b), (x, y, a, b))
#undef QM_SHAPE_FORMS

#define QM_MASK_FORMS(Mode, Wand, Picker)                                                                    \
    void CDicomFrame::Wand(int x, int y, int tolerance)                                                      \
    {                                                                                                        \
        MaskAtPoint(Combine::Mode, true, x, y, tolerance);                                                   \
    }                                                                                                        \
    void CDicomFrame::Picker(int x, int y, int tolerance)                                                    \
    {                                                                                                        \
        MaskAtPoint(Combine::Mode, false, x, y, tolerance);                                                  \
    }                                                                                                        \
    void CDicomFrame::Picker(int grey, unsigned char red, unsigned char green, unsigned char blue,            \
                             int tolerance)                                                                  \
    {                                                                                                        \
        MaskByValue(Combine::Mode, grey, red, green, blue, tolerance);                                       \
    }                                                                                                        \
    bool CDicomFrame::Wand(MCRegion* guide, int grey, unsigned char red, unsigned char green,                \
                           unsigned char blue, int tolerance)                                                \
    {                                                                                                        \
        MCImage* image = guide ? GetImage() : nullptr;                                                       \
        if (!image) return false;                                                                            \
        return GuidedWand(Combine::Mode, guide,                                                              \
                          image->GetThresholdedRawData(grey, red, green, blue, tolerance));                  \
    }
QM_MASK_FORMS(New, NewMagicWand, NewColorPicker)
QM_MASK_FORMS(Add, AddMagicWand, AddColorPicker)
QM_MASK_FORMS(Intersect, IntersectMagicWand, IntersectColorPicker)
QM_MASK_FORMS(Sub, SubMagicWand, SubColorPicker)
#undef QM_MASK_FORMS

void CDicomFrame::NewMagicWand(unsigned char* mask, int x, int y)
{
    // The mask still belongs to the caller here, unlike the buffer given to GuidedWand. A null
    // mask leaves the selection as it is.
    if (mask) CombineMask(Combine::New, true, mask, x, y);
}

void CDicomFrame::NewColorPicker(unsigned char* mask)
{
    if (mask) CombineMask(Combine::New, false, mask, 0, 0);
}

void CDicomFrame::FeatherRegion(int n)
{
    // GetZoomedRegion recognises its copy by the scale factor alone and cannot tell that the
    // selection has changed, so this command and the ones after it must drop the copy themselves.
    // They modify the present region and so don't go through BeginSelectionChange, which could
    // discard its history.
    m_pZoomedRegion.reset();
    m_Region.Feather(n);
}

void CDicomFrame::ExpandRegion(int n)
{
    m_pZoomedRegion.reset();
    m_Region.Expand(n);
}

void CDicomFrame::ContractRegion(int n)
{
    m_pZoomedRegion.reset();
    m_Region.Contract(n);
}

void CDicomFrame::TraceContourRegion(int n)
{
    m_pZoomedRegion.reset();
    m_Region.TraceContour(n);
}

void CDicomFrame::SurroundRegion(int n)
{
    m_pZoomedRegion.reset();
    m_Region.Surround(n);
}

void CDicomFrame::AddInteriorRegion()
{
    m_pZoomedRegion.reset();
    m_Region.AddInterior();
}

void CDicomFrame::ModifySelectionSimilar()
{
    MCImage* image = GetImage();
    if (!image) return;
    // Stays at (-1, -1) unless the image call sets it, and then the mask is ignored.
    CPoint seed(-1, -1);
    // The mask is derived from the present selection, so it has to be complete before
    // NewColorPicker replaces that selection.
    Mask mask(image->GetThresholdedRawData(&m_Region, seed));
    if (mask && RealPoint(seed)) NewColorPicker(mask.get());
}

void CDicomFrame::ModifySelectionSimilar(int low, int high)
{
    MCImage* image = GetImage();
    if (!image) return;
    // The limits are given by the caller, so the present selection is not consulted and no seed is
    // needed.
    Mask mask(image->GetThresholdedRawData(low, high));
    if (mask) NewColorPicker(mask.get());
}

void CDicomFrame::ModifySelectionSmartSimilar(double& deviation)
{
    MCImage* image = GetImage();
    if (!image) return;
    CPoint seed(-1, -1);
    Mask mask(image->GetSDThresholdedRawData(&m_Region, seed, deviation));
    if (!mask || !RealPoint(seed)) return;
    NewColorPicker(mask.get());
    m_Region.RemovePreviousUndo();
    m_pZoomedRegion.reset();
    // The selection found by the picker is widened by 2 afterwards; the plain form above stops at
    // the picker's result.
    m_Region.Expand(2);
}

void CDicomFrame::ModifySelectionSmartSimilar(int low, int high, double deviation)
{
    MCImage* image = GetImage();
    if (!image) return;
    Mask mask(image->GetSDThresholdedRawData(low, high, deviation));
    if (!mask) return;
    NewColorPicker(mask.get());
    m_Region.RemovePreviousUndo();
    m_pZoomedRegion.reset();
    m_Region.Expand(2);
}

void CDicomFrame::ModifySelectionGrow()
{
    MCImage* image = GetImage();
    if (!image) return;
    CPoint seed(-1, -1);
    Mask mask(image->GetThresholdedRawData(&m_Region, seed));
    // Where ModifySelectionSimilar hands its mask to the picker, this one starts the wand at the
    // seed, so the seed's position matters and not just its existence.
    if (mask && RealPoint(seed)) NewMagicWand(mask.get(), seed.x, seed.y);
}

bool CDicomFrame::ModifySelectionGrow(MCRegion* guide, int low, int high)
{
    // A missing guide is treated like a missing image, so the code below can use both without
    // further tests.
    MCImage* image = guide ? GetImage() : nullptr;
    if (!image) return false;
    return GuidedWand(Combine::New, guide, image->GetThresholdedRawData(low, high));
}

void CDicomFrame::ModifySelectionSmartGrow(double& deviation)
{
    MCImage* image = GetImage();
    if (!image) return;
    CPoint seed(-1, -1);
    Mask mask(image->GetSDThresholdedRawData(&m_Region, seed, deviation));
    if (!mask || !RealPoint(seed)) return;
    NewMagicWand(mask.get(), seed.x, seed.y);
    m_pZoomedRegion.reset();
    m_Region.Expand(2);
}

bool CDicomFrame::ModifySelectionSmartGrow(MCRegion* guide, int low, int high, double deviation)
{
    MCImage* image = guide ? GetImage() : nullptr;
    if (!image) return false;
    // Follows the steps of GuidedWand but can't call it, because the widening has to come between
    // the wand and the pixel count.
    Mask mask(image->GetSDThresholdedRawData(low, high, deviation));
    if (!mask) return false;
    CPoint seed;
    if (!guide->GetRegionPoint(mask.get(), seed)) return false;
    if (RealPoint(seed))
    {
        NewMagicWand(mask.get(), seed.x, seed.y);
        m_pZoomedRegion.reset();
        m_Region.Expand(2);
    }
    // Counted after the widening, so the pixels added by Expand help to pass the limit of more
    // than 4.
    return m_Region.GetPixelNumber() > 4;
}

void CDicomFrame::InvertSelection()
{
    // Tested first so that a refused inversion doesn't cost the zoomed copy.
    if (!m_Region.CanInvertSelection()) return;
    m_pZoomedRegion.reset();
    m_Region.InvertSelection();
}

bool CDicomFrame::UndoRegion()
{
    // With nothing to undo the zoomed copy remains valid and is kept. RedoRegion follows the same
    // pattern.
    if (!m_Region.CanUndo()) return false;
    m_pZoomedRegion.reset();
    return m_Region.Undo();
}

bool CDicomFrame::RedoRegion()
{
    if (!m_Region.CanRedo()) return false;
    m_pZoomedRegion.reset();
    return m_Region.Redo();
}

// Keeps one scaled copy for repeated calls with the same zoom. The frame owns the result, and the
// pointer is good only until the selection changes or another zoom is asked for, so callers must
// neither delete nor store it.
MCRegion* CDicomFrame::GetZoomedRegion(double zoom)
{
    if (m_pZoomedRegion && m_pZoomedRegion->GetScaleFactor() == zoom) return m_pZoomedRegion.get();
    // Scaling starts from m_Region each time and not from the previous copy, so rounding from one
    // zoom is not carried into the next.
    m_pZoomedRegion.reset(m_Region.CopyRegion());
    if (m_pZoomedRegion) m_pZoomedRegion->ScaleRegion(zoom);
    return m_pZoomedRegion.get();
}

// Fills the gap between the last two points of the profile with one point for each step along the
// longer axis. From (10, 10) to (14, 12) it inserts (11, 11), (12, 11) and (13, 12), so two points
// become five. Earlier gaps are left alone, so a caller adding points one by one has to call it
// after each.
void CDicomFrame::ConnectPoints(tagSTRUCT_PROFILE* profile)
{
    if (!profile || profile->nPoints < 2 || !profile->x || !profile->y) return;
    const int last = profile->nPoints - 1;
    const int x1 = profile->x[last - 1], y1 = profile->y[last - 1];
    const int x2 = profile->x[last], y2 = profile->y[last];
    const int dx = x2 - x1, dy = y2 - y1;
    // Equal or touching points, diagonals included, need no filling. Past this line the longer
    // span is at least 2, so at least one point is inserted and the division below never has a
    // zero divisor.
    if (std::abs(dx) < 2 && std::abs(dy) < 2) return;
    const bool alongX = std::abs(dy) < std::abs(dx);
    const int longSpan = alongX ? std::abs(dx) : std::abs(dy);
    const int shortSpan = alongX ? std::abs(dy) : std::abs(dx);
    const int inserted = longSpan - 1;
    const size_t count = size_t(profile->nPoints) + size_t(inserted);
    // realloc may move the block, so each new pointer is stored at once. If the second call fails,
    // x merely has spare room and nPoints still describes the old contents. Both arrays must come
    // from the malloc family.
    auto* nx = static_cast<int32_t*>(std::realloc(profile->x, count * sizeof(int32_t)));
    if (!nx) return;
    profile->x = nx;
    auto* ny = static_cast<int32_t*>(std::realloc(profile->y, count * sizeof(int32_t)));
    if (!ny) return;
    profile->y = ny;
    const int longStep = (alongX ? dx : dy) > 0 ? 1 : -1;
    const int shortStep = (alongX ? dy : dx) >= 0 ? 1 : -1;
    const int shortFrom = alongX ? y1 : x1, shortTo = alongX ? y2 : x2;
    for (int k = 1; k <= inserted; ++k)
    {
        const int along = (alongX ? x1 : y1) + k * longStep;
        // Adding 0.5 before the cut rounds to the nearest pixel: with spans 4 and 2, steps 1, 2
        // and 3 move 1, 1 and 2 pixels across. The clamp keeps the result between the two end
        // points.
        int across = shortFrom + shortStep * int(float(k) / float(longSpan) * float(shortSpan) + 0.5f);
        across = std::clamp(across, std::min(shortFrom, shortTo), std::max(shortFrom, shortTo));
        // The first inserted point overwrites the old last point at index last, which is why x2
        // and y2 were saved and are written back at the new end.
        profile->x[last + k - 1] = alongX ? along : across;
        profile->y[last + k - 1] = alongX ? across : along;
    }
    profile->x[count - 1] = x2;
    profile->y[count - 1] = y2;
    profile->nPoints = int32_t(count);
}

bool CDicomFrame::KeepSelection(unsigned int* color)
{
    if (m_Region.GetPixelNumber() <= 0) return false;
    // The kept selection is a copy, so the current one stays active and can go on changing without
    // affecting it.
    MCRegion* copy = m_Region.CopyRegion();
    if (!copy) return false;
    InsertSelection(copy, color);
    return true;
}

void CDicomFrame::InsertSelection(MCRegion* region, unsigned int* color)
{
    if (!region) return;
    // Takes ownership of the region. It is stored before its colour is chosen, so the first entry
    // uses index 0 and the 28th wraps round to index 0 again.
    m_vSelections.emplace_back(region);
    region->SetColor(int(color ? *color : SelectionColors[(m_vSelections.size() - 1) % 27]));
}

// Splits a copy into its separate areas, leaving the current selection untouched, and keeps those
// with at least the given number of pixels: a minimum of 5 keeps an area of exactly 5.
void CDicomFrame::SeparateAndKeepSelection(int minimum)
{
    std::unique_ptr<MCRegion> copy(m_Region.CopyRegion());
    if (!copy) return;
    copy->StartRegionSeperation();
    // Holds an area that was too small until it can be freed; the areas that are kept belong to
    // m_vSelections instead.
    std::unique_ptr<MCRegion> small;
    for (MCRegion* area = copy->SeparateAreas(nullptr); area;)
    {
        const bool keep = area->GetPixelNumber() >= minimum;
        if (keep) InsertSelection(area, nullptr);
        // The present area is passed in to get the one after it, so it must still exist at this
        // point whether it was kept or not.
        MCRegion* next = copy->SeparateAreas(area);
        // A small area is freed only once the next one has been taken from it.
        small.reset(keep ? nullptr : area);
        area = next;
    }
}

void CDicomFrame::SetSelectionColor(unsigned long n, unsigned int color)
{
    if (n < m_vSelections.size()) m_vSelections[n]->SetColor(int(color));
}

void CDicomFrame::RestoreKeptSelection(unsigned long n, unsigned char mode)
{
    if (n >= m_vSelections.size()) return;
    // A borrowed pointer into the list, valid only until the erase at the end. The combining has
    // to come first.
    MCRegion* kept = m_vSelections[n].get();
    switch (mode)
    {
    case 1: AddRegion(kept); break;
    case 2: SubRegion(kept); break;
    case 3: IntersectRegion(kept); break;
    // Every mode other than 1, 2 and 3 replaces the current selection.
    default: NewRegion(kept); break;
    }
    // The restored selection leaves the list, and every later one moves down by one index.
    m_vSelections.erase(m_vSelections.begin() + long(n));
}

// Hands out a pointer that the frame still owns, valid until that selection is restored or
// deleted. On false the caller's pointer is not written.
bool CDicomFrame::GetSelection(unsigned long n, MCRegion** region)
{
    if (n >= m_vSelections.size() || !region) return false;
    *region = m_vSelections[n].get();
    return true;
}

void CDicomFrame::DeleteSelection(unsigned long n)
{
    // Later selections move down by one, so indices held by a caller have to be adjusted. An index
    // out of range does nothing.
    if (n < m_vSelections.size()) m_vSelections.erase(m_vSelections.begin() + long(n));
}

unsigned long CDicomFrame::GetSelectionPixelNum(unsigned long n) const
{
    return n < m_vSelections.size() ? GetSelectionPixelNum(m_vSelections[n].get()) : 0;
}

unsigned long CDicomFrame::GetSelectionPixelNum(MCRegion* region)
{
    // A count of zero or below is reported as 0, since converting a negative one to unsigned would
    // give a huge number.
    return region && region->GetPixelNumber() > 0 ? (unsigned long)region->GetPixelNumber() : 0;
}
