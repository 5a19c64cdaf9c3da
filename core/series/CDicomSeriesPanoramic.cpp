// Curved reconstructions: the stack of a volume range cut along a paraxial line or along the segments
// of a panoramic curve, stretched to true proportions.
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CVolumeCut.h"
#include "MCImage.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

double CDicomSeries::GetDepthScale()
{
    double sh = 0, sv = 0, thickness = 0;
    if (!GetPixelSpacing(0, sh, sv)) return 1.0;
    if (!(GetEstimThickness(thickness) && thickness > 0) && !GetSliceThickness(0, thickness)) return 1.0;
    const double scale = thickness / sh;
    // A zero spacing makes the quotient infinite or not a number, and this turns both into 1.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// Builds one column per point of the line and one row per frame, then stretches to true
// proportions unless keepSize is set. A stored line is cut unshifted, on a zero background, and
// measured end to end even if circular.
MCImage* CDicomSeries::CutAlongLine(unsigned long range, CLine* line, int xOffset, int yOffset, bool keepSize,
                                    bool stored)
{
    if (!line) return nullptr;
    CVolumeCut cut;
    if (!cut.Gather(*this, range)) return nullptr;
    const unsigned c = line->GetPointCount();
    const size_t n = cut.GetFrameCount();
    // Two frames are the least that work, because the shifts below divide by n - 1.
    if (c < 2 || n < 2) return nullptr;
    const long long W = cut.GetWidth(), H = cut.GetHeight();
    const _POINT* points = line->GetPoints();
    // The line itself must lie on the frames: only its shifted copies may leave them.
    for (unsigned k = 0; k < c; ++k)
        if (points[k].x < 0 || points[k].x >= W || points[k].y < 0 || points[k].y >= H) return nullptr;
    if (stored) xOffset = yOffset = 0;

    const int fill = stored ? 0 : cut.GetImage(0)->GetMinValue();
    MCImage* result = cut.NewImage(c, unsigned(n), fill);
    if (!result) return nullptr;
    const bool inverted = IsInverted();
    const size_t bytes = cut.GetImage(0)->GetImageBitCount() / 8;
    unsigned char* out = result->GetImageBits();
    for (size_t i = 0; i < n; ++i)
    {
        // The shift grows evenly from nothing on the first frame to the full offset on the last.
        // An offset of 10 over 5 frames gives 0, 2, 5, 7, 10, as the division drops fractions.
        const long long dx = (long long)i * xOffset / (long long)(n - 1);
        const long long dy = (long long)i * yOffset / (long long)(n - 1);
        const unsigned char* frame = cut.GetImage(i)->GetImageBits();
        // An inverted series fills the rows from the bottom: of 5 frames, frame 0 goes to row 4.
        unsigned char* row = out + (inverted ? n - 1 - i : i) * c * bytes;
        for (unsigned k = 0; k < c; ++k)
        {
            const long long x = points[k].x + dx, y = points[k].y + dy;
            // Shifted points that leave the frame keep the fill value set when the image was made.
            if (x < 0 || x >= W || y < 0 || y >= H) continue;
            std::memcpy(row + k * bytes, frame + size_t(y * W + x) * bytes, bytes);
        }
    }
    if (CDicomFrame* active = GetFrame())
        result->SetWindow(active->GetCurrentCenter(), (unsigned)active->GetCurrentWidth());
    result->CalculateMinMaxValues();

    const _POINT first = points[0], last = points[c - 1];
    // Both end points count, hence the added 1: from (0, 0) to (299, 399) the sides are 300 and
    // 400 and the length 500.
    const double dx = double(last.x) - first.x + 1, dy = double(last.y) - first.y + 1;
    const double length = !stored && line->IsCircular() && line->GetRadius() != 0
                              ? 2.0 * line->GetRadius() * std::numbers::pi
                              : std::sqrt(dx * dx + dy * dy);
    const double K = std::trunc(std::sqrt(double(xOffset) * xOffset + double(yOffset) * yOffset) + 0.5);
    const double D = CVolumeCut::ScaledLength(n, GetDepthScale());
    const unsigned width = CVolumeCut::ScaledLength(1, length);
    // A shifted cut runs obliquely through the stack, so its height is the diagonal of shift and
    // depth: 30 and 40 give 50.
    const unsigned height = CVolumeCut::ScaledLength(1, std::sqrt(K * K + D * D));
    // The line receives the proportioned size even when keepSize leaves the image at c by n.
    line->SetImageDims(int(width), int(height));
    if (!keepSize && (height != n || width != c)) result = CVolumeCut::Stretch(result, width, height);
    return result;
}

MCImage* CDicomSeries::CreateParaxialImage(unsigned long range, CLine* line, int xOffset, int yOffset,
                                           bool keepSize)
{
    return CutAlongLine(range, line, xOffset, yOffset, keepSize, false);
}

MCImage* CDicomSeries::CreateParaxialImage(unsigned long range, int index, bool firstSet, bool keepSize)
{
    CLine* line = (firstSet ? m_Paraxial : m_VerticalParaxial).GetLine(index);
    return CutAlongLine(range, line, 0, 0, keepSize, true);
}

// Cuts each segment separately and joins the parts from left to right. They share range and
// offsets, so the first part's height serves for the whole image.
MCImage* CDicomSeries::CreatePanoramicImage(unsigned long range, CPanoramic* curve)
{
    if (!curve || curve->GetLineCount() == 0) return nullptr;
    std::vector<std::unique_ptr<MCImage>> parts;
    unsigned total = 0;
    for (unsigned long s = 0; s < curve->GetLineCount(); ++s)
    {
        CLine* segment = curve->GetLine(s);
        std::unique_ptr<MCImage> part(
            CreateParaxialImage(range, segment, curve->GetOffsetX(), curve->GetOffsetY(), false));
        // A segment that cannot be cut is left out without a gap, since only kept parts add to the
        // total width.
        if (!part || segment->GetPointCount() == 0) continue;
        // Points along the segment count in columns of the panoramic image.
        segment->SetCountScale(double(part->GetWidth()) / segment->GetPointCount());
        total += part->GetWidth();
        parts.push_back(std::move(part));
    }
    if (parts.empty() || total == 0 || parts.front()->GetHeight() == 0) return nullptr;
    auto result = std::make_unique<MCImage>(parts.front().get());
    if (!result->GetImage() || !result->CanvasSize(total, parts.front()->GetHeight(), 0)) return nullptr;
    // The first part is already on the canvas, so merging starts at its right edge: widths 200 and
    // 150 put the second part at 200 and a third at 350.
    unsigned x = parts.front()->GetWidth();
    for (size_t p = 1; p < parts.size(); ++p)
    {
        if (!result->Merge(parts[p].get(), x, 0)) return nullptr;
        x += parts[p]->GetWidth();
    }
    return result.release();
}
