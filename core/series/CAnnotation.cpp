/*
 * Builds, copies, edits and hit-tests annotations drawn over a frame. An annotation is a plain
 * record that owns up to three heap blocks (font, points, text), so copying first erases the
 * target and then duplicates those blocks. Moving a point through the _POINT overload of SetPoint
 * recomputes the text angle, boundary polygon or angle label that depends on it. Dragging leaves
 * the points alone and accumulates in nOffsetX and nOffsetY, which the hit test adds back. The
 * static geometry functions work in image coordinates with y growing downwards, but report angles
 * with y upwards.
 */
#include "CAnnotation.h"
#include "SamePoint.h"

#include "FrontEndServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

std::atomic<uint32_t> g_nID{0};

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr int kHandleTolerance = 3;
// In radians, unlike the degrees that the CalculateAngle functions return.
constexpr double kAngleTolerance = 0.001;

// The record's owned parts live in malloc'ed memory so that the plain record copies stay byte copies.
void* Duplicate(const void* source, size_t bytes)
{
    if (!source || !bytes) return nullptr;
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    std::memcpy(p, source, bytes);
    return p;
}

char* DuplicateText(const char* text)
{
    // The terminator is counted, so an empty string still gets a one-byte block and stays distinct
    // from null.
    return text ? static_cast<char*>(Duplicate(text, std::strlen(text) + 1)) : nullptr;
}

_MFONT* NewFont(const _MFONT& font)
{
    return static_cast<_MFONT*>(Duplicate(&font, sizeof(_MFONT)));
}

void CopyFaceName(char (&dest)[256], const char* name)
{
    // Clearing the whole array supplies the terminator; a longer name is cut to 255 bytes.
    std::memset(dest, 0, sizeof dest);
    if (name) std::memcpy(dest, name, strnlen(name, sizeof dest - 1));
}

bool NearHandle(CPoint p, int x, int y)
{
    return std::abs(p.x - x) <= kHandleTolerance && std::abs(p.y - y) <= kHandleTolerance;
}

bool InRect(CPoint p, const CRect& r)
{
    // Right and bottom edges count as inside, unlike the usual half-open rectangle test.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Takes only the face name from the configured font; size and weight are fixed here and the
// remaining fields keep the defaults of _MFONT.
_MFONT DefaultTextFont(const _MFONT& named)
{
    _MFONT font;
    CopyFaceName(font.lfFaceName, named.lfFaceName);
    font.nSize = 12;
    font.nWeight = 400;
    return font;
}
} // namespace

CAnnotation::CAnnotation(_MANNOTATION::TYPE type)
{
    // fetch_add returns the previous value, so the first annotation gets 1. An erased record has
    // id 0.
    m_nID = g_nID.fetch_add(1) + 1;
    nType = type;
    switch (type)
    {
    case ARROW:
        nPoints = 2;
        lpPoints = static_cast<_POINT*>(std::calloc(2, sizeof(_POINT)));
        if (!lpPoints) throw std::bad_alloc();
        color = _MRGBQUAD::FromOptionColor(uint32_t(GetAnnotationColor()));
        nLineWidth = 3;
        break;
    case DISTANCE:
    case ANGLE:
        // For an angle, point 0 is the vertex and points 1 and 2 end its two rays, the order
        // RefreshDerived passes to CalculateAngle.
        nPoints = type == DISTANCE ? 2 : 3;
        lpPoints = static_cast<_POINT*>(std::calloc(size_t(nPoints), sizeof(_POINT)));
        if (!lpPoints) throw std::bad_alloc();
        lpFont = NewFont(DefaultTextFont(GetMeasurementFont()));
        color = _MRGBQUAD::FromOptionColor(uint32_t(type == DISTANCE ? GetDistanceColor() : GetAngleColor()));
        break;
    default:
        lpFont = NewFont(DefaultTextFont(GetAnnotationFont()));
        color = _MRGBQUAD::FromOptionColor(uint32_t(GetAnnotationColor()));
        break;
    }
}

