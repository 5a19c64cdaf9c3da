/*
 * Keeps a chain of lines that it owns, each new point starting a line at the end of the one
 * before. The Create functions replace the whole chain through Replace, which checks the new line
 * before the old ones go. A joint is stored twice, as the end of one line and the start of the
 * next, so the editing functions change both neighbours together. Callers name a line by its
 * pointer, which IndexOf turns into a position; a pointer that is not in the chain changes
 * nothing.
 */
#include "CPolyline.h"
#include "SamePoint.h"

#include <cmath>

CPolyline::CPolyline(const CPolyline* source)
{
    if (source) *this = *source;
}

CPolyline& CPolyline::operator=(const CPolyline& source)
{
    // Without this test DeleteLine would empty the source before it is read.
    if (&source == this) return *this;
    DeleteLine();
    if (!source.m_lines.empty())
    {
        CreatePolyline(source.m_lines.front().get());
        for (size_t k = 1; k < source.m_lines.size(); ++k)
        {
            _POINT last;
            source.m_lines[k]->GetLastPoint(last);
            AddPoint(last);
        }
    }
    // Copied last, because DeleteLine, also reached through CreatePolyline, sets both offsets to
    // zero.
    m_nOffsetX = source.m_nOffsetX;
    m_nOffsetY = source.m_nOffsetY;
    return *this;
}

bool CPolyline::Replace(std::unique_ptr<CLine> line)
{
    // A line without points is refused while the old chain is still whole.
    if (line->GetPointCount() < 1) return false;
    DeleteLine();
    m_lines.push_back(std::move(line));
    return true;
}

bool CPolyline::CreatePolyline(_POINT a, _POINT b)
{
    return Replace(std::make_unique<CLine>(a, b, 1.0, 1.0));
}

bool CPolyline::CreatePolyline(_POINT centre, unsigned radius, int maxX, int maxY)
{
    // Negative limits become 0 before the cast; -1 would otherwise turn into 4294967295.
    return Replace(
        std::make_unique<CLine>(centre, radius, unsigned(std::max(maxX, 0)), unsigned(std::max(maxY, 0))));
}

bool CPolyline::CreatePolyline(const CLine* line)
{
    if (!line) return false;
    // The copy is made before Replace clears the chain, so the argument may be one of this
    // polyline's own lines.
    auto copy = std::make_unique<CLine>(line);
    if (copy->GetPointCount() != line->GetPointCount()) return false;
    return Replace(std::move(copy));
}

bool CPolyline::AddPoint(_POINT p)
{
    if (m_lines.empty()) return false;
    _POINT last;
    m_lines.back()->GetLastPoint(last);
    m_lines.push_back(std::make_unique<CLine>(last, p, 1.0, 1.0));
    return true;
}

void CPolyline::AddLine(CLine* line)
{
    if (line) m_lines.emplace_back(line);
}

void CPolyline::ModifyLastPoint(_POINT p)
{
    if (m_lines.empty()) return;
    CLine& line = *m_lines.back();
    line.ModifyPoints(line.GetFirstPoint(), p);
}

long CPolyline::IndexOf(const CLine* line) const
{
    for (size_t k = 0; k < m_lines.size(); ++k)
        if (m_lines[k].get() == line) return long(k);
    return -1;
}

// Any nonzero value of which means the line's last point. The neighbour sharing that joint gets
// the same point, otherwise the chain would come apart there.
void CPolyline::ModifyPoint(CLine* line, int which, CPoint p)
{
    const long k = IndexOf(line);
    if (k < 0) return;
    if (which != 0)
    {
        line->ModifyPoints(line->GetFirstPoint(), p);
        if (size_t(k) + 1 < m_lines.size())
        {
            CLine& next = *m_lines[size_t(k) + 1];
            next.ModifyPoints(p, next.GetLastPoint());
        }
    }
    else
    {
        line->ModifyPoints(p, line->GetLastPoint());
        if (k > 0)
        {
            CLine& previous = *m_lines[size_t(k) - 1];
            previous.ModifyPoints(previous.GetFirstPoint(), p);
        }
    }
}

