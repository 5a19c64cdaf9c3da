// A pixel selection of one frame: one mask byte per pixel (255 inside, 128 on the outline), its outline
// points, bounding rectangle, pixel count and an undo history of whole-selection snapshots.
#pragma once

#include "CRect.h"

#include <memory>
#include <vector>

// The plain fields of a selection. They are public because the viewers read the outline points and grow
// the point list themselves (with realloc) while the user draws a polygon or a freehand path.
struct _MREGION
{
    int m_nPointsNum = 0;
    CPoint* m_lpPoint = nullptr; // malloc'ed, m_nPointsNum entries
    int m_nColor = 0;            // outline colour of a kept selection; never interpreted here
    int m_nXDim = 0;
    int m_nYDim = 0;
    int m_nPixels = 1;                  // a new region has not been counted yet; Create and Delete set 0
    CRect m_rcOuter;                    // bounding rectangle of the selection, inclusive on all four sides
    unsigned char* m_lpImage = nullptr; // malloc'ed mask, m_nXDim * m_nYDim bytes; null: no selection
    double m_dScale = 1.0;
    short m_nUndoLevels = 0;
    short m_nUndoIndex = -1; // snapshot equal to the current state; -1 before the first one
    CPoint m_ptClick{-1, -1};
};

class MCRegion : public _MREGION
{
  public:
    // Oldest snapshots are dropped beyond this many, so the 16-bit counters never wrap and a long
    // editing session cannot hold an unbounded number of full-mask copies.
    static constexpr int kMaxUndoLevels = 64;

    MCRegion();
    MCRegion(int nWidth, int nHeight);
    explicit MCRegion(MCRegion* lpSource); // points, colour, sizes, count, scale, rectangle, mask; no history
    virtual ~MCRegion();
    MCRegion(const MCRegion&) = delete;
    MCRegion& operator=(const MCRegion&) = delete;

    // Clears selection and history and sets the size; allocates no mask.
    void Create(int nWidth, int nHeight);
    // Clears points and mask; size, rectangle and history stay.
    void Delete();
    void DeleteRegion() { Delete(); }
    void DeleteRegionWithUndo();
    static void DeleteRegion(MCRegion** lppRegion);
    void ClearRegionPoints();
    // A new region owned by the caller: size, scale, count, points, rectangle and mask; colour 0, no history.
    MCRegion* CopyRegion() const;

    unsigned char* GetImage() const { return m_lpImage; }
    int GetXDim() const { return m_nXDim; }
    int GetYDim() const { return m_nYDim; }
    int GetPixels() const { return m_nPixels; }
    int GetPixelNumber() const { return m_nPixels; }
    double GetScaleFactor() const { return m_dScale; }
    CPoint GetClickPoint() const { return m_ptClick; }
    void SetColor(int nColor) { m_nColor = nColor; }
    int GetColor() const { return m_nColor; }
    CRect GetRegionRect() const { return m_rcOuter; }
    void GetRegionRect(CRect& rc) const { rc = m_rcOuter; }
    bool Exists() const { return m_nPointsNum != 0; }
    // True when there is no selection (the whole image counts) or every pixel is selected.
    bool IsAllSelected() const;
    // Column x, row y. Without a mask the answer of IsAllSelected, also outside the image.
    bool IsInsideRegion(int x, int y) const;
    // Selected as interior (255) both here and in the other mask of the same size.
    bool IsInsideRegion(const unsigned char* lpMask, int x, int y) const;

    // Undo history of snapshots taken after each change.
    void AddToUndoBuffer();
    bool CanUndo() const { return m_nUndoIndex >= 0; }
    bool Undo();
    bool CanRedo() const { return m_nUndoLevels != 0 && m_nUndoIndex < m_nUndoLevels - 1; }
    bool Redo();
    void FreeExtraUndo();
    void RemovePreviousUndo();
    void ClearUndoBuffer();

    // Outline points of the polygon and freehand tools.
    static void ConnectPoints(MCRegion* lpRegion, int nFirst, int nSecond);
    void ConnectLastPoints() { ConnectLastPoints(this); }
    static void ConnectLastPoints(MCRegion* lpRegion);
    void ConnectStartEndPoints() { ConnectStartEndPoints(this); }
    static void ConnectStartEndPoints(MCRegion* lpRegion);
    void ConnectRegionPoints() { ConnectRegionPoints(this); }
    static void ConnectRegionPoints(MCRegion* lpRegion);
    void RemoveRegionPoint(int nIndex);

    // Border bookkeeping on a mask of this region's size; rectangles are inclusive.
    void ClearBorder(unsigned char* lpMask, const CRect& rc) const;
    void DeleteBorder(unsigned char* lpMask, const CRect& rc) const;
    void DeleteSelectionExceptBorder(unsigned char* lpMask, const CRect& rc) const;
    void RefindBorder(unsigned char* lpMask, MCRegion* lpTarget, const CRect& rc) const;
    bool FindOuterRect(const unsigned char* lpMask);
    bool SetPixelNumber();
    void FindExpandedBorder(unsigned char* lpMask, MCRegion* lpTarget, const CRect& rc) const;

