// A chain of measured lines whose total length is shown, each line starting where the previous ends.
#pragma once

#include "CLine.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPolyline
{
  public:
    CPolyline() = default;
    // Rebuilt from the source's first line and the ends of the others; null: empty.
    explicit CPolyline(const CPolyline* source);
    CPolyline(const CPolyline&) = delete;
    CPolyline& operator=(const CPolyline& source);
    ~CPolyline() = default;

    bool CreatePolyline(_POINT a, _POINT b);
    bool CreatePolyline(_POINT centre, unsigned radius, int maxX, int maxY);
    bool CreatePolyline(const CLine* line);
    bool AddPoint(_POINT p);
    void AddLine(CLine* line); // takes ownership
    void ModifyLastPoint(_POINT p);
    void ModifyPoint(CLine* line, int which, CPoint p);
    void InsertPoint(const CLine* line);
    void DeletePoint(const CLine* line, int which);
    void DeleteLastLine();
    void DeleteLine();

    unsigned long GetLineCount() const { return (unsigned long)m_lines.size(); }
    CLine* GetLine(unsigned long n) const { return n < m_lines.size() ? m_lines[n].get() : nullptr; }
    bool GetFirstPoint(_POINT& p) const;
    unsigned GetPointCount() const;
    bool GetPoint(unsigned n, _POINT& p) const;
    // Sample number of the first polyline point on or next to the given line; 0xFFFFFFFF when none.
    uint32_t CommonPoint(const CLine* line, _POINT& out) const;

    void SetOffsets(int x, int y) { m_nOffsetX = x, m_nOffsetY = y; }
    int GetOffsetX() const { return m_nOffsetX; }
    int GetOffsetY() const { return m_nOffsetY; }

  private:
    bool Replace(std::unique_ptr<CLine> line);
    long IndexOf(const CLine* line) const;

    std::vector<std::unique_ptr<CLine>> m_lines;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
};
