// Statistics of a frame's image in display units, and the regions of interest measured on it.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CUSRegion.h"
#include "MCImage.h"

#include <algorithm>

bool CDicomFrame::GetRescale(double& slope, double& intercept) const
{
    slope = 1;
    intercept = 0;
    if (!m_pDicomFile || !m_pDicomFile->HasRescale((unsigned long)m_nFrameNumber)) return false;
    slope = m_pDicomFile->GetRescaleSlope((unsigned long)m_nFrameNumber);
    intercept = m_pDicomFile->GetRescaleIntercept((unsigned long)m_nFrameNumber);
    return true;
}

int CDicomFrame::GetMinValue(MCRegion* region)
{
    MCImage* image = GetImage();
    if (!image) return 0;
    double slope, intercept;
    const int v = image->GetMinValue(region);
    return GetRescale(slope, intercept) ? int(v * slope + intercept) : v;
}

int CDicomFrame::GetMaxValue(MCRegion* region)
{
    MCImage* image = GetImage();
    if (!image) return 0;
    double slope, intercept;
    const int v = image->GetMaxValue(region);
    return GetRescale(slope, intercept) ? int(v * slope + intercept) : v;
}

double CDicomFrame::GetMeanValue(MCRegion* region)
{
    MCImage* image = GetImage();
    if (!image) return 0;
    double slope, intercept;
    const double v = image->GetMeanValue(region);
    return GetRescale(slope, intercept) ? v * slope + intercept : v;
}

// A spread scales with the slope; the intercept moves every value alike and so leaves it.
double CDicomFrame::GetStdDeviation(MCRegion* region)
{
    MCImage* image = GetImage();
    if (!image) return 0;
    double slope, intercept;
    const double v = image->GetStdDeviation(region);
    return GetRescale(slope, intercept) ? v * slope : v;
}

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

void CDicomFrame::CreateRoi(CRect rect, CPoint offsets, bool rectangle)
{
    MCImage* image = GetImage();
    if (!image) return;
    CRoi roi;
    roi.SetIsRectangle(rectangle);
    roi.SetROIRect(rect);
    MCRegion selection(image->GetWidth(), image->GetHeight());
    if (rectangle)
        selection.NewRegion(rect);
    else
        selection.NewRegion(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2, rect.Width() / 2,
                            rect.Height() / 2);
    MeasureRoi(roi, selection);
    double horizontal, vertical;
    if (GetOrigSpacing(horizontal, vertical))
        roi.SetROIArea(double(roi.GetROIVoxelCount()) * vertical * horizontal / 100.0);
    roi.SetOffsets(offsets.x, offsets.y);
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
    {
        roi.SetROIRect(CRect(x, y, x + w, y + h));
        CRect stored = roi.GetROIRect();
        selection.NewRegion(stored);
    }
    else
    {
        roi.SetROIRect(CRect(x - w, y - h, x + w, y + h));
        selection.NewRegion(x, y, w, h);
    }
    MeasureRoi(roi, selection);
    double horizontal, vertical;
    if (GetOrigSpacing(horizontal, vertical))
        roi.SetROIArea(double(roi.GetROIVoxelCount()) * vertical * horizontal / 100.0);
    else if (region)
        roi.SetROIArea(double(roi.GetROIVoxelCount()) * region->GetPhysicalDeltaX() *
                       region->GetPhysicalDeltaY());
    roi.SetOffsets(offsets.x, offsets.y);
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
