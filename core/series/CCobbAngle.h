// Two measured lines whose angle is shown once both are drawn (a Cobb angle).
#pragma once

#include "CLine.h"

#include <memory>
#include <vector>

class CCobbAngle
{
  public:
    CCobbAngle() = default;
    explicit CCobbAngle(const CCobbAngle* source);
    CCobbAngle(const CCobbAngle&) = delete;
    // Lines and offsets; the finalized flag and the angle stay as they were.
    CCobbAngle& operator=(const CCobbAngle& source);
    ~CCobbAngle() = default;

    bool CreateCobbAngle(_POINT a, _POINT b);
    // The end nearer to the image origin is stored first (b on a tie).
    bool AddLine(_POINT a, _POINT b);
    void AddLine(CLine* line); // takes ownership
    void ModifyLastPoint(_POINT p);
    void ModifyPoint(CLine* line, int which, CPoint p);
    // Turns both lines away from the image centre and measures them; true with two lines.
    bool Finalize(int width, int height);
    // The angle between the two lines as measured on the patient: horizontal differences are taken
    // times the column spacing, vertical ones times the row spacing.
    bool CalculateAngle();
    // The pixel spacing the lines' points are measured with (horizontal: between columns; vertical:
    // between rows); a value that is not above 0 counts as 1. Kept by copies, not by assignment.
    void SetSpacing(double horizontal, double vertical);
    double GetSpacingX() const { return m_dSpacingX; }
    double GetSpacingY() const { return m_dSpacingY; }
    bool GetAngle(double& angle) const
    {
        angle = m_dAngle;
        return m_bFinalized;
    }
    bool IsFinalized() const { return m_bFinalized; }
    void DeleteAllLines();
    void DeleteLastLine();

    unsigned long GetLineCount() const { return (unsigned long)m_lines.size(); }
    CLine* GetLine(unsigned long n) const { return n < m_lines.size() ? m_lines[n].get() : nullptr; }
    bool GetFirstPoint(_POINT& p) const;
    void SetOffsets(int x, int y) { m_nOffsetX = x, m_nOffsetY = y; }
    int GetOffsetX() const { return m_nOffsetX; }
    int GetOffsetY() const { return m_nOffsetY; }

  private:
    void CopyLines(const CCobbAngle& source);

    std::vector<std::unique_ptr<CLine>> m_lines;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    bool m_bFinalized = false;
    double m_dAngle = 0;
    double m_dSpacingX = 1;
    double m_dSpacingY = 1;
};
