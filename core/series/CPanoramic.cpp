/*
 * Builds and edits a curve as an ordered chain of segments, together with the short lines that
 * cross it. New curves go through Start, AddPoint lengthens the chain, and the editing methods
 * find a segment by pointer with IndexOf. A crossing line knows its segment by index, stored as
 * its parent. ModifyPoint, InsertPoint and DeletePoint therefore first delete the lines of the
 * segments they reshape, then change the chain, and the latter two finally shift the higher
 * parents. They do not rebuild the deleted lines; that takes a call of
 * CreateVerticalParaxialLines.
 */
#include "CPanoramic.h"

#include "CAnnotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
bool Same(_POINT a, _POINT b)
{
    return a.x == b.x && a.y == b.y;
}

double Distance(_POINT a, _POINT b)
{
    // Widened to double before subtracting, so coordinates far apart cannot overflow an int.
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// One end of a paraxial line pulled back along the line through p until it lies on the image.
void Clip(double& u, double& v, _POINT p, int width, int height)
{
    // A zero divisor means the end and p share that coordinate: the end is not moved along it.
    auto along = [](double num, double den) { return den != 0 ? num / den : 0.0; };
    // The four tests run in order and each sees the end as the previous one left it. With p (5,10)
    // and end (-5,0), the slope is 1 and the end becomes (0,5).
    if (u < 0) v = std::trunc(-p.x * along(v - p.y, u - p.x) + p.y), u = 0;
    if (u >= width) v = std::trunc((width - 1 - p.x) * along(v - p.y, u - p.x) + p.y), u = width - 1;
    if (v < 0) u = std::trunc(-p.y * along(u - p.x, v - p.y) + p.x), v = 0;
    if (v >= height) u = std::trunc((height - 1 - p.y) * along(u - p.x, v - p.y) + p.x), v = height - 1;
    // A centre off the image could still leave an end outside; the line never does.
    u = std::clamp(u, 0.0, double(std::max(width - 1, 0)));
    v = std::clamp(v, 0.0, double(std::max(height - 1, 0)));
}
} // namespace

CPanoramic::CPanoramic(const CPanoramic* source)
{
    if (source) CopyFrom(*source);
}

CPanoramic& CPanoramic::operator=(const CPanoramic& source)
{
    if (&source != this)
    {
        // An empty source leaves an empty curve, not the old one.
        DeleteLine();
        CopyFrom(source);
    }
    return *this;
}

void CPanoramic::CopyFrom(const CPanoramic& source)
{
    // Order matters: CreatePanoramic ends in DeleteLine, which drops paraxial lines and zeroes
    // offsets, so both are copied after the segments. Later segments are rebuilt from their last
    // points through AddPoint; one that comes out without points is left out, giving fewer
    // segments than the source.
    if (!source.m_vLines.empty())
    {
        CreatePanoramic(source.m_vLines.front().get());
        for (size_t i = 1; i < source.m_vLines.size(); ++i)
        {
            _POINT last;
            source.m_vLines[i]->GetLastPoint(last);
            AddPoint(last);
        }
    }
    for (long long i = 0; i < source.m_Paraxial.GetLineCount(); ++i)
        m_Paraxial.AddLine(source.m_Paraxial.GetLine(i));
    m_nOffsetX = source.m_nOffsetX;
    m_nOffsetY = source.m_nOffsetY;
}

bool CPanoramic::Start(std::unique_ptr<CLine> segment, unsigned expectedPoints)
{
    // Tested before the old curve is cleared, so a rejected segment leaves the curve as it was.
    // The expected count matters for a copied line, where it exposes an incomplete copy.
    if (segment->GetPointCount() == 0 || segment->GetPointCount() != expectedPoints) return false;
    DeleteLine();
    m_vLines.push_back(std::move(segment));
    return true;
}

bool CPanoramic::CreatePanoramic(const CLine* line)
{
    if (!line) return false;
    // The copy is made before Start clears the curve, so the line may be one of this curve's own
    // segments.
    return Start(std::make_unique<CLine>(line), line->GetPointCount());
}

