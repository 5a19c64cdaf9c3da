// The annotation operations of a series: each applies to the active frame or, with the user's switch
// on, to every frame of the processing range, the copies on different frames tied by one id.
#pragma once

#include "CAnnotation.h"
#include "CRect.h"
#include "CStringA.h"

class CDicomFrame;
class CDicomTag;

class CDicomAnnotation
{
  public:
    CDicomAnnotation() = default;
    CDicomAnnotation(const CDicomAnnotation&) = delete;
    CDicomAnnotation& operator=(const CDicomAnnotation&) = delete;

    virtual CDicomFrame* GetFrame() = 0;
    virtual CDicomFrame* GetFrame(unsigned long n) = 0;
    virtual unsigned long GetFrameCount() = 0;
    virtual int GetActiveFrame() = 0;
    virtual unsigned long GetFrameRangeFrom() = 0;
    virtual unsigned long GetFrameRangeTo() = 0;

    unsigned long GetAnnotationCount();
    unsigned long GetAnnotationCount(unsigned long n);
    static unsigned long GetAnnotationCount(CDicomFrame* frame);
    CAnnotation* GetAnnotationByID(int id);
    CAnnotation* GetAnnotationByID(unsigned long n, int id);
    static CAnnotation* GetAnnotationByID(CDicomFrame* frame, int id);
    CAnnotation* GetAnnotation(int index);
    CAnnotation* GetAnnotation(unsigned long n, int index);
    static CAnnotation* GetAnnotation(CDicomFrame* frame, int index);
    CAnnotation* GetAnnotation(CPoint p);
    CAnnotation* GetAnnotation(unsigned long n, CPoint p);
    static CAnnotation* GetAnnotation(CDicomFrame* frame, CPoint p);
    CAnnotation* GetAnnotation(CDicomTag* element);
    CAnnotation* GetAnnotation(unsigned long n, CDicomTag* element);
    static CAnnotation* GetAnnotation(CDicomFrame* frame, CDicomTag* element);

    int IsInsideAnnotation(CPoint p);
    static int IsInsideAnnotation(CDicomFrame* frame, CPoint p);

    void InsertTextAnnotation(CAnnotation& templ);
    void InsertTextAnnotation(CAnnotation& templ, bool toRange);
    void InsertArrowAnnotation(CAnnotation& templ);
    void InsertDistanceAnnotation(CAnnotation& templ);
    void InsertAngleAnnotation(CAnnotation& templ);
    void InsertTextAnnotation(CDicomFrame* frame, CAnnotation& templ);
    void InsertArrowAnnotation(CDicomFrame* frame, CAnnotation& templ);
    void InsertDistanceAnnotation(CDicomFrame* frame, CAnnotation& templ);
    void InsertAngleAnnotation(CDicomFrame* frame, CAnnotation& templ);

    void SelectAnnotation(CDicomFrame* frame, CAnnotation* annotation);
    CAnnotation* GetSelectedAnnotation() const { return m_pSelectedAnnotation; }
    void SetAnnotationType(_MANNOTATION::TYPE kind);

    void ModifyAnnotation(CAnnotation* annotation);
    void ModifyAnnotation(CDicomFrame* frame, CAnnotation* annotation);
    void DeleteAnnotation(unsigned id);
    static void DeleteAnnotation(CDicomFrame* frame, unsigned id);
    void MoveAnnotation(int x, int y);
    static void MoveAnnotation(CDicomFrame* frame, int x, int y);
    void ChangeAnnotationPoints(CPoint p0, CPoint p1);
    void ChangeAnnotationPoints(CPoint p0, CPoint p1, CPoint p2);
    static void ChangeAnnotationPoints(CDicomFrame* frame, CPoint p0, CPoint p1);
    static void ChangeAnnotationPoints(CDicomFrame* frame, CPoint p0, CPoint p1, CPoint p2);
    void ChangeAnnotationFontName(CStringA name);
    static void ChangeAnnotationFontName(CDicomFrame* frame, CStringA name);

  protected:
    // No virtual destructor here: the series adds one.
    ~CDicomAnnotation() = default;

  private:
    // Runs the body on every frame of the range when the switch is on, else on the active frame.
    template <typename Body> void ForTargets(bool toRange, Body body);
    // Inserts on every target with `make` and selects once, after the last insertion: the selection's
    // walk over the range then runs once instead of once per frame, with the same final state.
    template <typename Make> void InsertOnTargets(bool toRange, Make make);
    // The frame-level insertions without the selection.
    CAnnotation* MakeTextAnnotation(CDicomFrame* frame, CAnnotation& templ);
    CAnnotation* MakeDistanceAnnotation(CDicomFrame* frame, CAnnotation& templ);
    CAnnotation* MakeAngleAnnotation(CDicomFrame* frame, CAnnotation& templ);
    // The Specific Character Set term of the frame's file, "ISO_IR 100" without one.
    static CStringA CodePage(CDicomFrame* frame);

    CAnnotation* m_pSelectedAnnotation = nullptr;
};
