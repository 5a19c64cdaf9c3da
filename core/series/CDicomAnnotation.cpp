/*
 * Applies annotation operations to a single frame or to a run of frames. The forms without a frame
 * argument go through ForTargets, which picks the active frame or walks the range and calls the
 * work for each frame found. Insertions go through InsertOnTargets, which selects once at the end,
 * and SelectAnnotation then spreads the selected flags over the range. Since the list's changes
 * act on selected annotations, those flags are what makes copies on different frames change
 * together.
 */
#include "CDicomAnnotation.h"

#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "FrontEndServices.h"

// Both range ends are inclusive and capped by the frame count: 2 to 4 in a series of four frames
// visits frames 2 and 3. With toRange off the range plays no part and the active frame is used,
// wherever it lies. Null frames are skipped, so a body may use its frame untested.
template <typename Body> void CDicomAnnotation::ForTargets(bool toRange, Body body)
{
    if (!toRange)
    {
        if (CDicomFrame* frame = GetFrame()) body(frame);
        return;
    }
    // The end is read again each time: a body may change what the range holds.
    for (unsigned long n = GetFrameRangeFrom(); n <= GetFrameRangeTo() && n < GetFrameCount(); ++n)
        if (CDicomFrame* frame = GetFrame(n)) body(frame);
}

CStringA CDicomAnnotation::CodePage(CDicomFrame* frame)
{
    if (frame && frame->GetDicomFile()) return frame->GetDicomFile()->GetCodePageString();
    return CStringA("ISO_IR 100");
}

// ---------------------------------------------------------------- lookups

unsigned long CDicomAnnotation::GetAnnotationCount()
{
    return GetAnnotationCount(GetFrame());
}
unsigned long CDicomAnnotation::GetAnnotationCount(unsigned long n)
{
    return GetAnnotationCount(GetFrame(n));
}
unsigned long CDicomAnnotation::GetAnnotationCount(CDicomFrame* frame)
{
    // A missing frame counts as one without annotations.
    return frame ? frame->GetAnnotationCount() : 0;
}

// Each lookup on the active frame, on frame n and on a given frame; found is what the given frame gives,
// and a missing frame gives nothing.
#define QM_LOOKUP(Name, Param, found)                                                                        \
    CAnnotation* CDicomAnnotation::Name(Param value)                                                         \
    {                                                                                                        \
        return Name(GetFrame(), value);                                                                      \
    }                                                                                                        \
    CAnnotation* CDicomAnnotation::Name(unsigned long n, Param value)                                        \
    {                                                                                                        \
        return Name(GetFrame(n), value);                                                                     \
    }                                                                                                        \
    CAnnotation* CDicomAnnotation::Name(CDicomFrame* frame, Param value)                                     \
    {                                                                                                        \
        return frame ? found : nullptr;                                                                      \
    }
// Each line expands into three overloads, so `frame` and `value` in the last argument name the
// parameters of the generated functions. The index form turns away negative values before the
// cast, which would make a huge index of -1.
QM_LOOKUP(GetAnnotationByID, int, frame->GetAnnotationByID(value))
QM_LOOKUP(GetAnnotation, int, value >= 0 ? frame->GetAnnotation((unsigned long)value) : nullptr)
QM_LOOKUP(GetAnnotation, CPoint, frame->GetAnnotation(value))
QM_LOOKUP(GetAnnotation, CDicomTag*, frame->GetAnnotation(value))
#undef QM_LOOKUP

int CDicomAnnotation::IsInsideAnnotation(CPoint p)
{
    return IsInsideAnnotation(GetFrame(), p);
}
int CDicomAnnotation::IsInsideAnnotation(CDicomFrame* frame, CPoint p)
{
    // 0 is also what the list returns when no annotation contains the point.
    return frame ? frame->IsInsideAnnotation(p) : 0;
}

// ---------------------------------------------------------------- insertion

void CDicomAnnotation::InsertTextAnnotation(CAnnotation& templ)
{
    // The user's switch decides here, while the overload below lets a caller fix the choice for
    // one insertion.
    InsertTextAnnotation(templ, GetApplyAnnotationsToRange());
}

void CDicomAnnotation::InsertTextAnnotation(CAnnotation& templ, bool toRange)
{
    InsertOnTargets(toRange, [&](CDicomFrame* frame) { return MakeTextAnnotation(frame, templ); });
}

void CDicomAnnotation::InsertArrowAnnotation(CAnnotation& templ)
{
    InsertOnTargets(GetApplyAnnotationsToRange(),
                    [&](CDicomFrame* frame) { return frame->GetAnnotations()->InsertArrowAnnotation(templ); });
}

void CDicomAnnotation::InsertDistanceAnnotation(CAnnotation& templ)
{
    InsertOnTargets(GetApplyAnnotationsToRange(),
                    [&](CDicomFrame* frame) { return MakeDistanceAnnotation(frame, templ); });
}

