// One panoramic curve drawn on a frame: connected line segments (or one circle), the paraxial lines
// across it, the annotations of its panoramic image and the tilt of its cut through the stack.
#pragma once

#include "CAnnotations.h"
#include "CLine.h"
#include "CParaxial.h"

#include <memory>
#include <vector>

class CPanoramic
{
  public:
    CPanoramic() = default;
    // Rebuilt from another curve (segments and paraxial lines, offsets; not its annotations); null
    // gives an empty curve.
    explicit CPanoramic(const CPanoramic* source);
    CPanoramic(const CPanoramic&) = delete;
    CPanoramic& operator=(const CPanoramic& source);
    ~CPanoramic() = default;

    // A new curve of one segment (a copy of the line, a straight line, or a circle clamped to the
    // image); the curve is cleared first. False when the segment has no points.
    bool CreatePanoramic(const CLine* line);
    bool CreatePanoramic(_POINT first, _POINT last);
    bool CreatePanoramic(_POINT centre, unsigned int radius, int maxX, int maxY);
    // Extends the curve by a straight segment to the point, starting one step after the last pixel.
    bool AddPoint(_POINT point);
    void ModifyLastPoint(_POINT point);
    // The first point of the last segment.
    bool GetFirstPoint(_POINT& point) const;
    // Appends the line itself as a segment; the curve takes it over.
    void AddLine(CLine* line);
    unsigned long GetLineCount() const { return (unsigned long)m_vLines.size(); }
    CLine* GetLine(unsigned long index) const
    {
        return index < m_vLines.size() ? m_vLines[index].get() : nullptr;
    }
    // Deletes every segment and paraxial line and zeroes the offsets.
    void DeleteLine();
    void DeleteLastLine();
    // Points along the whole curve, segment after segment.
    unsigned GetPointCount() const;
    bool GetPoint(unsigned int k, _POINT& point) const;
    // The column of the panoramic image where the line crosses the curve (segment point positions
    // scaled by each segment's count scale), with the crossing point; -1 when they do not meet.
    long long CommonPoint(const CLine* line, _POINT& position) const;
    // Moves the start (end 0) or the end of a segment, and the touching end of its neighbour.
    void ModifyPoint(CLine* segment, int end, CPoint point);
    // Splits a segment at its middle.
    void InsertPoint(const CLine* segment);
    // Removes the start (0) or end (1) point of a segment by merging it with its neighbour.
    void DeletePoint(const CLine* segment, int end);
    bool HasParaxials(const CLine* segment) const;
    // Paraxial lines of 2 × halfLength across the segment at every spacing-th point, clipped to
    // width × height; a spacing below 1 is taken as 1.
    void CreateVerticalParaxialLines(const CLine* segment, int width, int height, int spacing,
                                     int halfLength);
    void CreateVerticalParaxialLines(int width, int height, int spacing, int halfLength);
    void DeleteVerticalParaxialLines(const CLine* segment);
    void DeleteCurrentVerticalParaxialLines();

    bool AddParaxialLine(CLine* line) { return m_Paraxial.AddLine(line); }
    long long GetParaxialCount() const { return m_Paraxial.GetLineCount(); }
    CLine* GetParaxialLine(long long index) const { return m_Paraxial.GetLine(index); }
    long long GetCurrentParaxial() const { return m_Paraxial.GetCurrentLine(); }
    void DeleteCurrentParaxial() { m_Paraxial.DeleteCurrentLine(); }
    void DeleteAllParaxials() { m_Paraxial.DeleteAllLines(); }
    void FirstParaxial() { m_Paraxial.First(); }
    void PreviousParaxial() { m_Paraxial.Previous(); }
    void NextParaxial() { m_Paraxial.Next(); }
    void LastParaxial() { m_Paraxial.Last(); }

    void SetOffsets(int x, int y) { m_nOffsetX = x, m_nOffsetY = y; }
    int GetOffsetX() const { return m_nOffsetX; }
    int GetOffsetY() const { return m_nOffsetY; }