bool CPanoramic::CreatePanoramic(_POINT first, _POINT last)
{
    auto segment = std::make_unique<CLine>(first, last, 1.0, 1.0);
    // Read before the move, because the pointer is null once ownership has passed to Start.
    const unsigned points = segment->GetPointCount();
    return Start(std::move(segment), points);
}

bool CPanoramic::CreatePanoramic(_POINT centre, unsigned int radius, int maxX, int maxY)
{
    // A negative limit becomes 0; converted directly to unsigned it would turn into a huge one.
    auto segment =
        std::make_unique<CLine>(centre, radius, unsigned(std::max(maxX, 0)), unsigned(std::max(maxY, 0)));
    const unsigned points = segment->GetPointCount();
    return Start(std::move(segment), points);
}

bool CPanoramic::AddPoint(_POINT point)
{
    if (m_vLines.empty()) return false;
    _POINT last, second;
    m_vLines.back()->GetLastPoint(last);
    // The pixel after the previous segment's end, so the two do not share their meeting pixel.
    CLine(last, point, 1.0, 1.0).GetSecondPoint(second);
    auto segment = std::make_unique<CLine>(second, point, 1.0, 1.0);
    if (segment->GetPointCount() == 0) return false;
    m_vLines.push_back(std::move(segment));
    return true;
}

void CPanoramic::ModifyLastPoint(_POINT point)
{
    if (m_vLines.empty()) return;
    _POINT first;
    m_vLines.back()->GetFirstPoint(first);
    // The start is kept, so the joint with the segment before stays in place.
    m_vLines.back()->ModifyPoints(first, point);
}

bool CPanoramic::GetFirstPoint(_POINT& point) const
{
    if (m_vLines.empty()) return false;
    m_vLines.back()->GetFirstPoint(point);
    return true;
}

void CPanoramic::AddLine(CLine* line)
{
    // The curve will delete the line, so it must come from new and have no other owner.
    if (line) m_vLines.emplace_back(line);
}

void CPanoramic::DeleteLine()
{
    // The annotations are not touched here; they outlive the segments.
    m_vLines.clear();
    m_Paraxial.DeleteAllLines();
    m_nOffsetX = m_nOffsetY = 0;
}

void CPanoramic::DeleteLastLine()
{
    if (m_vLines.empty()) return;
    if (m_vLines.size() == 1)
    {
        // The last remaining segment goes through DeleteLine, so the offsets are reset as well.
        DeleteLine();
        return;
    }
    // Done before pop_back, while the size still yields the index of the segment being removed: 2
    // for three segments.
    m_Paraxial.DeleteLinesFromParent((unsigned long)(m_vLines.size() - 1));
    m_vLines.pop_back();
}

unsigned CPanoramic::GetPointCount() const
{
    unsigned total = 0;
    for (const auto& line : m_vLines)
        total += line->GetPointCount();
    return total;
}

bool CPanoramic::GetPoint(unsigned int k, _POINT& point) const
{
    point = _POINT{0, 0};
    for (const auto& line : m_vLines)
    {
        // With segments of 5 and 4 points, k = 6 skips the first and reads point 1 of the second;
        // k = 9 runs past both and returns false with the point at (0,0).
        if (k < line->GetPointCount())
        {
            line->GetPoint(k, point);
            return true;
        }
        k -= line->GetPointCount();
    }
    return false;
}

