// An ordered set of paraxial lines (short lines across a panoramic curve, each naming the curve
// segment it belongs to) with a current line.
#pragma once

#include "CLine.h"

#include <memory>
#include <vector>

class CParaxial
{
  public:
    CParaxial() = default;
    CParaxial(const CParaxial&) = delete;
    CParaxial& operator=(const CParaxial&) = delete;
    ~CParaxial() = default;

    // A line between the two points scaled by (sx, sy) and rounded; added and made current when it has
    // at least one point.
    bool AddLine(_POINT first, _POINT last, double sx, double sy);
    // A copy of the line, added and made current when it has as many points as the line.
    bool AddLine(CLine* line);
    // Deletes the line at a valid index, keeping the current index inside the set; the new count.
    long long DeleteLine(long long index);
    // Deletes the first line through the point.
    void DeleteLine(_POINT point);
    void DeleteLinesFromParent(unsigned long parent);
    void DeleteCurrentLine() { DeleteLine(m_nCurrentLine); }
    void DeleteAllLines();
    long long GetLineCount() const { return (long long)m_vLines.size(); }
    CLine* GetLine(long long index) const;
    CLine* ModifyLine(unsigned long index, _POINT first, _POINT last);
    void SetCurrentLine(long long index);
    long long GetCurrentLine() const { return m_nCurrentLine; }
    void First();
    void Previous();
    void Next();
    void Last();
    // Moves every parent index above `after` by delta, as segments are inserted or removed.
    void ShiftParents(long long after, int delta);
    bool HasParent(long long parent) const;

  private:
    std::vector<std::unique_ptr<CLine>> m_vLines;
    long long m_nCurrentLine = -1;
};