CAnnotation::CAnnotation(const CAnnotation* source)
{
    if (!source) return;
    CopyRecord(*source);
    // A copy keeps the id of its source instead of drawing a new one, so both stand for the same
    // annotation.
    m_nID = source->m_nID;
    m_nUSRegion = source->m_nUSRegion;
}

CAnnotation::CAnnotation(const CAnnotation& source) : CAnnotation(&source) {}

CAnnotation::CAnnotation(CDicomTag* element)
{
    m_nID = g_nID.fetch_add(1) + 1;
    SetTag(element);
}

CAnnotation& CAnnotation::operator=(const _MANNOTATION& source)
{
    // Erasing first would free the very blocks to be copied, so self-assignment only resets what a
    // plain record doesn't carry.
    if (&source == static_cast<_MANNOTATION*>(this))
    {
        m_nID = 0;
        m_nUSRegion = 0;
        return *this;
    }
    EraseAnnotation();
    CopyRecord(source);
    return *this;
}

CAnnotation& CAnnotation::operator=(const CAnnotation& source)
{
    if (&source == this) return *this;
    EraseAnnotation();
    CopyRecord(source);
    m_nID = source.m_nID;
    m_nUSRegion = source.m_nUSRegion;
    return *this;
}

CAnnotation::~CAnnotation()
{
    EraseAnnotation();
}

// Expects the owned blocks to be released already, since the record assignment overwrites their
// pointers. Neither the id nor the region is touched, and lpTag stays a shared pointer.
void CAnnotation::CopyRecord(const _MANNOTATION& source)
{
    static_cast<_MANNOTATION&>(*this) = source;
    // The assignment has just brought in the source's pointers. They are cleared before anything
    // is allocated, so that if an allocation throws, this object doesn't later free blocks the
    // source owns.
    lpFont = nullptr;
    lpPoints = nullptr;
    lpText = nullptr;
    nPoints = 0;
    if (source.lpFont) lpFont = NewFont(*source.lpFont);
    if (source.lpPoints && source.nPoints > 0)
    {
        lpPoints = static_cast<_POINT*>(Duplicate(source.lpPoints, sizeof(_POINT) * size_t(source.nPoints)));
        nPoints = source.nPoints;
    }
    lpText = DuplicateText(source.lpText);
}

void CAnnotation::EraseAnnotation()
{
    DeleteMFont();
    DeleteMPoint();
    DeleteText();
    // Must follow the three deletes, because the reset overwrites the pointers they free.
    static_cast<_MANNOTATION&>(*this) = _MANNOTATION();
    m_nID = 0;
    m_nUSRegion = 0;
}

void CAnnotation::DeleteMFont()
{
    std::free(lpFont);
    lpFont = nullptr;
}

void CAnnotation::DeleteMPoint()
{
    std::free(lpPoints);
    lpPoints = nullptr;
    nPoints = 0;
}

void CAnnotation::DeleteText()
{
    std::free(lpText);
    lpText = nullptr;
}

void CAnnotation::CreateText(const char* text, const _MFONT* font)
{
    const uint32_t id = m_nID;
    // Copied before the erase because the font passed in may be this annotation's own. When a font
    // is given, the colour stays at the record's default.
    const _MFONT copy = font ? *font : _MFONT();
    EraseAnnotation();
    m_nID = id;
    SetText(text);
    nType = TEXT;
    if (font)
        lpFont = NewFont(copy);
    else
        SetFont(GetAnnotationFont().lfFaceName, false, false, 0, 12, _MRGBQUAD{0, 255, 0, 0}, 400);
}