void CDicomAnnotation::InsertAngleAnnotation(CAnnotation& templ)
{
    InsertOnTargets(GetApplyAnnotationsToRange(),
                    [&](CDicomFrame* frame) { return MakeAngleAnnotation(frame, templ); });
}

// Selecting an annotation walks the whole range, setting every other annotation's flag by the selected
// one alone; so after a run of insertions only the last selection decides the flags, and one selection
// at the end leaves them as a selection after every insertion would.
template <typename Make> void CDicomAnnotation::InsertOnTargets(bool toRange, Make make)
{
    // A frame left at null means that nothing was inserted, and the present selection then stays
    // untouched.
    CDicomFrame* lastFrame = nullptr;
    CAnnotation* last = nullptr;
    ForTargets(toRange,
               [&](CDicomFrame* frame)
               {
                   last = make(frame);
                   lastFrame = frame;
               });
    if (lastFrame) SelectAnnotation(lastFrame, last);
}

// The frame forms measure the new annotation in the frame's own character set and select it across the
// range; the geometry otherwise follows the list's insertions.
CAnnotation* CDicomAnnotation::MakeTextAnnotation(CDicomFrame* frame, CAnnotation& templ)
{
    // The list's insertion measures the template; the new annotation is measured again here and
    // this extent replaces the first.
    CAnnotation* a = frame->GetAnnotations()->InsertTextAnnotation(templ, CodePage(frame));
    const CSize extent = GetTextExtent(*a, CodePage(frame));
    a->SetBoundaryRect(CRect(0, 0, extent.cx, extent.cy));
    return a;
}

CAnnotation* CDicomAnnotation::MakeDistanceAnnotation(CDicomFrame* frame, CAnnotation& templ)
{
    CAnnotation* a = frame->GetAnnotations()->InsertDistanceAnnotation(templ);
    // The list sized the polygon with "ISO_IR 100". This call repeats it with the text height in
    // the frame's own character set, again times 1.2 and cut to a whole number.
    a->CalculateBoundaryPolygon(int(GetTextExtent(*a, CodePage(frame)).cy * 1.2));
    return a;
}

CAnnotation* CDicomAnnotation::MakeAngleAnnotation(CDicomFrame* frame, CAnnotation& templ)
{
    CAnnotation* a = frame->GetAnnotations()->InsertAngleAnnotation(templ);
    // As with distances, the list measured in "ISO_IR 100", so the boundary is set anew for the
    // frame's character set.
    const CSize extent = GetTextExtent(*a, CodePage(frame));
    a->SetBoundaryRect(CRect(0, 0, extent.cx, extent.cy));
    return a;
}

void CDicomAnnotation::InsertTextAnnotation(CDicomFrame* frame, CAnnotation& templ)
{
    // The annotation is made on this frame alone, but the selection can still mark matching ones
    // elsewhere in the range when the switch is on.
    if (frame) SelectAnnotation(frame, MakeTextAnnotation(frame, templ));
}

void CDicomAnnotation::InsertArrowAnnotation(CDicomFrame* frame, CAnnotation& templ)
{
    if (frame) SelectAnnotation(frame, frame->GetAnnotations()->InsertArrowAnnotation(templ));
}

void CDicomAnnotation::InsertDistanceAnnotation(CDicomFrame* frame, CAnnotation& templ)
{
    if (frame) SelectAnnotation(frame, MakeDistanceAnnotation(frame, templ));
}

void CDicomAnnotation::InsertAngleAnnotation(CDicomFrame* frame, CAnnotation& templ)
{
    if (frame) SelectAnnotation(frame, MakeAngleAnnotation(frame, templ));
}

// ---------------------------------------------------------------- selection

void CDicomAnnotation::SelectAnnotation(CDicomFrame* frame, CAnnotation* annotation)
{
    // The frame's list goes first, because the test that follows reads the flag it sets. With a
    // null annotation this deselects the whole frame and the walk over the range is skipped.
    if (frame) frame->GetAnnotations()->SelectAnnotation(annotation);
    if (annotation && annotation->IsSelected())
    {
        const bool toRange = GetApplyAnnotationsToRange();
        for (unsigned long n = GetFrameRangeFrom(); n <= GetFrameRangeTo() && n < GetFrameCount(); ++n)
        {
            CDicomFrame* other = GetFrame(n);
            if (!other) continue;
            for (unsigned long i = 0; i < other->GetAnnotationCount(); ++i)
            {
                CAnnotation* b = other->GetAnnotation(i);
                // The chosen annotation must be passed over: with the switch off the expressions
                // below are false and would deselect it too.
                if (!b || b == annotation) continue;
                // An annotation with a tag matches by the tag object, any other by ID. With the
                // switch on and ID 7 chosen, untagged annotations with ID 7 in the range become
                // selected and those with other IDs are deselected.
                if (b->GetTag())
                    b->SetSelected(toRange && b->GetTag() == annotation->GetTag());
                else
                    b->SetSelected(toRange && b->GetID() == annotation->GetID());
            }
        }
    }
    // The pointer is borrowed from the frame's list; null clears the remembered selection.
    m_pSelectedAnnotation = annotation;
}