long long CPanoramic::CommonPoint(const CLine* line, _POINT& position) const
{
    if (!line || m_vLines.empty()) return -1;
    const _POINT* across = line->GetPoints();
    const unsigned count = line->GetPointCount();
    long long offset = 0;
    for (const auto& segment : m_vLines)
    {
        const _POINT* points = segment->GetPoints();
        for (unsigned j = 0; j < segment->GetPointCount(); ++j)
        {
            const _POINT p = points[j];
            // Written for each point tried, so the position means something to the caller only
            // when the result is not -1.
            position = p;
            // Written as k + 1 < count because count - 1 would wrap round for an empty line. A
            // line of one point has no pair to test and meets nothing.
            for (unsigned k = 0; k + 1 < count; ++k)
            {
                const _POINT a = across[k], b = across[k + 1];
                // Two diagonal pixel runs can cross without sharing a pixel. Curve point (1,0)
                // lies between the line's (0,0) and (1,1) at distance 1 from both, which counts as
                // a crossing.
                if (Same(p, a) || Same(p, b) || (Distance(p, a) <= 1.0 && Distance(p, b) <= 1.0))
                    return offset + segment->GetActualPointNum(j);
            }
        }
        offset += segment->GetActualPointNum(segment->GetPointCount());
    }
    return -1;
}

long long CPanoramic::IndexOf(const CLine* segment) const
{
    // Compares addresses, not coordinates: an equal copy of a segment is not found.
    for (size_t i = 0; i < m_vLines.size(); ++i)
        if (m_vLines[i].get() == segment) return (long long)i;
    return -1;
}

void CPanoramic::ModifyPoint(CLine* segment, int end, CPoint point)
{
    const long long i = IndexOf(segment);
    if (i < 0) return;
    const size_t at = size_t(i);
    // These lines were placed across the old course of the segment, so they go before it moves.
    m_Paraxial.DeleteLinesFromParent((unsigned long)i);
    _POINT first, last;
    segment->GetFirstPoint(first);
    segment->GetLastPoint(last);
    // Any value but 0 means the end here, whereas DeletePoint accepts just 0 and 1.
    if (end != 0)
    {
        segment->ModifyPoints(first, point);
        if (at + 1 < m_vLines.size())
        {
            CLine& next = *m_vLines[at + 1];
            m_Paraxial.DeleteLinesFromParent((unsigned long)(at + 1));
            _POINT nextLast;
            next.GetLastPoint(nextLast);
            next.ModifyPoints(point, nextLast);
        }
    }
    else
    {
        segment->ModifyPoints(point, last);
        if (at > 0)
        {
            CLine& previous = *m_vLines[at - 1];
            m_Paraxial.DeleteLinesFromParent((unsigned long)(at - 1));
            _POINT previousFirst;
            previous.GetFirstPoint(previousFirst);
            previous.ModifyPoints(previousFirst, point);
        }
    }
}

void CPanoramic::InsertPoint(const CLine* segment)
{
    const long long i = IndexOf(segment);
    if (i < 0) return;
    m_Paraxial.DeleteLinesFromParent((unsigned long)i);
    CLine& line = *m_vLines[size_t(i)];
    _POINT first, last;
    line.GetFirstPoint(first);
    line.GetLastPoint(last);
    // The halves are truncated towards the first point: from (10,20) to (15,20) the middle is
    // (12,20).
    const _POINT middle{first.x + (last.x - first.x) / 2, first.y + (last.y - first.y) / 2};
    // Neighbouring pixels have no point between them, so nothing is split; the segment's paraxial
    // lines are already gone by then.
    if (Same(middle, first) || Same(middle, last)) return;
    line.ModifyPoints(first, middle);
    m_vLines.insert(m_vLines.begin() + i + 1, std::make_unique<CLine>(middle, last, 1.0, 1.0));
    // Segments behind the split moved up by one. Splitting segment 0 of three turns parents 1 and
    // 2 into 2 and 3.
    m_Paraxial.ShiftParents(i, 1);
}