void CAnnotation::SetFont(const char* name, bool italics, bool underline, double angle, int size,
                          _MRGBQUAD colour, int weight)
{
    // The new font is complete before the old one is freed, so name may point into the current
    // lpFont.
    _MFONT font;
    CopyFaceName(font.lfFaceName, name);
    font.bItalics = italics;
    font.bUnderline = underline;
    font.dAngle = angle;
    font.nSize = size;
    font.nWeight = weight;
    DeleteMFont();
    lpFont = NewFont(font);
    color = colour;
}

bool CAnnotation::SetText(const char* text)
{
    if (!text) return false;
    // Duplicating before deleting lets text be the current lpText, and keeps the old text if the
    // allocation fails.
    char* copy = DuplicateText(text);
    DeleteText();
    lpText = copy;
    return true;
}

void CAnnotation::SetPoint(int index, int x, int y)
{
    // An index out of range is ignored. This overload leaves angle, polygon and label as they
    // were.
    if (!lpPoints || index < 0 || index >= nPoints) return;
    lpPoints[index] = _POINT{x, y};
}

void CAnnotation::SetPoint(int index, _POINT point)
{
    SetPoint(index, point.x, point.y);
    RefreshDerived();
}

CPoint CAnnotation::GetPoint(int index) const
{
    if (!lpPoints || index < 0 || index >= nPoints) return CPoint(0, 0);
    return CPoint(lpPoints[index]);
}

void CAnnotation::RefreshDerived()
{
    if (lpFont && nPoints == 2)
    {
        // From (10,10) to (0,0) the angle is 135, so the ends are swapped and the text gets -45.
        // Exactly 90 or -90 is left as it is.
        double theta = CalculateAngle(GetPoint(0), GetPoint(1));
        // Text along a line never stands upside down.
        if (std::fabs(theta) > 90) theta = CalculateAngle(GetPoint(1), GetPoint(0));
        lpFont->dAngle = theta;
        if (nType == ARROW)
            CalculateBoundaryPolygon(20);
        else if (nType == DISTANCE)
            CalculateBoundaryPolygon(int(GetTextExtent(*this, "ISO_IR 100").cy * 1.2));
    }
    else if (nPoints == 3)
    {
        char text[128];
        std::snprintf(text, sizeof text, "%.1lf", CalculateAngle(GetPoint(0), GetPoint(1), GetPoint(2)));
        // The label has to be replaced before it is measured. This overwrites any text set
        // earlier; a right angle reads "90.0".
        SetText(text);
        const CSize extent = GetTextExtent(*this, "ISO_IR 100");
        rcBoundary = CRect(0, 0, extent.cx, extent.cy);
    }
}

void CAnnotation::SetTag(CDicomTag* tag)
{
    // The element is referenced, not owned: erasing the annotation drops the pointer without
    // freeing it.
    lpTag = tag;
    bConnected = tag != nullptr;
}

bool CAnnotation::SetConnectedWithTag(bool connected)
{
    // Without an element the link can't be switched on; the result tells the state actually
    // reached.
    bConnected = connected && lpTag;
    return bConnected;
}

void CAnnotation::GetBoundaryPolygon(CPoint& p0, CPoint& p1, CPoint& p2, CPoint& p3) const
{
    p0 = ptBoundary[0], p1 = ptBoundary[1], p2 = ptBoundary[2], p3 = ptBoundary[3];
}

void CAnnotation::SetBoundaryPolygon(const CPoint* points)
{
    if (!points) return;
    for (int k = 0; k < 4; ++k)
        ptBoundary[k] = points[k];
}

void CAnnotation::SetBoundaryPolygon(const CPoint& p0, const CPoint& p1, const CPoint& p2, const CPoint& p3)
{
    ptBoundary[0] = p0, ptBoundary[1] = p1, ptBoundary[2] = p2, ptBoundary[3] = p3;
}

