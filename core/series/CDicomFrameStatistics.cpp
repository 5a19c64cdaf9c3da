// Statistics of a frame's image in display units, and the regions of interest measured on it.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CUSRegion.h"
#include "MCImage.h"
#include "PixelShape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <type_traits>

bool CDicomFrame::GetRescale(double& slope, double& intercept) const
{
    slope = 1;
    intercept = 0;
    if (!m_pDicomFile || !m_pDicomFile->HasRescale((unsigned long)m_nFrameNumber)) return false;
    slope = m_pDicomFile->GetRescaleSlope((unsigned long)m_nFrameNumber);
    intercept = m_pDicomFile->GetRescaleIntercept((unsigned long)m_nFrameNumber);
    return true;
}

namespace
{
// A statistic of the frame's image in display units: a whole number as displayed, and a spread scaled by
// the slope alone (the intercept moves every value alike and so leaves it).
template <class T> T Displayed(const CDicomFrame& frame, T value, bool spread)
{
    double slope, intercept;
    if (!frame.GetRescale(slope, intercept)) return value;
    if constexpr (std::is_integral_v<T>)
        return T(CDicomFile::DisplayValue(value * slope + intercept));
    else
        return spread ? value * slope : value * slope + intercept;
}
} // namespace

#define QM_DISPLAYED(Type, Name, Spread)                                                                     \
    Type CDicomFrame::Name(MCRegion* region)                                                                 \
    {                                                                                                        \
        MCImage* image = GetImage();                                                                         \
        return image ? Displayed(*this, image->Name(region), Spread) : 0;                                    \
    }
QM_DISPLAYED(int, GetMinValue, false)
QM_DISPLAYED(int, GetMaxValue, false)
QM_DISPLAYED(double, GetMeanValue, false)
QM_DISPLAYED(double, GetStdDeviation, true)
#undef QM_DISPLAYED

bool CDicomFrame::MeasureRoi(CRoi& roi, MCRegion& selection)
{
    const int pixels = selection.GetPixelNumber();
    roi.SetROIVoxelCount(pixels > 0 ? (uint64_t)pixels : 0);
    roi.SetROIMinValue(GetMinValue(&selection));
    roi.SetROIMaxValue(GetMaxValue(&selection));
    roi.SetROIMeanValue(GetMeanValue(&selection));
    roi.SetROIStdDeviation(GetStdDeviation(&selection));
    return pixels > 0;
}