    // Ray sweeps: straight walks from a point to every pixel of an edge.
    bool Rotate(unsigned char* lpMask, int x, int y) const;
    void NextPoint(unsigned char* lpMask, int x0, int y0, int x1, int y1) const;
    bool RotateInv(unsigned char* lpMask, int x, int y) const;
    void NextPointInv(unsigned char* lpMask, int nValue, int x0, int y0, int x1, int y1) const;

    // Seed search where a candidate mask and this selection meet.
    int GetRegionPointCount(const unsigned char* lpMask, CRect rc) const;
    bool GetRegionPoint(const unsigned char* lpMask, CRect rc, CPoint& pt) const;
    bool GetRegionPoint(const unsigned char* lpMask, CPoint& pt);

    // Morphology and transforms.
    void Expand(int n);
    void Contract(int n);
    void TraceContour(int n);
    void Surround(int n);
    void Feather(int n);
    void AddInterior();
    bool CanInvertSelection() const { return m_nPointsNum != 0 && m_lpImage; }
    void InvertSelection();
    void ScaleRegion(double dFactor);
    static MCRegion* ZoomRegion(MCRegion* lpRegion, double dFactor, int* lpUnused = nullptr);
    MCRegion* ZoomRegion(double dFactor, int* lpUnused = nullptr)
    {
        return ZoomRegion(this, dFactor, lpUnused);
    }
    bool GetRegion(MCRegion** lppRegion, double dFactor);
    void StartRegionSeperation();
    MCRegion* SeparateAreas(MCRegion* lpPrevious);

    // Shapes: polygon (another region's outline points), rectangle, disc, ellipse.
    void NewRegion(MCRegion* lpPolygon);
    void NewRegion(CRect& rc);
    void NewRegion(int nCenterX, int nCenterY, int nRadius);
    void NewRegion(int nCenterX, int nCenterY, int nRadiusX, int nRadiusY);
    void AddRegion(MCRegion* lpPolygon);
    void AddRegion(CRect& rc);
    void AddRegion(int nCenterX, int nCenterY, int nRadius);
    void AddRegion(int nCenterX, int nCenterY, int nRadiusX, int nRadiusY);
    bool IntersectRegion(MCRegion* lpPolygon);
    bool IntersectRegion(CRect& rc);
    bool IntersectRegion(int nCenterX, int nCenterY, int nRadius);
    bool IntersectRegion(int nCenterX, int nCenterY, int nRadiusX, int nRadiusY);
    bool SubRegion(MCRegion* lpPolygon);
    bool SubRegion(CRect& rc);
    bool SubRegion(int nCenterX, int nCenterY, int nRadius);
    bool SubRegion(int nCenterX, int nCenterY, int nRadiusX, int nRadiusY);
    void NormalizeRect(CRect& rc) const;
    void AddArrays(unsigned char* lpMask, unsigned char* lpShape, const CRect& rc) const;
    void IntersectArrays(unsigned char* lpMask, unsigned char* lpShape, const CRect& rc) const;
    void SubArrays(unsigned char* lpMask, unsigned char* lpShape, const CRect& rc) const;
    void FindBorderInv(unsigned char* lpMask) const;

    // Magic wand (the seed's 8-connected area of a candidate mask) and colour picker (every candidate).
    // Candidate masks are 255 for a candidate, the region's size, and stay the caller's.
    void NewMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY);
    void AddMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY);
    bool IntersectMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY);
    bool SubMagicWand(const unsigned char* lpMask, int nSeedX, int nSeedY);
    void NewColorPicker(const unsigned char* lpMask);
    void AddColorPicker(const unsigned char* lpMask);
    bool IntersectColorPicker(const unsigned char* lpMask);
    bool SubColorPicker(const unsigned char* lpMask);
    void FindBorder(unsigned char* lpWork, int nSeedX, int nSeedY) const;

  private:
    enum class Op
    {
        New,
        Add,
        Intersect,
        Sub
    };
    // A shape drawn into a temporary mask, with its border points and the rectangle it covers.
    struct Shape;

    CRect ImageRect() const { return CRect(0, 0, m_nXDim - 1, m_nYDim - 1); }
    size_t MaskSize() const { return size_t(m_nXDim > 0 ? m_nXDim : 0) * size_t(m_nYDim > 0 ? m_nYDim : 0); }
    void SetPoints(const std::vector<CPoint>& points);
    void RestoreFrom(const MCRegion& snapshot);
    void Finish();
    bool DrawRound(Shape& shape, int cx, int cy, int rx, int ry, bool bDisc, double ax, double ay) const;
    void DrawRect(Shape& shape, const CRect& rc) const;
    bool DrawPolygon(Shape& shape, MCRegion* lpPolygon) const;
    void CollectBorder(std::vector<CPoint>& points) const;
    bool WandResult(Shape& shape, const unsigned char* lpMask, int& x, int& y);
    bool PickerResult(Shape& shape, const unsigned char* lpMask);
    void CombineShape(Op op, Shape& shape, bool bKeepOutline);
    // Intersect or Sub with a wand or picker result; false without a selection to narrow.
    bool NarrowByWand(Op op, const unsigned char* lpMask, int nSeedX, int nSeedY);
    bool NarrowByPicker(Op op, const unsigned char* lpMask);
    bool CombineRect(Op op, CRect& rc);
    bool CombineRound(Op op, int cx, int cy, int rx, int ry, bool bDisc);

    std::vector<std::unique_ptr<MCRegion>> m_history;
};