    // The annotations of the curve's panoramic image.
    CAnnotations& GetAnnotations() { return m_Annotations; }
    CAnnotation* CreateTextAnnotation(const char* text) { return m_Annotations.CreateTextAnnotation(text); }
    CAnnotation* CreateArrowAnnotation(CPoint a, CPoint b)
    {
        return m_Annotations.CreateArrowAnnotation(a, b);
    }
    CAnnotation* CreateDistanceAnnotation(CPoint a, CPoint b)
    {
        return m_Annotations.CreateDistanceAnnotation(a, b);
    }
    CAnnotation* CreateAngleAnnotation(CPoint v, CPoint a, CPoint b)
    {
        return m_Annotations.CreateAngleAnnotation(v, a, b);
    }
    CAnnotation* InsertAnnotation(CAnnotation* a) { return m_Annotations.InsertAnnotation(a); }
    unsigned long GetAnnotationCount() const { return m_Annotations.GetAnnotationCount(); }
    CAnnotation* GetAnnotationByID(int id) const { return m_Annotations.GetAnnotationByID((unsigned)id); }
    CAnnotation* GetAnnotation(int index) const { return m_Annotations.GetAnnotation((unsigned long)index); }
    CAnnotation* GetAnnotation(CPoint p) const { return m_Annotations.GetAnnotation(p); }
    CAnnotation* GetAnnotation(CDicomTag* element) const { return m_Annotations.GetAnnotation(element); }
    CAnnotation* GetAnnotation(unsigned short group, unsigned short element) const
    {
        return m_Annotations.GetAnnotation(group, element);
    }
    int IsInsideAnnotation(CPoint p) const { return m_Annotations.IsInsideAnnotation(p); }
    void DeleteAnnotation(unsigned int id) { m_Annotations.DeleteAnnotation(id); }
    void DeleteAllAnnotations() { m_Annotations.DeleteAllAnnotations(); }
    void ModifyAnnotation(CAnnotation* a, int width, int height)
    {
        m_Annotations.ModifyAnnotation(a, width, height);
    }
    void OffsetAnnotation(int x, int y) { m_Annotations.OffsetAnnotation(x, y); }
    void ChangeAnnotationPoints(CPoint p0, CPoint p1) { m_Annotations.ChangeAnnotationPoints(p0, p1); }
    void ChangeAnnotationPoints(CPoint p0, CPoint p1, CPoint p2)
    {
        m_Annotations.ChangeAnnotationPoints(p0, p1, p2);
    }
    void ChangeAnnotationFontName(const char* name, int width, int height)
    {
        m_Annotations.ChangeAnnotationFontName(name, width, height);
    }
    void ChangeAnnotationFontSize(int size, int width, int height)
    {
        m_Annotations.ChangeAnnotationFontSize(size, width, height);
    }
    void ChangeAnnotationColor(_MRGBQUAD colour) { m_Annotations.ChangeAnnotationColor(colour); }
    CAnnotation* InsertTextAnnotation(CAnnotation& a, CStringA codePage)
    {
        return m_Annotations.InsertTextAnnotation(a, codePage);
    }
    CAnnotation* InsertArrowAnnotation(CAnnotation& a) { return m_Annotations.InsertArrowAnnotation(a); }
    CAnnotation* InsertDistanceAnnotation(CAnnotation& a)
    {
        return m_Annotations.InsertDistanceAnnotation(a);
    }
    CAnnotation* InsertAngleAnnotation(CAnnotation& a) { return m_Annotations.InsertAngleAnnotation(a); }
    void SelectAnnotation(CAnnotation* a) { m_Annotations.SelectAnnotation(a); }

  private:
    // The segment's index in the curve, -1 when it is not one of its segments.
    long long IndexOf(const CLine* segment) const;
    // Starts the curve with a segment when it has points; the curve is cleared first.
    bool Start(std::unique_ptr<CLine> segment, unsigned expectedPoints);
    void CopyFrom(const CPanoramic& source);

    std::vector<std::unique_ptr<CLine>> m_vLines;
    CParaxial m_Paraxial;
    CAnnotations m_Annotations;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
};
