/*
 * Keeps an ordered list of heap-allocated annotations and hands out raw pointers to them, while
 * ownership stays with the list. Creation runs through Append, which gives a new annotation the
 * current image rectangle. Insertion from a template builds on creation, overwrites the new object
 * with the template, sizes its boundary and selects it. The selected flag on the annotations is
 * the shared state: SelectAnnotation sets it and the changing methods act on the entries that
 * carry it, so a selection has to come before a change.
 */
#include "CAnnotations.h"

#include "CDicomTag.h"
#include "FrontEndServices.h"

#include <algorithm>
#include <cstdio>

void CAnnotations::SetImageSizes(unsigned width, unsigned height)
{
    // Going from 512x512 to 512x256 empties the list, while 512x512 to 1024x512 keeps it. The test
    // has to run before the new sizes are stored, and pointers handed out earlier end with the
    // clear.
    if (width < m_nWidth || height < m_nHeight) m_list.clear();
    m_nWidth = width;
    m_nHeight = height;
    for (auto& a : m_list)
        a->SetParentRect(ParentRect());
}

CAnnotation* CAnnotations::Append(std::unique_ptr<CAnnotation> annotation)
{
    // The rectangle is set before the move, because the parameter is empty afterwards. The
    // returned pointer outlives growth of the vector, which moves the owning pointers and not the
    // annotations.
    annotation->SetParentRect(ParentRect());
    m_list.push_back(std::move(annotation));
    return m_list.back().get();
}

CAnnotation* CAnnotations::CreateTextAnnotation(const char* text)
{
    auto a = std::make_unique<CAnnotation>(_MANNOTATION::TEXT);
    a->CreateText(text, nullptr);
    return Append(std::move(a));
}

CAnnotation* CAnnotations::CreateArrowAnnotation(CPoint p0, CPoint p1)
{
    CAnnotation* a = Append(std::make_unique<CAnnotation>(_MANNOTATION::ARROW));
    a->SetPoint(0, p0);
    a->SetPoint(1, p1);
    return a;
}

CAnnotation* CAnnotations::CreateDistanceAnnotation(CPoint p0, CPoint p1)
{
    CAnnotation* a = Append(std::make_unique<CAnnotation>(_MANNOTATION::DISTANCE));
    a->SetPoint(0, p0);
    a->SetPoint(1, p1);
    char text[64];
    // Two decimals, so a distance of 5 is shown as "5.00"; snprintf cuts the text at 63 characters
    // and a terminator.
    std::snprintf(text, sizeof text, "%.2f", CAnnotation::CalculateDistance(p0, p1));
    a->SetText(text);
    return a;
}

CAnnotation* CAnnotations::CreateAngleAnnotation(CPoint vertex, CPoint p1, CPoint p2)
{
    CAnnotation* a = Append(std::make_unique<CAnnotation>(_MANNOTATION::ANGLE));
    a->SetPoint(0, vertex);
    a->SetPoint(1, p1);
    a->SetPoint(2, p2);
    return a;
}

CAnnotation* CAnnotations::InsertTextAnnotation(CAnnotation& templ, CStringA codePage)
{
    // The text given here is just a starting value: the assignment that follows replaces it with
    // the template's state. The boundary is set after that, so that the measured size is the one
    // that stays.
    CAnnotation* a = CreateTextAnnotation(templ.GetText());
    *a = templ;
    const CSize extent = GetTextExtent(templ, codePage);
    a->SetBoundaryRect(CRect(0, 0, extent.cx, extent.cy));
    SelectAnnotation(a);
    return a;
}

CAnnotation* CAnnotations::InsertArrowAnnotation(CAnnotation& templ)
{
    CAnnotation* a = CreateArrowAnnotation(templ.GetPoint(0), templ.GetPoint(1));
    *a = templ;
    // An arrow passes a fixed 20, where the distance form derives the value from its text height.
    a->CalculateBoundaryPolygon(20);
    SelectAnnotation(a);
    return a;
}

CAnnotation* CAnnotations::InsertDistanceAnnotation(CAnnotation& templ)
{
    CAnnotation* a = CreateDistanceAnnotation(templ.GetPoint(0), templ.GetPoint(1));
    *a = templ;
    // The product is cut to a whole number: a text height of 16 gives 19.2 and so 19.
    a->CalculateBoundaryPolygon(int(GetTextExtent(templ, "ISO_IR 100").cy * 1.2));
    SelectAnnotation(a);
    return a;
}

CAnnotation* CAnnotations::InsertAngleAnnotation(CAnnotation& templ)
{
    CAnnotation* a = CreateAngleAnnotation(templ.GetPoint(0), templ.GetPoint(1), templ.GetPoint(2));
    *a = templ;
    const CSize extent = GetTextExtent(templ, "ISO_IR 100");
    a->SetBoundaryRect(CRect(0, 0, extent.cx, extent.cy));
    SelectAnnotation(a);
    return a;
}

CAnnotation* CAnnotations::InsertAnnotation(const CAnnotation* annotation)
{
    // A null source leaves both the list and the selection as they were.
    if (!annotation) return nullptr;
    m_list.push_back(std::make_unique<CAnnotation>(annotation));
    CAnnotation* a = m_list.back().get();
    SelectAnnotation(a);
    return a;
}

