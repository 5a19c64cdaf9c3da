/*
 * Holds the lines of a Cobb angle and measures the angle between them. Lines are added and dragged
 * by their last point, then Finalize turns them by the image centre and calls CalculateAngle. The
 * result counts as valid while the finalized flag is set, which takes exactly two lines. Moving an
 * end with ModifyPoint clears flag and angle, so Finalize has to run again. The spacing must be
 * set before measuring, since setting it does not recalculate.
 */
#include "CCobbAngle.h"

#include <cmath>
#include <numbers>

CCobbAngle::CCobbAngle(const CCobbAngle* source)
{
    if (!source) return;
    CopyLines(*source);
    m_nOffsetX = source->m_nOffsetX;
    m_nOffsetY = source->m_nOffsetY;
    m_bFinalized = source->m_bFinalized;
    m_dAngle = source->m_dAngle;
    m_dSpacingX = source->m_dSpacingX;
    m_dSpacingY = source->m_dSpacingY;
}

CCobbAngle& CCobbAngle::operator=(const CCobbAngle& source)
{
    // Without this test a self-assignment would clear the lines it is about to copy.
    if (&source == this) return *this;
    m_lines.clear();
    CopyLines(source);
    m_nOffsetX = source.m_nOffsetX;
    m_nOffsetY = source.m_nOffsetY;
    return *this;
}

void CCobbAngle::CopyLines(const CCobbAngle& source)
{
    for (const auto& line : source.m_lines)
    {
        auto copy = std::make_unique<CLine>(line.get());
        // A copy that is empty or lacks points is dropped, so the result can hold fewer lines than
        // the source.
        if (copy->GetPointCount() > 0 && copy->GetPointCount() == line->GetPointCount())
            m_lines.push_back(std::move(copy));
    }
}

bool CCobbAngle::CreateCobbAngle(_POINT a, _POINT b)
{
    DeleteAllLines();
    return AddLine(a, b);
}

bool CCobbAngle::AddLine(_POINT a, _POINT b)
{
    // Squared distances are enough for comparing, and double keeps the squares from overflowing.
    // With a = (30,40) and b = (10,10) the values are 2500 and 200, so b is stored first.
    const auto origin = [](const _POINT& p) { return double(p.x) * p.x + double(p.y) * p.y; };
    if (origin(a) < origin(b))
        m_lines.push_back(std::make_unique<CLine>(a, b, 1.0, 1.0));
    else
        m_lines.push_back(std::make_unique<CLine>(b, a, 1.0, 1.0));
    return true;
}

void CCobbAngle::AddLine(CLine* line)
{
    if (line) m_lines.emplace_back(line);
}

void CCobbAngle::ModifyLastPoint(_POINT p)
{
    if (m_lines.empty()) return;
    CLine& line = *m_lines.back();
    line.ModifyPoints(line.GetFirstPoint(), p);
}

void CCobbAngle::ModifyPoint(CLine* line, int which, CPoint p)
{
    // Only a line owned by this object is changed; a foreign or null pointer has no effect. An
    // index of 0 moves the first end, any other the last.
    for (const auto& own : m_lines)
        if (own.get() == line)
        {
            m_bFinalized = false;
            m_dAngle = 0;
            if (which != 0)
                line->ModifyPoints(line->GetFirstPoint(), p);
            else
                line->ModifyPoints(p, line->GetLastPoint());
            return;
        }
}

bool CCobbAngle::Finalize(int width, int height)
{
    const CPoint centre(width / 2, height / 2);
    for (const auto& line : m_lines)
    {
        const CPoint first = line->GetFirstPoint(), last = line->GetLastPoint();
        // The end nearer the centre becomes the first, in plain pixels. Direction matters, because
        // reversing one line turns an angle of 30 degrees into 150.
        if (CAnnotation::CalculateDistance(first, centre, 1.0, 1.0) >
            CAnnotation::CalculateDistance(last, centre, 1.0, 1.0))
            line->ModifyPoints(last, first);
    }
    CalculateAngle();
    m_bFinalized = m_lines.size() == 2;
    return m_bFinalized;
}

bool CCobbAngle::CalculateAngle()
{
    m_dAngle = 0;
    if (m_lines.size() != 2) return false;
    const CLine& a = *m_lines[0];
    const CLine& b = *m_lines[1];
    const CPoint direction = b.GetLastPoint() - b.GetFirstPoint();
    // Equal spacing scales both axes alike and leaves angles unchanged, so pixels suffice. Line
    // b's direction is moved to a's start, as the two lines need not meet.
    if (m_dSpacingX == m_dSpacingY)
    {
        m_dAngle =
            CAnnotation::CalculateAngle(a.GetFirstPoint(), a.GetLastPoint(), a.GetFirstPoint() + direction);
        return true;
    }
    // Points are stored pixels: where rows and columns lie at different distances the angle on the
    // pixel grid is not the one on the patient, so both directions are taken in millimetres.
    const CPoint along = a.GetLastPoint() - a.GetFirstPoint();
    const double ux = along.x * m_dSpacingX, uy = along.y * m_dSpacingY;
    const double vx = direction.x * m_dSpacingX, vy = direction.y * m_dSpacingY;
    // A line without length has no direction: the angle stays 0, yet the call still returns true.
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return true;
    // Cross and dot product give the angle, and fabs keeps it within 0 to 180. With spacings 1 and
    // 2, directions (10,0) and (10,10) become (10,0) and (10,20), giving about 63.4 degrees
    // instead of 45.
    m_dAngle = std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy)) * 180.0 / std::numbers::pi;
    return true;
}

void CCobbAngle::SetSpacing(double horizontal, double vertical)
{
    auto usable = [](double v) { return std::isfinite(v) && v > 0 ? v : 1.0; };
    m_dSpacingX = usable(horizontal);
    m_dSpacingY = usable(vertical);
}

void CCobbAngle::DeleteAllLines()
{
    m_lines.clear();
    m_nOffsetX = m_nOffsetY = 0;
    m_bFinalized = false;
    m_dAngle = 0;
}

void CCobbAngle::DeleteLastLine()
{
    if (m_lines.empty()) return;
    // Removing the only line also resets offsets, flag and angle.
    if (m_lines.size() == 1)
        DeleteAllLines();
    else
        m_lines.pop_back();
}

bool CCobbAngle::GetFirstPoint(_POINT& p) const
{
    if (m_lines.empty()) return false;
    // This is the start of the newest line, not of the first one.
    m_lines.back()->GetFirstPoint(p);
    return true;
}