void CAnnotation::SetFontName(const char* name)
{
    // Like the other font setters below, this does nothing when the annotation has no font, as
    // with a newly built arrow.
    if (lpFont) CopyFaceName(lpFont->lfFaceName, name);
}
void CAnnotation::SetFontSize(int size)
{
    if (lpFont) lpFont->nSize = size;
}
void CAnnotation::SetItalics(bool italics)
{
    if (lpFont) lpFont->bItalics = italics;
}
void CAnnotation::SetUnderline(bool underline)
{
    if (lpFont) lpFont->bUnderline = underline;
}
void CAnnotation::SetFontAngle(double angle)
{
    if (lpFont) lpFont->dAngle = angle;
}
void CAnnotation::SetFontWeight(int weight)
{
    if (lpFont) lpFont->nWeight = weight;
}

// --- geometry ---------------------------------------------------------------------------------------

double CAnnotation::CalculateAngle(int x1, int y1, int x2, int y2)
{
    if (x1 == x2) return y1 == y2 ? 0.0 : y1 > y2 ? 90.0 : -90.0;
    // y1 - y2 turns the downward axis round: (0,10) to (10,0) gives 45. The subtraction is done in
    // double, so extreme coordinates can't overflow int.
    return std::atan2(double(y1) - y2, double(x2) - x1) * 180.0 / kPi;
}

double CAnnotation::CalculateAngle(CPoint a, CPoint b)
{
    return CalculateAngle(a.x, a.y, b.x, b.y);
}

double CAnnotation::CalculateAngle(CPoint a, CPoint b, CPoint c)
{
    if (SamePoint(a, b)) return 0;
    const double theta = CalculateAngle(a, b) * kPi / 180.0;
    const double s = std::sin(theta), co = std::cos(theta);
    // u and v are c relative to a, rotated so that a -> b lies along u. With a (0,0), b (10,0) and
    // c (10,-10), both are 10 and the angle is 45. Taking the absolute value makes either side of
    // the ray equal.
    const double u = (double(c.x) - a.x) * co - (double(c.y) - a.y) * s;
    const double v = (a.x * s + a.y * co) - (c.x * s + c.y * co);
    if (u != 0) return std::fabs(std::atan2(v, u)) * 180.0 / kPi;
    return v == 0 ? 0.0 : 90.0;
}

double CAnnotation::CalculateDistance(int x1, int y1, int x2, int y2)
{
    // Adding 1 per axis counts both end pixels: (0,0) to (3,0) gives sqrt(16 + 1) = 4.12, rounded
    // to 4, and a point to itself gives 1.
    const double dx = std::fabs(double(x2) - x1) + 1, dy = std::fabs(double(y2) - y1) + 1;
    return double(int64_t(std::sqrt(dx * dx + dy * dy) + 0.5));
}

double CAnnotation::CalculateDistance(CPoint a, CPoint b)
{
    return CalculateDistance(a.x, a.y, b.x, b.y);
}

double CAnnotation::CalculateDistance(int x1, int y1, int x2, int y2, double spacingX, double spacingY)
{
    // No end pixel is added and nothing is rounded here, so coinciding points are 0 apart.
    const double dx = (double(x2) - x1) * spacingX, dy = (double(y2) - y1) * spacingY;
    return std::sqrt(dx * dx + dy * dy);
}

double CAnnotation::CalculateDistance(CPoint a, CPoint b, double spacingX, double spacingY)
{
    return CalculateDistance(a.x, a.y, b.x, b.y, spacingX, spacingY);
}

bool CAnnotation::CalculateBoundaryPolygon(CPoint a, CPoint b, int margin, CPoint* out)
{
    if (SamePoint(a, b) || !out) return false;
    const double theta = CalculateAngle(a.x, a.y, b.x, b.y) * kPi / 180.0;
    // (s, c) is perpendicular to the segment and margin / 2 long. For (10,10) to (20,10) and
    // margin 4 the corners are (10,8), (20,8), (20,12), (10,12), in order round the outline as
    // PointInsidePolygon needs.
    const double s = std::sin(theta) * margin / 2.0, c = std::cos(theta) * margin / 2.0;
    out[0] = CPoint(int(a.x - s), int(a.y - c));
    out[1] = CPoint(int(b.x - s), int(b.y - c));
    out[2] = CPoint(int(b.x + s), int(b.y + c));
    out[3] = CPoint(int(a.x + s), int(a.y + c));
    return true;
}