// Splits the line at its middle. The halved difference is truncated towards the first point: ends
// at x 10 and 15 give 12, while neighbours at 10 and 11 give 10, which is an end again, so nothing
// is inserted.
void CPolyline::InsertPoint(const CLine* line)
{
    const long k = IndexOf(line);
    if (k < 0) return;
    const CPoint a = line->GetFirstPoint(), b = line->GetLastPoint();
    const CPoint m(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2);
    if (SamePoint(m, a) || SamePoint(m, b)) return;
    m_lines[size_t(k)]->ModifyPoints(a, m);
    m_lines.insert(m_lines.begin() + k + 1, std::make_unique<CLine>(m, b, 1.0, 1.0));
}

// In a chain A-B, B-C, C-D, removing the last point of B-C leaves A-B, B-D, and removing its first
// leaves A-C, C-D. At the two outer ends of the chain the outer line simply goes. Except when a
// line is joined with its next one, the line passed in is destroyed, so the caller's pointer must
// not be used again.
void CPolyline::DeletePoint(const CLine* line, int which)
{
    const long k = IndexOf(line);
    if (k < 0 || (which != 0 && which != 1)) return;
    const size_t i = size_t(k), last = m_lines.size() - 1;
    if (which == 0 && i == 0)
        m_lines.erase(m_lines.begin());
    else if (which == 1 && i == last)
        m_lines.pop_back();
    else if (which == 1)
    {
        // Join this line with the next one.
        m_lines[i]->ModifyPoints(m_lines[i]->GetFirstPoint(), m_lines[i + 1]->GetLastPoint());
        m_lines.erase(m_lines.begin() + long(i) + 1);
    }
    else
    {
        m_lines[i - 1]->ModifyPoints(m_lines[i - 1]->GetFirstPoint(), m_lines[i]->GetLastPoint());
        m_lines.erase(m_lines.begin() + long(i));
    }
}

void CPolyline::DeleteLastLine()
{
    if (m_lines.empty()) return;
    if (m_lines.size() == 1)
        DeleteLine();
    else
        m_lines.pop_back();
}

void CPolyline::DeleteLine()
{
    m_lines.clear();
    m_nOffsetX = m_nOffsetY = 0;
}

bool CPolyline::GetFirstPoint(_POINT& p) const
{
    if (m_lines.empty()) return false;
    m_lines.back()->GetFirstPoint(p);
    return true;
}

// A joint counts once for each line that holds it.
unsigned CPolyline::GetPointCount() const
{
    unsigned count = 0;
    for (const auto& line : m_lines)
        count += line->GetPointCount();
    return count;
}

// Numbers the points through the whole chain: with lines of 2 and 3 points, n = 3 becomes point 1
// of the second line. Past the end p is set to (0, 0).
bool CPolyline::GetPoint(unsigned n, _POINT& p) const
{
    for (const auto& line : m_lines)
    {
        if (n < line->GetPointCount())
        {
            line->GetPoint(n, p);
            return true;
        }
        n -= line->GetPointCount();
    }
    p = _POINT{0, 0};
    return false;
}

uint32_t CPolyline::CommonPoint(const CLine* line, _POINT& out) const
{
    if (!line || line->GetPointCount() < 2 || m_lines.empty()) return 0xFFFFFFFFu;
    auto near = [](const _POINT& a, const _POINT& b)
    {
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
        return std::sqrt(dx * dx + dy * dy) <= 1.0;
    };
    auto same = [](const _POINT& a, const _POINT& b) { return a.x == b.x && a.y == b.y; };
    int64_t s = 0;
    for (const auto& own : m_lines)
    {
        for (unsigned j = 0; j < own->GetPointCount(); ++j)
        {
            const _POINT p = *own->GetPoint(j);
            for (unsigned k = 0; k + 1 < line->GetPointCount(); ++k)
            {
                const _POINT q = *line->GetPoint(k), r = *line->GetPoint(k + 1);
                // Near both ends also counts, for lines that pass without sharing a pixel: (5, 5)
                // matches the step from (4, 5) to (5, 6), each 1 away.
                if (same(p, q) || same(p, r) || (near(p, q) && near(p, r)))
                {
                    out = p;
                    return uint32_t(s + own->GetActualPointNum(j));
                }
            }
        }
        // Moves the base on by this line's samples, so that the result counts from the start of
        // the chain.
        s += own->GetActualPointNum(own->GetPointCount());
    }
    return 0xFFFFFFFFu;
}