namespace
{
// The values of the stored pixels a selection of the stored image holds, in display units, from the
// frame decoded at its stored size: the pixel count and area stay those of the shown selection.
void MeasureStoredValues(const CDicomFrame& frame, CRoi& roi, MCImage& stored, MCRegion& selection)
{
    if (selection.GetPixelNumber() <= 0) return;
    double slope, intercept;
    const bool rescaled = frame.GetRescale(slope, intercept);
    auto shown = [&](double v) { return rescaled ? v * slope + intercept : v; };
    roi.SetROIMinValue(rescaled ? CDicomFile::DisplayValue(shown(stored.GetMinValue(&selection)))
                                : stored.GetMinValue(&selection));
    roi.SetROIMaxValue(rescaled ? CDicomFile::DisplayValue(shown(stored.GetMaxValue(&selection)))
                                : stored.GetMaxValue(&selection));
    roi.SetROIMeanValue(shown(stored.GetMeanValue(&selection)));
    roi.SetROIStdDeviation(stored.GetStdDeviation(&selection) * (rescaled ? slope : 1));
}

// The stored pixels an ROI's rectangle (in stored pixels) holds.
void SelectStored(MCRegion& selection, const CRect& rect, bool rectangle)
{
    CRect box = rect;
    if (rectangle)
        selection.NewRegion(box);
    else
        selection.NewRegion(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2, rect.Width() / 2,
                            rect.Height() / 2);
}

void MeasureStoredValues(const CDicomFrame& frame, CRoi& roi, MCImage& stored, const CRect& rect, bool rectangle)
{
    MCRegion selection(stored.GetWidth(), stored.GetHeight());
    SelectStored(selection, rect, rectangle);
    MeasureStoredValues(frame, roi, stored, selection);
}

int Shown(double v)
{
    return static_cast<int>(std::trunc(v + (v < 0 ? -0.5 : 0.5)));
}

PixelShape ShapeOf(const CDicomFrame& frame)
{
    const CDicomFile* file = frame.GetDicomFile();
    return file ? PixelShape::Of(*file) : PixelShape();
}

// ROIs keep stored pixels of the file, but the frame's image is the shown one, each stored pixel
// stretched to a block of shown pixels: the selection covers the whole blocks of the stored pixels the
// ROI holds, so that its pixel count is the stored one times the stretch. The values are then measured
// on the stored pixels themselves where the frame is still as decoded (MeasureStoredValues): the
// stretch blends neighbours, which moves the mean and narrows the spread.
void SelectRoi(const CDicomFrame& frame, MCRegion& selection, const CRect& rect, bool rectangle)
{
    const PixelShape shape = ShapeOf(frame);
    const double sx = shape.ScaleX(), sy = shape.ScaleY();
    if (rectangle)
    {
        // Far edges are included: they end where their block ends.
        CRect shown(Shown(rect.left * sx), Shown(rect.top * sy), Shown((rect.right + 1) * sx) - 1,
                    Shown((rect.bottom + 1) * sy) - 1);
        selection.NewRegion(shown);
        return;
    }
    // Centre and semi-axes halve the stored rectangle first, as they always have; the centre goes to
    // the middle of its block.
    const int cx = rect.left + rect.Width() / 2, cy = rect.top + rect.Height() / 2;
    const int rx = rect.Width() / 2, ry = rect.Height() / 2;
    selection.NewRegion(Shown((cx + 0.5) * sx - 0.5), Shown((cy + 0.5) * sy - 0.5), Shown(rx * sx),
                        Shown(ry * sy));
}

// The area of the stored pixels the ROI holds, each the file's row spacing times its column spacing.
// Non-square pixels are shown stretched to whole shown pixels, whose count would give the area of the
// shown selection, rounded: they are counted on the stored image instead.
void SetRoiArea(const CDicomFrame& frame, CRoi& roi, CUSRegion* region, const CRect& rect, bool rectangle)
{
    double horizontal, vertical;
    if (frame.GetOrigSpacing(horizontal, vertical))
    {
        const PixelShape shape = ShapeOf(frame);
        const CDicomFile* file = frame.GetDicomFile();
        if (!shape.IsSquare() && file && file->m_nColumns > 0 && file->m_nRows > 0)
        {
            MCRegion stored(file->m_nColumns, file->m_nRows);
            SelectStored(stored, rect, rectangle);
            roi.SetROIArea(double(stored.GetPixelNumber()) * vertical * horizontal / 100.0);
            return;
        }
        const double pixel = vertical * horizontal / (shape.ScaleX() * shape.ScaleY());
        roi.SetROIArea(double(roi.GetROIVoxelCount()) * pixel / 100.0);
    }
    // Ultrasound regions lie on the shown image already.
    else if (region)
        roi.SetROIArea(double(roi.GetROIVoxelCount()) * region->GetPhysicalDeltaX() *
                       region->GetPhysicalDeltaY());
}
} // namespace

void CDicomFrame::MeasureStoredPixels(CRoi& roi, MCImage* image, const CRect& rect, bool rectangle)
{
    if (!m_pDicomFile || ShapeOf(*this).IsSquare()) return;
    if (std::unique_ptr<MCImage> stored = m_pDicomFile->StoredSizeImage((unsigned)m_nFrameNumber, image))
        MeasureStoredValues(*this, roi, *stored, rect, rectangle);
}

