/*
 * Computes where one image plane, the reference, cuts another, the target, and gives that line in
 * pixels of the target. SetPlanes fills both planes from DICOM texts, read from headers or passed
 * in directly, and must run before any query. Intersect measures the distance of the four
 * reference corners from the target plane and collects the points where the edges meet it. The
 * localizer methods build on that result, adding a range check, then rounding, then the point
 * form.
 */
#include "CPlaneGeometry.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
using Vec = std::array<double, 3>;

// The smallest length or distance not taken as zero; kSamePoint is wider, so that one corner
// reached by two slightly different calculations is still merged.
constexpr double kZero = 1e-9;
constexpr double kSamePoint = 1e-6;

Vec Add(const Vec& a, const Vec& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec Sub(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Scale(const Vec& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
double Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec& r, const Vec& c)
{
    return {r[1] * c[2] - c[1] * r[2], r[2] * c[0] - c[2] * r[0], r[0] * c[1] - c[0] * r[1]};
}
Vec Normalised(const Vec& a)
{
    const double length = std::sqrt(Dot(a, a));
    // A NaN length fails the test too: no direction.
    if (!(length >= kZero)) return {0, 0, 0};
    return Scale(a, 1.0 / length);
}
Vec ToDouble(const float (&v)[3])
{
    return {v[0], v[1], v[2]};
}

bool SamePoint(const Vec& a, const Vec& b)
{
    return std::fabs(a[0] - b[0]) < kSamePoint && std::fabs(a[1] - b[1]) < kSamePoint &&
           std::fabs(a[2] - b[2]) < kSamePoint;
}

// A distance counts as zero when it is small or not a number.
bool IsZero(double d)
{
    return !(std::fabs(d) >= kZero);
}

// Collects distinct points: a corner lying on the plane is reported by both edges that meet there,
// but must count once.
struct PointList
{
    Vec points[8];
    int count = 0;
    void Add(const Vec& p)
    {
        for (int i = 0; i < count; ++i)
            if (SamePoint(points[i], p)) return;
        if (count < 8) points[count++] = p;
    }
};

// A list of numbers separated by backslashes: at least nBackslashes of them, and nothing a decimal
// string cannot hold.
bool IsNumberList(const CStringA& text, int nBackslashes)
{
    // Rejects words such as "nan" or "inf" and hexadecimal forms, which sscanf would otherwise
    // accept as numbers.
    int backslashes = 0;
    for (const char* p = text.GetString(); *p; ++p)
    {
        const char c = *p;
        if (c == '\\')
            ++backslashes;
        else if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' ||
                   c == ' '))
            return false;
    }
    return backslashes >= nBackslashes;
}

// Whether a plane can be placed in space: positive finite spacings and a size.
bool IsUsable(const CPlaneGeometry::Plane& plane)
{
    // The finite test is needed besides the sign test, since infinity is greater than 0.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    return plane.rows > 0 && plane.columns > 0 && positive(plane.rowSpacing) && positive(plane.columnSpacing);
}

bool FitsInt(double v)
{
    return std::isfinite(v) && v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX);
}
} // namespace

void CPlaneGeometry::SetPlane(Plane& plane, const CStringA& position, const CStringA& orientation,
                              const CStringA& spacing, int nRows, int nColumns)
{
    // Rows and columns are written last, so each early return leaves them as they were. IsUsable
    // needs them positive.
    if (position.IsEmpty() || orientation.IsEmpty() || spacing.IsEmpty() || nRows == 0 || nColumns == 0)
        return;

    if (!IsNumberList(position, 2)) return;
    // The blank before each backslash in the format lets "10 \20 \30" be read as well as
    // "10\20\30".
    std::sscanf(position.GetString(), "%f \\%f \\%f", &plane.position[0], &plane.position[1],
                &plane.position[2]);

    if (!IsNumberList(orientation, 5)) return;
    std::sscanf(orientation.GetString(), "%f \\%f \\%f \\%f \\%f \\%f", &plane.rowDirection[0],
                &plane.rowDirection[1], &plane.rowDirection[2], &plane.columnDirection[0],
                &plane.columnDirection[1], &plane.columnDirection[2]);

    std::sscanf(spacing.GetString(), "%f \\%f", &plane.rowSpacing, &plane.columnSpacing);
    if (plane.rowSpacing != 0 && plane.columnSpacing != 0)
    {
        plane.rows = nRows;
        plane.columns = nColumns;
    }
}

