// A measured segment between two pixel points with every pixel on it (or the pixel outline of a circle);
// the building block of polylines, Cobb angles and panoramic curves.
#pragma once

#include "CAnnotations.h"

#include <cstdint>
#include <vector>

// Holds the two ends and the pixels derived from them side by side. Setters for scale, image size
// and parent only store values; the pixel list changes through the constructors, ConnectPoints,
// ModifyPoints and Delete.
class CLine
{
  public:
    // Both ends start at -1, the mark for not set, so there are no pixels until ModifyPoints gives
    // real ends.
    CLine();
    // Ends scaled by (sx, sy) and rounded; the pixels between them are rasterised.
    CLine(_POINT p1, _POINT p2, double sx, double sy);
    // The outline of a circle clamped to 0 ... maxX and 0 ... maxY.
    CLine(_POINT centre, unsigned radius, unsigned maxX, unsigned maxY);
    // A copy of the geometry and context; the annotations stay with the source. Null: an empty line.
    explicit CLine(const CLine* source);
    // Copying is barred so that a duplicate has to go through the pointer constructor, which
    // leaves the annotations behind.
    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;
    ~CLine() = default;

    // Rebuilds the pixels as a straight line between the stored ends. Ends less than two pixels
    // apart on both axes give the first point alone, so a count of 1 does not mean that the ends
    // are equal.
    void ConnectPoints();
    // Moves both ends and rebuilds the pixels; the annotations are not moved along.
    void ModifyPoints(_POINT first, _POINT last);
    // Unsets the ends and empties the pixel list, and also resets the parent and the image size.
    // The object itself stays alive and can be given new ends.
    void Delete();
    CPoint GetFirstPoint() const { return CPoint(m_ptFirst); }
    CPoint GetLastPoint() const { return CPoint(m_ptLast); }
    void GetFirstPoint(_POINT& p) const { p = m_ptFirst; }
    void GetLastPoint(_POINT& p) const { p = m_ptLast; }
    // The pixel after the first one, which tells in which direction the line leaves its start.
    // With fewer than two stored pixels it gives the last end instead.
    void GetSecondPoint(_POINT& p) const;
    unsigned GetPointCount() const { return unsigned(m_points.size()); }
    // Points into the line's own storage, so it must not be kept across a call that rebuilds or
    // empties the pixels. Null when there are none.
    const _POINT* GetPoints() const { return m_points.empty() ? nullptr : m_points.data(); }
    const _POINT* GetPoint(unsigned n) const { return n < m_points.size() ? &m_points[n] : nullptr; }
    // Leaves p untouched when n is out of range, so the caller should set it beforehand.
    void GetPoint(unsigned n, _POINT& p) const
    {
        if (n < m_points.size()) p = m_points[n];
    }
    bool IsCircular() const { return m_bCircular; }
    unsigned GetRadius() const { return m_nRadius; }

    void SetCountScale(double scale) { m_dCountScale = scale; }
    double GetCountScale() const { return m_dCountScale; }
    // Scales a pixel number by the count scale and rounds to the nearest whole: pixel 3 at a scale
    // of 1.5 gives 4.5 and so 5.
    int64_t GetActualPointNum(unsigned n) const { return int64_t(n * m_dCountScale + 0.5); }
    void SetImageDims(int width, int height) { m_nImageWidth = width, m_nImageHeight = height; }
    void GetImageDims(int& width, int& height) const { width = m_nImageWidth, height = m_nImageHeight; }
    void SetParentLine(long long parent) { m_nParentLine = parent; }
    long long GetParentLine() const { return m_nParentLine; }

    // Direction as for annotations; the vertex angle here is signed, counter-clockwise, 0 ... 360.
    static double CalculateAngle(CPoint a, CPoint b);
    static double CalculateAngle(int x1, int y1, int x2, int y2);
    static double CalculateAngle(CPoint a, CPoint b, CPoint c);
    // Euclidean distance rounded to whole pixels; unlike annotations the end pixels are not added.
    static double CalculateDistance(CPoint a, CPoint b);
    // The root is rounded, so (0,0) to (1,1), which is 1.41 apart, counts as 1. The differences
    // are taken as doubles and cannot overflow an int.
    static double CalculateDistance(int x1, int y1, int x2, int y2);