bool CDicomFrame::StoredSelection(MCRegion* shown, std::unique_ptr<MCImage>& stored,
                                  std::unique_ptr<MCRegion>& sampled)
{
    const PixelShape shape = ShapeOf(*this);
    MCImage* image = m_pDicomFile && shown && !shape.IsSquare() ? GetImage() : nullptr;
    std::unique_ptr<MCImage> decoded =
        image ? m_pDicomFile->StoredSizeImage((unsigned)m_nFrameNumber, image) : nullptr;
    if (!decoded) return false;
    const int width = int(decoded->GetWidth()), height = int(decoded->GetHeight());
    if (width < 2 || height < 2) return false;
    // The whole stored image selected, then each stored pixel whose block's centre the shown
    // selection leaves out taken away again.
    auto selection = std::make_unique<MCRegion>(width, height);
    CRect whole(0, 0, width - 1, height - 1);
    selection->NewRegion(whole);
    unsigned char* mask = selection->GetImage();
    if (!mask) return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            double cx = x + 0.5, cy = y + 0.5;
            shape.ToDisplayed(cx, cy);
            if (!shown->IsInsideRegion(int(std::floor(cx)), int(std::floor(cy))))
                mask[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0;
        }
    if (!selection->SetPixelNumber()) return false;
    stored = std::move(decoded);
    sampled = std::move(selection);
    return true;
}

bool CDicomFrame::MeasureStoredSelection(MCRegion* shown, CRoi& values)
{
    std::unique_ptr<MCImage> stored;
    std::unique_ptr<MCRegion> sampled;
    if (!StoredSelection(shown, stored, sampled)) return false;
    MeasureStoredValues(*this, values, *stored, *sampled);
    // The area of the stored pixels the selection holds, each of the file's spacing.
    values.SetROIVoxelCount((uint64_t)std::max(sampled->GetPixelNumber(), 0));
    double horizontal, vertical;
    if (GetOrigSpacing(horizontal, vertical))
        values.SetROIArea(double(values.GetROIVoxelCount()) * horizontal * vertical / 100.0);
    return true;
}

void CDicomFrame::CreateRoi(CRect rect, CPoint offsets, bool rectangle)
{
    MCImage* image = GetImage();
    if (!image) return;
    CRoi roi;
    roi.SetIsRectangle(rectangle);
    roi.SetROIRect(rect);
    MCRegion selection(image->GetWidth(), image->GetHeight());
    SelectRoi(*this, selection, rect, rectangle);
    MeasureRoi(roi, selection);
    MeasureStoredPixels(roi, image, rect, rectangle);
    SetRoiArea(*this, roi, nullptr, rect, rectangle);
    // The offset pair is the label's place; the label is drawn from it.
    roi.SetOffsets(offsets.x, offsets.y);
    roi.SetROITextPoint(offsets);
    m_vRois.push_back(roi);
}

void CDicomFrame::CreateRoi(int x, int y, int w, int h, CPoint offsets, CUSRegion* region, bool rectangle)
{
    MCImage* image = GetImage();
    if (!image) return;
    CRoi roi;
    roi.SetIsRectangle(rectangle);
    MCRegion selection(image->GetWidth(), image->GetHeight());
    if (rectangle)
        roi.SetROIRect(CRect(x, y, x + w, y + h));
    else
        roi.SetROIRect(CRect(x - w, y - h, x + w, y + h));
    // The ellipse's rectangle halves back to exactly (x, y, w, h).
    SelectRoi(*this, selection, roi.GetROIRect(), rectangle);
    MeasureRoi(roi, selection);
    MeasureStoredPixels(roi, image, roi.GetROIRect(), rectangle);
    SetRoiArea(*this, roi, region, roi.GetROIRect(), rectangle);
    // The offset pair is the label's place; the label is drawn from it.
    roi.SetOffsets(offsets.x, offsets.y);
    roi.SetROITextPoint(offsets);
    m_vRois.push_back(roi);
}

void CDicomFrame::DeleteRoi(CRoi& roi)
{
    auto it = std::find(m_vRois.begin(), m_vRois.end(), roi);
    if (it != m_vRois.end()) m_vRois.erase(it);
}

void CDicomFrame::DeleteRoi(unsigned long n)
{
    if (n < m_vRois.size()) m_vRois.erase(m_vRois.begin() + (long)n);
}