bool CPlaneGeometry::SetPlanes(const CStringA& targetPosition, const CStringA& targetOrientation,
                               const CStringA& targetSpacing, int nTargetRows, int nTargetColumns,
                               const CStringA& referencePosition, const CStringA& referenceOrientation,
                               const CStringA& referenceSpacing, int nReferenceRows, int nReferenceColumns)
{
    SetPlane(m_target, targetPosition, targetOrientation, targetSpacing, nTargetRows, nTargetColumns);
    SetPlane(m_reference, referencePosition, referenceOrientation, referenceSpacing, nReferenceRows,
             nReferenceColumns);
    // True even when a text was rejected; an unusable plane shows up later as RESULT_APART.
    return true;
}

bool CPlaneGeometry::ReadPlaneTexts(const CDicomHeader& header, long nFrame, CStringA& position,
                                    CStringA& orientation, CStringA& spacing)
{
    const CDicomTag* tags[3];
    // A negative frame number selects the tags of the image as a whole, others those of the given
    // frame.
    if (nFrame < 0)
    {
        tags[0] = header.GetTag(0x0020, 0x0032);
        tags[1] = header.GetTag(0x0020, 0x0037);
        tags[2] = header.GetTag(0x0028, 0x0030);
    }
    else
    {
        tags[0] = header.GetImagePositionTag((unsigned long)nFrame);
        tags[1] = header.GetImageOrientationTag((unsigned long)nFrame);
        tags[2] = header.GetPixelSpacingTag((unsigned long)nFrame);
    }
    CStringA* texts[3] = {&position, &orientation, &spacing};
    for (int i = 0; i < 3; ++i)
    {
        // Texts handled before the absent tag have already been filled, so on false the outputs
        // may be partly set.
        if (!tags[i]) return false;
        *texts[i] = tags[i]->DataToCString(CStringA("ISO_IR 100"));
        // A value of nothing but padding becomes empty here, which SetPlane then refuses.
        texts[i]->Trim();
    }
    return true;
}

bool CPlaneGeometry::SetPlanes(const CDicomHeader& target, long nTargetFrame, const CDicomHeader& reference,
                               long nReferenceFrame)
{
    CStringA tp, to, ts, rp, ro, rs;
    if (!ReadPlaneTexts(target, nTargetFrame, tp, to, ts) || !ReadPlaneTexts(reference, nReferenceFrame, rp, ro, rs))
        return false;
    return SetPlanes(tp, to, ts, target.m_nRows, target.m_nColumns, rp, ro, rs, reference.m_nRows,
                     reference.m_nColumns);
}