void CAnnotations::SelectAnnotation(const CAnnotation* annotation)
{
    // Addresses are compared, so at most one entry ends up selected; null, or an annotation of
    // another list, deselects them all.
    for (auto& a : m_list)
        a->SetSelected(a.get() == annotation);
}

CAnnotation* CAnnotations::GetAnnotation(unsigned long index) const
{
    return index < m_list.size() ? m_list[index].get() : nullptr;
}

CAnnotation* CAnnotations::GetAnnotationByID(unsigned id) const
{
    // The search runs in insertion order, so the earliest entry wins if an ID occurs twice.
    for (auto& a : m_list)
        if (a->GetID() == id) return a.get();
    return nullptr;
}

CAnnotation* CAnnotations::GetAnnotation(CPoint p) const
{
    // Where annotations overlap, the one inserted first is returned.
    for (auto& a : m_list)
        if (a->IsInternalPoint(p)) return a.get();
    return nullptr;
}

int CAnnotations::IsInsideAnnotation(CPoint p) const
{
    const CAnnotation* a = GetAnnotation(p);
    return a ? int(a->GetType()) : 0;
}

CAnnotation* CAnnotations::GetAnnotation(const CDicomTag* element) const
{
    if (!element) return nullptr;
    // This matches the very same tag object, whereas the overload with group and element compares
    // numbers and also accepts a different object with equal ones.
    for (auto& a : m_list)
        if (a->IsConnectedWithTag() && a->GetTag() == element) return a.get();
    return nullptr;
}

CAnnotation* CAnnotations::GetAnnotation(unsigned short group, unsigned short element) const
{
    // The connection test comes first, so GetTag() is dereferenced only for annotations that
    // report a tag.
    for (auto& a : m_list)
        if (a->IsConnectedWithTag() && a->GetTag()->GetGroup() == group &&
            a->GetTag()->GetElement() == element)
            return a.get();
    return nullptr;
}

void CAnnotations::DeleteAnnotation(unsigned id)
{
    // Every entry with this ID is destroyed. The last remaining one then becomes the sole
    // selection, also when no ID matched.
    std::erase_if(m_list, [id](const auto& a) { return a->GetID() == id; });
    if (!m_list.empty()) SelectAnnotation(m_list.back().get());
}

void CAnnotations::ModifyAnnotation(const CAnnotation* annotation)
{
    if (!annotation) return;
    const CAnnotation source(*annotation); // the source may be one of the selected annotations
    for (auto& a : m_list)
        if (a->IsSelected()) *a = source;
}

void CAnnotations::ModifyAnnotation(const CAnnotation* annotation, int width, int height)
{
    if (!annotation) return;
    const CAnnotation source(*annotation);
    for (auto& a : m_list)
        if (a->IsSelected())
        {
            *a = source;
            // The size follows the assignment, which would otherwise bring in the source's own.
            // All selected entries share the one extent given; a height of 20 gives the polygon
            // 24.
            a->SetBoundaryRect(CRect(0, 0, width, height));
            a->CalculateBoundaryPolygon(int(height * 1.2));
        }
}

void CAnnotations::OffsetAnnotation(int x, int y)
{
    for (auto& a : m_list)
        if (a->IsSelected())
        {
            a->SetOffsetX(x);
            a->SetOffsetY(y);
        }
}

// The type is not tested, so the selection decides which shapes receive the points. In the
// three-point overload point 0 is the vertex, as in CreateAngleAnnotation.
void CAnnotations::ChangeAnnotationPoints(CPoint p0, CPoint p1)
{
    for (auto& a : m_list)
        if (a->IsSelected())
        {
            a->SetPoint(0, p0);
            a->SetPoint(1, p1);
        }
}

void CAnnotations::ChangeAnnotationPoints(CPoint p0, CPoint p1, CPoint p2)
{
    for (auto& a : m_list)
        if (a->IsSelected())
        {
            a->SetPoint(0, p0);
            a->SetPoint(1, p1);
            a->SetPoint(2, p2);
        }
}

// The list measures nothing here: width and height must already be the text extent in the new
// font.
void CAnnotations::ChangeAnnotationFontName(const char* name, int width, int height)
{
    for (auto& a : m_list)
        if (a->IsSelected())
        {
            a->SetFontName(name);
            a->SetBoundaryRect(CRect(0, 0, width, height));
            a->CalculateBoundaryPolygon(int(height * 1.2));
        }
}

void CAnnotations::ChangeAnnotationFontSize(int size, int width, int height)
{
    for (auto& a : m_list)
        if (a->IsSelected())
        {
            a->SetFontSize(size);
            a->SetBoundaryRect(CRect(0, 0, width, height));
            a->CalculateBoundaryPolygon(int(height * 1.2));
        }
}

void CAnnotations::ChangeAnnotationColor(_MRGBQUAD colour)
{
    for (auto& a : m_list)
        if (a->IsSelected()) a->SetColor(colour);
}
