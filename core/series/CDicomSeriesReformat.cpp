// Cuts across the stack of a volume range (rows and columns of every frame), the frame count of a
// range, the plane of one frame and the crossing lines the MPR views draw.
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CVolumeCut.h"
#include "ImagePlane.h"
#include "MCImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using Turn = CVolumeCut::Turn;

MCImage* Cut(CDicomSeries& series, bool rows, unsigned long range, int index, double depthScale, int maxValue,
             int minValue, bool reverse, Turn turn)
{
    CVolumeCut cut;
    if (!cut.Gather(series, range)) return nullptr;
    return cut.Reformat(rows, index, depthScale, maxValue, minValue, reverse, series.GetFrame(), turn);
}
} // namespace

// The row cuts (XZ) and column cuts (YZ), each as cut and turned.
#define QM_CUT(Name, Rows, Turning)                                                                          \
    MCImage* CDicomSeries::Name(unsigned long range, int index, double depthScale, int maxValue,             \
                                int minValue, bool reverse)                                                  \
    {                                                                                                        \
        return Cut(*this, Rows, range, index, depthScale, maxValue, minValue, reverse, Turning);             \
    }
QM_CUT(CreateXZImage, true, Turn::None)
QM_CUT(CreateXZImageRotated, true, Turn::Clockwise)
QM_CUT(CreateXZImageFlipped, true, Turn::Mirror)
QM_CUT(CreateXZImageRotatedAndFlipped, true, Turn::ClockwiseMirror)
QM_CUT(CreateYZImage, false, Turn::None)
QM_CUT(CreateYZImageRotated, false, Turn::CounterClockwise)
QM_CUT(CreateYZImageFlipped, false, Turn::Mirror)
QM_CUT(CreateYZImageRotatedAndFlipped, false, Turn::ClockwiseMirror)
#undef QM_CUT

unsigned long CDicomSeries::GetVolumeFrameCount(unsigned long range)
{
    if (range >= m_vVolumes.size()) return 0;
    const _VOLINFO& v = m_vVolumes[range];
    return v.nEndFrame >= v.nStartFrame ? (unsigned long)(v.nEndFrame - v.nStartFrame + 1) : 0;
}

unsigned long CDicomSeries::GetVolumeFrameCount()
{
    return GetVolumeFrameCount((unsigned long)m_nCurrentVolume);
}

int CDicomSeries::GetFrameOrientation(unsigned long n)
{
    CDicomFrame* frame = GetFrame(n);
    CDicomFile* file = frame ? frame->GetDicomFile() : nullptr;
    // The frame's own number in its file: a multi-frame file may give each frame its own plane.
    return file ? ImagePlane(file, (unsigned long)std::max(frame->GetFrameNumber(), 0)) : 3;
}

void CDicomSeries::CalculateLinePoints(int width, int height, int x, int y, double angle, CPoint* points)
{
    if (!points) return;
    const double W = std::max(width, 1), H = std::max(height, 1);
    const double cx = x <= 0 ? 0 : x >= W ? W - 1 : x;
    const double cy = y <= 0 ? 0 : y >= H ? H - 1 : y;
    // Any angle is taken as its turn within one revolution, so the slope below stays finite and
    // positive.
    double a = std::isfinite(angle) ? std::fmod(angle, 360.0) : 0.0;
    if (a < 0) a += 360.0;
    if (a >= 360.0) a = 0;

    double L[2] = {0, cy}, R[2] = {W - 1, cy}, T[2] = {cx, 0}, B[2] = {cx, H - 1};
    if (a != 0 && a != 90 && a != 180 && a != 270)
    {
        const double t = a >= 270 ? a - 270 : a >= 180 ? a - 180 : a >= 90 ? a - 90 : a;
        const double k = std::tan(t * std::numbers::pi / 180.0);
        auto round = [](double v) { return std::trunc(v + 0.5); };
        // A zero divisor would come only from a zero slope, which the exact angles above exclude.
        auto div = [](double p, double q) { return q != 0 ? p / q : 0.0; };

        L[1] = round(cy - k * cx);
        if (L[1] < 0)
            L[0] = round(div(std::fabs(L[1] * cx), k * cx)), L[1] = 0;
        else if (L[1] >= H)
            L[0] = round(div((L[1] - H) * cx, std::fabs(k * cx))), L[1] = H - 1;

        R[1] = round(cy + k * (W - cx));
        if (R[1] < 0)
            R[0] = W - round(div((W - cx) * R[1], (W - cx) * k)), R[1] = 0;
        else if (R[1] >= H)
            R[0] = W - round(div((W - cx) * (R[1] - H), (W - cx) * k)), R[1] = H - 1;

        T[0] = round(cx + k * cy);
        if (T[0] < 0)
            T[1] = round(div(T[0] * cy, k * cy)), T[0] = 0;
        else if (T[0] >= W)
            T[1] = round(div((T[0] - W) * cy, k * cy)), T[0] = W - 1;

        B[0] = round(cx - k * (H - cy));
        if (B[0] < 0)
            B[1] = H + round(div((H - cy) * B[0], k * (H - cy))), B[0] = 0;
        else if (B[0] >= W)
            B[1] = H + round(div((B[0] - W) * (H - cy), k * (H - cy))), B[0] = W - 1;
    }
    // Steep slopes put intermediate values far outside; the points themselves stay on the image.
    auto point = [&](const double p[2])
    { return CPoint(int(std::clamp(p[0], 0.0, W - 1)), int(std::clamp(p[1], 0.0, H - 1))); };
    const CPoint l = point(L), r = point(R), tp = point(T), b = point(B);
    if (a < 90)
        points[0] = l, points[1] = r, points[2] = tp, points[3] = b;
    else if (a < 180)
        points[0] = tp, points[1] = b, points[2] = r, points[3] = l;
    else if (a < 270)
        points[0] = r, points[1] = l, points[2] = b, points[3] = tp;
    else
        points[0] = b, points[1] = tp, points[2] = l, points[3] = r;
}