bool CAnnotation::CalculateBoundaryPolygon(int margin)
{
    if ((nType != ARROW && nType != DISTANCE) || nPoints != 2) return false;
    return CalculateBoundaryPolygon(GetPoint(0), GetPoint(1), margin, ptBoundary);
}

// Adds up the angles under which p sees the four sides. Inside a convex quad they total 360
// degrees, outside less; the centre of a square sees 4 x 90.
bool CAnnotation::PointInsidePolygon(CPoint p, const CPoint* q)
{
    if (!q) return false;
    if (SamePoint(p, q[0])) return true;
    double sum = 0;
    for (int k = 0; k < 4; ++k)
    {
        const CPoint e1 = q[k], e2 = q[(k + 1) % 4];
        // Corners are caught beforehand because CalculateAngle returns 0 when p coincides with a
        // side's end, which would spoil the sum.
        if (SamePoint(p, e2)) return true;
        const double phi = CalculateAngle(p, e1, e2) * kPi / 180.0;
        if (std::fabs(phi - kPi) < kAngleTolerance) return true; // on the edge
        sum += phi;
    }
    return std::fabs(sum - 2 * kPi) < kAngleTolerance;
}

bool CAnnotation::IsInternalPoint(CPoint p) const
{
    CRect box = rcBoundary;
    box.OffsetRect(nOffsetX, nOffsetY);
    switch (nType)
    {
    case ARROW:
    case DISTANCE:
    {
        // End points are tried first, so they can be hit up to 3 pixels away even outside the
        // polygon.
        for (int k = 0; k < nPoints && k < 2; ++k)
            if (NearHandle(p, GetPoint(k).x + nOffsetX, GetPoint(k).y + nOffsetY)) return true;
        CPoint quad[4];
        for (int k = 0; k < 4; ++k)
            quad[k] = CPoint(ptBoundary[k].x + nOffsetX, ptBoundary[k].y + nOffsetY);
        return PointInsidePolygon(p, quad);
    }
    case ANGLE:
        // The three points are tested where they are stored; for an angle the offset shifts only
        // the label box.
        for (int k = 0; k < nPoints && k < 3; ++k)
            if (NearHandle(p, GetPoint(k).x, GetPoint(k).y)) return true;
        return InRect(p, box);
    default:
        return InRect(p, box);
    }
}

bool CAnnotation::OffsetAnnotation(int dx, int dy)
{
    if (dx == 0 && dy == 0) return false;
    if (nType == ARROW || nType == DISTANCE)
    {
        for (int k = 0; k < nPoints; ++k)
        {
            // Widened to 64 bits so that a large offset can't wrap round and pass the range check.
            const int64_t x = int64_t(lpPoints[k].x) + nOffsetX + dx,
                          y = int64_t(lpPoints[k].y) + nOffsetY + dy;
            // With a parent right edge of 512, x may reach 511. One point outside refuses the
            // whole move; it isn't clamped.
            if (x < 0 || x > int64_t(rcParent.right) - 1 || y < 0 || y > int64_t(rcParent.bottom) - 1)
                return false;
        }
    }
    else
    {
        const int64_t ox = int64_t(nOffsetX) + dx, oy = int64_t(nOffsetY) + dy;
        if (rcBoundary.left + ox < 0 || rcBoundary.right + ox >= rcParent.right || rcBoundary.top + oy < 0 ||
            rcBoundary.bottom + oy >= rcParent.bottom)
            return false;
    }
    nOffsetX += dx;
    nOffsetY += dy;
    return true;
}