CPlaneGeometry::Result CPlaneGeometry::Intersect(double& x1, double& y1, double& x2, double& y2) const
{
    // A plane with no spacing or size has no place in space: dividing by its spacing or spanning
    // its rows would give nothing meaningful.
    if (!IsUsable(m_target) || !IsUsable(m_reference)) return RESULT_APART;

    const Vec T = ToDouble(m_target.position);
    const Vec Rt = ToDouble(m_target.rowDirection);
    const Vec Ct = ToDouble(m_target.columnDirection);
    // Made unit length so that the dot products below are true distances from the target plane.
    const Vec n = Normalised(Cross(Rt, Ct));

    const Vec P = ToDouble(m_reference.position);
    const Vec R = ToDouble(m_reference.rowDirection);
    const Vec C = ToDouble(m_reference.columnDirection);
    // Spans from the first pixel centre to the last, hence one step fewer than columns: 512
    // columns at 0.5 give 255.5. Moving along a row crosses columns, so the row direction goes
    // with the column spacing.
    const Vec across = Scale(R, (m_reference.columns - 1.0) * m_reference.columnSpacing);
    const Vec down = Scale(C, (m_reference.rows - 1.0) * m_reference.rowSpacing);
    // Listed around the rectangle, so each corner and the next, wrapping at 4, form an edge.
    const Vec corners[4] = {P, Add(P, across), Add(Add(P, across), down), Add(P, down)};

    double d[4];
    bool coplanar = true;
    for (int i = 0; i < 4; ++i)
    {
        // Signed: corners on opposite sides of the target plane get opposite signs.
        d[i] = Dot(Sub(corners[i], T), n);
        if (!IsZero(d[i])) coplanar = false;
    }
    if (coplanar) return RESULT_COPLANAR;

    PointList list;
    for (int i = 0; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        const Vec& A = corners[i];
        const Vec& B = corners[j];
        const double d0 = d[i], d1 = d[j];
        const bool zero0 = IsZero(d0), zero1 = IsZero(d1);
        // The whole edge lies in the target plane, so both its ends belong to the line.
        if (zero0 && zero1)
        {
            list.Add(A);
            list.Add(B);
        }
        else if (zero0)
            list.Add(A);
        else if (zero1)
            list.Add(B);
        else if ((d0 > 0) != (d1 > 0))
            list.Add(Add(A, Scale(Sub(B, A), d0 / (d0 - d1))));
    }
    if (list.count == 0) return RESULT_APART;
    // A single distinct point means the reference meets the plane at just one corner.
    if (list.count == 1) return RESULT_TOUCHES;

    auto toPixels = [&](const Vec& Q, double& x, double& y)
    {
        const Vec q = Sub(Q, T);
        // The offset along the row divided by the column spacing is the column: 30 at spacing 0.5
        // gives x = 60. The result is not clipped and may lie outside the target image.
        x = Dot(q, Rt) / m_target.columnSpacing;
        y = Dot(q, Ct) / m_target.rowSpacing;
    };
    // Two points suffice, as a plane cuts a rectangle it does not contain in at most two end
    // points.
    toPixels(list.points[0], x1, y1);
    toPixels(list.points[1], x2, y2);
    return RESULT_CROSSES;
}

bool CPlaneGeometry::GetLocalizerEnds(double& x1, double& y1, double& x2, double& y2) const
{
    // Worked out locally, so the caller's values stay untouched unless the method returns true.
    double ends[4];
    if (Intersect(ends[0], ends[1], ends[2], ends[3]) != RESULT_CROSSES) return false;
    // Tests the rounded values because GetLocalizerLine converts exactly those to int, and
    // converting a double out of range is undefined.
    for (double v : ends)
        if (!FitsInt(std::round(v))) return false;
    x1 = ends[0];
    y1 = ends[1];
    x2 = ends[2];
    y2 = ends[3];
    return true;
}

bool CPlaneGeometry::GetLocalizerLine(int& x1, int& y1, int& x2, int& y2) const
{
    double ends[4];
    if (!GetLocalizerEnds(ends[0], ends[1], ends[2], ends[3])) return false;
    for (double& v : ends)
        v = std::round(v);
    x1 = static_cast<int>(ends[0]);
    y1 = static_cast<int>(ends[1]);
    x2 = static_cast<int>(ends[2]);
    y2 = static_cast<int>(ends[3]);
    return true;
}

bool CPlaneGeometry::GetLocalizerLine(CPoint& p1, CPoint& p2, CPoint& p3, CPoint& p4) const
{
    int x1, y1, x2, y2;
    if (!GetLocalizerLine(x1, y1, x2, y2)) return false;
    p1 = CPoint(x1, y1);
    p2 = CPoint(x2, y2);
    // The second pair repeats the first, so this form describes the same single line twice.
    p3 = p1;
    p4 = p2;
    return true;
}
