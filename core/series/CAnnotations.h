// The ordered, owning list of a frame's (or a measured line's) annotations: creation, insertion from a
// template, lookup, selection, changes and deletion.
#pragma once

#include "CAnnotation.h"

#include <memory>
#include <vector>

class CAnnotations
{
  public:
    CAnnotations() = default;
    CAnnotations(const CAnnotations&) = delete;
    CAnnotations& operator=(const CAnnotations&) = delete;
    ~CAnnotations() = default;

    // A smaller width or height deletes every annotation first; the rest get the new parent rectangle.
    void SetImageSizes(unsigned width, unsigned height);
    unsigned GetImageWidth() const { return m_nWidth; }
    unsigned GetImageHeight() const { return m_nHeight; }

    CAnnotation* CreateTextAnnotation(const char* text);
    CAnnotation* CreateArrowAnnotation(CPoint a, CPoint b);
    CAnnotation* CreateDistanceAnnotation(CPoint a, CPoint b);
    CAnnotation* CreateAngleAnnotation(CPoint vertex, CPoint a, CPoint b);

    // Copies of a template that keep its id, so that copies on several frames move together.
    CAnnotation* InsertTextAnnotation(CAnnotation& templ, CStringA codePage);
    CAnnotation* InsertArrowAnnotation(CAnnotation& templ);
    CAnnotation* InsertDistanceAnnotation(CAnnotation& templ);
    CAnnotation* InsertAngleAnnotation(CAnnotation& templ);
    CAnnotation* InsertAnnotation(const CAnnotation* annotation);

    void SelectAnnotation(const CAnnotation* annotation);
    unsigned long GetAnnotationCount() const { return (unsigned long)m_list.size(); }
    CAnnotation* GetAnnotation(unsigned long index) const;
    CAnnotation* GetAnnotationByID(unsigned id) const;
    CAnnotation* GetAnnotation(CPoint p) const;
    int IsInsideAnnotation(CPoint p) const;
    CAnnotation* GetAnnotation(const CDicomTag* element) const;
    CAnnotation* GetAnnotation(unsigned short group, unsigned short element) const;

    void DeleteAnnotation(unsigned id);
    void DeleteAllAnnotations() { m_list.clear(); }
    void DestroyAnnotations() { m_list.clear(); }

    // The changes below apply to every selected annotation.
    void ModifyAnnotation(const CAnnotation* annotation);
    void ModifyAnnotation(const CAnnotation* annotation, int width, int height);
    void OffsetAnnotation(int x, int y);
    void ChangeAnnotationPoints(CPoint p0, CPoint p1);
    void ChangeAnnotationPoints(CPoint p0, CPoint p1, CPoint p2);
    void ChangeAnnotationFontName(const char* name, int width, int height);
    void ChangeAnnotationFontSize(int size, int width, int height);
    void ChangeAnnotationColor(_MRGBQUAD colour);

  private:
    CAnnotation* Append(std::unique_ptr<CAnnotation> annotation);
    CRect ParentRect() const { return CRect(0, 0, int(m_nWidth), int(m_nHeight)); }

    std::vector<std::unique_ptr<CAnnotation>> m_list;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
};