void CPanoramic::DeletePoint(const CLine* segment, int end)
{
    if (end != 0 && end != 1) return;
    const long long i = IndexOf(segment);
    if (i < 0) return;
    const size_t at = size_t(i);
    m_Paraxial.DeleteLinesFromParent((unsigned long)i);
    const bool isLast = at + 1 == m_vLines.size();
    // Here the previous segment is stretched to this one's end and this one is destroyed, so the
    // caller's pointer is dead afterwards. When the end point is merged instead, the passed
    // segment survives and its successor goes.
    if (end == 0 && at > 0)
    {
        m_Paraxial.DeleteLinesFromParent((unsigned long)(at - 1));
        _POINT first, last;
        m_vLines[at - 1]->GetFirstPoint(first);
        m_vLines[at]->GetLastPoint(last);
        m_vLines[at - 1]->ModifyPoints(first, last);
        m_vLines.erase(m_vLines.begin() + i);
    }
    else if (end == 1 && !isLast)
    {
        m_Paraxial.DeleteLinesFromParent((unsigned long)(at + 1));
        _POINT first, last;
        m_vLines[at]->GetFirstPoint(first);
        m_vLines[at + 1]->GetLastPoint(last);
        m_vLines[at]->ModifyPoints(first, last);
        m_vLines.erase(m_vLines.begin() + i + 1);
    }
    else
        m_vLines.erase(m_vLines.begin() + i);
    // In each case the segment removed was i or i + 1 and its lines are already deleted, so
    // lowering the parents above i makes them match the chain again.
    m_Paraxial.ShiftParents(i, -1);
}

bool CPanoramic::HasParaxials(const CLine* segment) const
{
    const long long i = IndexOf(segment);
    return i >= 0 && m_Paraxial.HasParent(i);
}

void CPanoramic::CreateVerticalParaxialLines(const CLine* segment, int width, int height, int spacing,
                                             int halfLength)
{
    if (!segment) return;
    // Clears the earlier lines first, so a repeated call replaces them instead of adding a second
    // set.
    DeleteVerticalParaxialLines(segment);
    const long long parent = IndexOf(segment);
    const unsigned count = segment->GetPointCount();
    _POINT first, last;
    segment->GetFirstPoint(first);
    segment->GetLastPoint(last);
    if (count == 0 || Same(first, last)) return;
    // A step of 0 would keep the loop on the same point for good. With 10 points and spacing 4 the
    // lines stand at points 0, 4 and 8.
    const unsigned step = unsigned(std::max(spacing, 1));
    const double L = halfLength;
    for (unsigned j = 0; j < count; j += step)
    {
        _POINT p;
        segment->GetPoint(j, p);
        const double theta = segment->IsCircular()
                                 ? CAnnotation::CalculateAngle(CPoint(first), CPoint(p)) - 90.0
                                 : CAnnotation::CalculateAngle(CPoint(first), CPoint(last));
        const double s = std::sin(theta * std::numbers::pi / 180.0),
                     c = std::cos(theta * std::numbers::pi / 180.0);
        // An angle of 0 gives a vertical line: p (50,40) with half length 10 runs from (50,30) to
        // (50,50). At 90 degrees it is horizontal.
        double ax = std::trunc(p.x - L * s), ay = std::trunc(p.y - L * c);
        double bx = std::trunc(p.x + L * s), by = std::trunc(p.y + L * c);
        Clip(ax, ay, p, width, height);
        Clip(bx, by, p, width, height);
        CLine line(_POINT{int(ax), int(ay)}, _POINT{int(bx), int(by)}, 1.0, 1.0);
        // Set before AddLine, which stores a copy; setting it on the local line afterwards would
        // not reach the stored one.
        line.SetParentLine(parent);
        m_Paraxial.AddLine(&line);
    }
}

void CPanoramic::CreateVerticalParaxialLines(int width, int height, int spacing, int halfLength)
{
    // The segment last in the chain is the one meant, as it is in
    // DeleteCurrentVerticalParaxialLines.
    if (!m_vLines.empty())
        CreateVerticalParaxialLines(m_vLines.back().get(), width, height, spacing, halfLength);
}

void CPanoramic::DeleteVerticalParaxialLines(const CLine* segment)
{
    const long long i = IndexOf(segment);
    if (i >= 0) m_Paraxial.DeleteLinesFromParent((unsigned long)i);
}

void CPanoramic::DeleteCurrentVerticalParaxialLines()
{
    if (!m_vLines.empty()) DeleteVerticalParaxialLines(m_vLines.back().get());
}
