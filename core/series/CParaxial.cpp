/*
 * Holds copies or newly built lines in order of addition, with the newest made current. Every
 * single removal goes through DeleteLine by index, which also corrects the current index. Lines
 * are tied to curve segments by parent index alone, so the owner of the segments must call
 * DeleteLinesFromParent and ShiftParents when its numbering changes.
 */
#include "CParaxial.h"

bool CParaxial::AddLine(_POINT first, _POINT last, double sx, double sy)
{
    auto line = std::make_unique<CLine>(first, last, sx, sy);
    if (line->GetPointCount() == 0) return false;
    m_vLines.push_back(std::move(line));
    m_nCurrentLine = GetLineCount() - 1;
    return true;
}

bool CParaxial::AddLine(CLine* line)
{
    if (!line) return false;
    auto copy = std::make_unique<CLine>(line);
    if (copy->GetPointCount() != line->GetPointCount()) return false;
    m_vLines.push_back(std::move(copy));
    m_nCurrentLine = GetLineCount() - 1;
    return true;
}

long long CParaxial::DeleteLine(long long index)
{
    if (index >= 0 && index < GetLineCount())
    {
        m_vLines.erase(m_vLines.begin() + index);
        // One step is enough, since one line was removed: current 2 of three becomes 1, and 0 of
        // one becomes -1.
        if (m_nCurrentLine >= GetLineCount()) --m_nCurrentLine;
    }
    return GetLineCount();
}

void CParaxial::DeleteLine(_POINT point)
{
    for (long long i = 0; i < GetLineCount(); ++i)
    {
        const CLine& line = *m_vLines[size_t(i)];
        const _POINT* points = line.GetPoints();
        // Matches exact pixels of the drawn line; a point beside it deletes nothing.
        for (unsigned k = 0; k < line.GetPointCount(); ++k)
            if (points[k].x == point.x && points[k].y == point.y)
            {
                DeleteLine(i);
                // Must leave at once, because the line and points just examined have been
                // destroyed.
                return;
            }
    }
}

void CParaxial::DeleteLinesFromParent(unsigned long parent)
{
    // Runs backwards so that erasing a line does not shift those still to be checked.
    for (long long i = GetLineCount() - 1; i >= 0; --i)
        if (m_vLines[size_t(i)]->GetParentLine() == (long long)parent) DeleteLine(i);
}

void CParaxial::DeleteAllLines()
{
    m_vLines.clear();
    m_nCurrentLine = -1;
}

CLine* CParaxial::GetLine(long long index) const
{
    return index >= 0 && index < GetLineCount() ? m_vLines[size_t(index)].get() : nullptr;
}

CLine* CParaxial::ModifyLine(unsigned long index, _POINT first, _POINT last)
{
    CLine* line = GetLine((long long)index);
    if (line) line->ModifyPoints(first, last);
    return line;
}

void CParaxial::SetCurrentLine(long long index)
{
    if (index >= 0 && index < GetLineCount()) m_nCurrentLine = index;
}

void CParaxial::First()
{
    if (!m_vLines.empty()) m_nCurrentLine = 0;
}

void CParaxial::Previous()
{
    if (m_nCurrentLine > 0 && m_nCurrentLine <= GetLineCount()) --m_nCurrentLine;
}

void CParaxial::Next()
{
    // From -1 this moves to the first line, if there is one.
    if (m_nCurrentLine >= -1 && m_nCurrentLine + 1 < GetLineCount()) ++m_nCurrentLine;
}

void CParaxial::Last()
{
    if (!m_vLines.empty()) m_nCurrentLine = GetLineCount() - 1;
}

void CParaxial::ShiftParents(long long after, int delta)
{
    // The parent equal to `after` keeps its number; with after 1 and delta -1, parent 3 becomes 2.
    for (auto& line : m_vLines)
        if (line->GetParentLine() > after) line->SetParentLine(line->GetParentLine() + delta);
}

bool CParaxial::HasParent(long long parent) const
{
    for (const auto& line : m_vLines)
        if (line->GetParentLine() == parent) return true;
    return false;
}