    // The line's own annotations.
    CAnnotations& GetAnnotations() { return m_annotations; }
    // This and the following annotation calls hand over to the line's own collection and leave the
    // ends and pixels alone.
    CAnnotation* CreateTextAnnotation(const char* text) { return m_annotations.CreateTextAnnotation(text); }
    CAnnotation* CreateArrowAnnotation(CPoint a, CPoint b)
    {
        return m_annotations.CreateArrowAnnotation(a, b);
    }
    CAnnotation* CreateDistanceAnnotation(CPoint a, CPoint b)
    {
        return m_annotations.CreateDistanceAnnotation(a, b);
    }
    CAnnotation* CreateAngleAnnotation(CPoint v, CPoint a, CPoint b)
    {
        return m_annotations.CreateAngleAnnotation(v, a, b);
    }
    CAnnotation* InsertAnnotation(const CAnnotation* a) { return m_annotations.InsertAnnotation(a); }
    CAnnotation* InsertTextAnnotation(CAnnotation& a, CStringA codePage)
    {
        return m_annotations.InsertTextAnnotation(a, codePage);
    }
    CAnnotation* InsertArrowAnnotation(CAnnotation& a) { return m_annotations.InsertArrowAnnotation(a); }
    CAnnotation* InsertDistanceAnnotation(CAnnotation& a)
    {
        return m_annotations.InsertDistanceAnnotation(a);
    }
    CAnnotation* InsertAngleAnnotation(CAnnotation& a) { return m_annotations.InsertAngleAnnotation(a); }
    void SelectAnnotation(const CAnnotation* a) { m_annotations.SelectAnnotation(a); }
    unsigned long GetAnnotationCount() const { return m_annotations.GetAnnotationCount(); }
    CAnnotation* GetAnnotationByID(unsigned id) const { return m_annotations.GetAnnotationByID(id); }
    CAnnotation* GetAnnotation(unsigned long index) const { return m_annotations.GetAnnotation(index); }
    CAnnotation* GetAnnotation(CPoint p) const { return m_annotations.GetAnnotation(p); }
    CAnnotation* GetAnnotation(const CDicomTag* element) const
    {
        return m_annotations.GetAnnotation(element);
    }
    CAnnotation* GetAnnotation(unsigned short group, unsigned short element) const
    {
        return m_annotations.GetAnnotation(group, element);
    }
    int IsInsideAnnotation(CPoint p) const { return m_annotations.IsInsideAnnotation(p); }
    void DeleteAnnotation(unsigned id) { m_annotations.DeleteAnnotation(id); }
    void DeleteAllAnnotations() { m_annotations.DeleteAllAnnotations(); }
    void ModifyAnnotation(const CAnnotation* a, int width, int height)
    {
        m_annotations.ModifyAnnotation(a, width, height);
    }
    void OffsetAnnotation(int x, int y) { m_annotations.OffsetAnnotation(x, y); }
    void ChangeAnnotationPoints(CPoint p0, CPoint p1) { m_annotations.ChangeAnnotationPoints(p0, p1); }
    void ChangeAnnotationPoints(CPoint p0, CPoint p1, CPoint p2)
    {
        m_annotations.ChangeAnnotationPoints(p0, p1, p2);
    }
    void ChangeAnnotationFontName(const char* name, int width, int height)
    {
        m_annotations.ChangeAnnotationFontName(name, width, height);
    }
    void ChangeAnnotationFontSize(int size, int width, int height)
    {
        m_annotations.ChangeAnnotationFontSize(size, width, height);
    }
    void ChangeAnnotationColor(_MRGBQUAD colour) { m_annotations.ChangeAnnotationColor(colour); }

  private:
    // Expects the centre in the first point and the radius already set, and replaces the pixel
    // list with the outline.
    void BuildCircle(unsigned maxX, unsigned maxY);

    bool m_bCircular = false;
    // Factor from a pixel number here to the number GetActualPointNum reports; 1 leaves numbers as
    // they are.
    double m_dCountScale = 1.0;
    CAnnotations m_annotations;
    // -1 means no parent line.
    long long m_nParentLine = -1;
    _POINT m_ptFirst{-1, -1};
    _POINT m_ptLast{-1, -1};
    // Derived from the ends, or from centre and radius for a circle; it must be rebuilt whenever
    // these change.
    std::vector<_POINT> m_points;
    unsigned m_nRadius = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
};