void CDicomAnnotation::SetAnnotationType(_MANNOTATION::TYPE kind)
{
    // This stays null if the active frame lies outside the range or holds no annotation of the
    // kind.
    CAnnotation* remembered = nullptr;
    const unsigned long active = (unsigned long)GetActiveFrame();
    for (unsigned long n = GetFrameRangeFrom(); n <= GetFrameRangeTo() && n < GetFrameCount(); ++n)
    {
        CDicomFrame* frame = GetFrame(n);
        if (!frame) continue;
        // In each frame the first annotation of the kind, in list order, is the pick. The search
        // cannot stop there, since the loop also has to deselect the rest.
        CAnnotation* first = nullptr;
        for (unsigned long i = 0; i < frame->GetAnnotationCount(); ++i)
        {
            CAnnotation* a = frame->GetAnnotation(i);
            a->SetSelected(false);
            if (!first && a->GetType() == kind) first = a;
        }
        if (first) first->SetSelected(true);
        if (n == active) remembered = first;
    }
    // With a remembered annotation, this walks the range again and sets the flags by tag or ID, so
    // a pick on another frame lasts only if it matches and the switch is on. With null, the active
    // frame is deselected and the picks on other frames stay.
    SelectAnnotation(GetFrame(), remembered);
}

// ---------------------------------------------------------------- changes

void CDicomAnnotation::ModifyAnnotation(CAnnotation* annotation)
{
    ForTargets(GetApplyAnnotationsToRange(),
               [&](CDicomFrame* frame) { ModifyAnnotation(frame, annotation); });
}

void CDicomAnnotation::ModifyAnnotation(CDicomFrame* frame, CAnnotation* annotation)
{
    if (!frame || !annotation) return;
    // The text is measured for each frame, as the character set comes from the frame's file and
    // can differ between frames.
    const CSize extent = GetTextExtent(*annotation, CodePage(frame));
    frame->ModifyAnnotation(annotation, extent.cx, extent.cy);
}

void CDicomAnnotation::DeleteAnnotation(unsigned id)
{
    // One ID is enough for all targets, because copies inserted from the same template share it.
    ForTargets(GetApplyAnnotationsToRange(), [&](CDicomFrame* frame) { DeleteAnnotation(frame, id); });
}

void CDicomAnnotation::DeleteAnnotation(CDicomFrame* frame, unsigned id)
{
    if (frame) frame->DeleteAnnotation(id);
}

void CDicomAnnotation::MoveAnnotation(int x, int y)
{
    // Every target gets the same x and y.
    ForTargets(GetApplyAnnotationsToRange(), [&](CDicomFrame* frame) { MoveAnnotation(frame, x, y); });
}

void CDicomAnnotation::MoveAnnotation(CDicomFrame* frame, int x, int y)
{
    if (frame) frame->OffsetAnnotation(x, y);
}

void CDicomAnnotation::ChangeAnnotationPoints(CPoint p0, CPoint p1)
{
    ForTargets(GetApplyAnnotationsToRange(),
               [&](CDicomFrame* frame) { ChangeAnnotationPoints(frame, p0, p1); });
}

void CDicomAnnotation::ChangeAnnotationPoints(CPoint p0, CPoint p1, CPoint p2)
{
    ForTargets(GetApplyAnnotationsToRange(),
               [&](CDicomFrame* frame) { ChangeAnnotationPoints(frame, p0, p1, p2); });
}

void CDicomAnnotation::ChangeAnnotationPoints(CDicomFrame* frame, CPoint p0, CPoint p1)
{
    if (frame) frame->ChangeAnnotationPoints(p0, p1);
}

void CDicomAnnotation::ChangeAnnotationPoints(CDicomFrame* frame, CPoint p0, CPoint p1, CPoint p2)
{
    if (frame) frame->ChangeAnnotationPoints(p0, p1, p2);
}

void CDicomAnnotation::ChangeAnnotationFontName(CStringA name)
{
    ForTargets(GetApplyAnnotationsToRange(),
               [&](CDicomFrame* frame) { ChangeAnnotationFontName(frame, name); });
}

void CDicomAnnotation::ChangeAnnotationFontName(CDicomFrame* frame, CStringA name)
{
    if (!frame) return;
    // The extent stays 0 by 0 if the frame has no selected annotation.
    CSize extent(0, 0);
    for (unsigned long i = 0; i < frame->GetAnnotationCount(); ++i)
    {
        CAnnotation* a = frame->GetAnnotation(i);
        if (!a->IsSelected()) continue;
        // The new font is tried on a copy, so the extent is known before the frame's annotations
        // are touched.
        CAnnotation copy(*a);
        copy.SetFontName(name);
        extent = GetTextExtent(copy, CodePage(frame));
        // The first selected annotation settles the extent, which is then passed on once for the
        // whole frame.
        break;
    }
    frame->ChangeAnnotationFontName(name, extent.cx, extent.cy);
}
