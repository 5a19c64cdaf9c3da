// One annotation drawn over a frame (text, arrow, distance or angle) with the plane geometry that the
// views and the measurement shapes share.
#pragma once

#include "CStringA.h"
#include "MAnnotation.h"

#include <atomic>
#include <cstdint>

// The id the next annotation takes is this + 1. Atomic because frames, and with them their stored
// annotations, are built on several threads at once; a repeated id would tie unrelated annotations.
extern std::atomic<uint32_t> g_nID;

class CAnnotation : public _MANNOTATION
{
  public:
    explicit CAnnotation(_MANNOTATION::TYPE type);
    explicit CAnnotation(const CAnnotation* source); // null: an empty record
    // An empty annotation (no points, no text) tied to a stored element, by which a list finds it.
    explicit CAnnotation(CDicomTag* element);
    CAnnotation(const CAnnotation& source);
    CAnnotation& operator=(const _MANNOTATION& source); // id and ultrasound region become 0
    CAnnotation& operator=(const CAnnotation& source);
    ~CAnnotation();

    void EraseAnnotation();
    void DeleteMFont();
    void DeleteMPoint();
    void DeleteText();
    // Turns this into a text annotation (keeping the id) with a copy of the font, or the default text
    // font in green when none is given.
    void CreateText(const char* text, const _MFONT* font);
    void SetFont(const char* name, bool italics, bool underline, double angle, int size, _MRGBQUAD colour,
                 int weight);
    bool SetText(const char* text);
    const char* GetText() const { return lpText; }
    char* GetText() { return lpText; }

    void SetPoint(int index, int x, int y);
    // Sets the point, then refreshes what depends on it (text angle and box, or the angle's text).
    void SetPoint(int index, _POINT point);
    CPoint GetPoint(int index) const;
    int GetPointCount() const { return nPoints; }

    uint32_t GetID() const { return m_nID; }
    void SetID(uint32_t id) { m_nID = id; }
    _MANNOTATION::TYPE GetType() const { return nType; }
    void SetType(_MANNOTATION::TYPE type) { nType = type; }
    _MANNOTATION::ALIGNMENT GetAlignment() const { return nAlignment; }
    void SetAlignment(_MANNOTATION::ALIGNMENT alignment) { nAlignment = alignment; }
    CDicomTag* GetTag() const { return lpTag; }
    void SetTag(CDicomTag* tag);
    bool SetConnectedWithTag(bool connected);
    bool IsConnectedWithTag() const { return bConnected && lpTag; }
    CRect GetParentRect() const { return rcParent; }
    void SetParentRect(const CRect& rc) { rcParent = rc; }
    CRect GetBoundaryRect() const { return rcBoundary; }
    void SetBoundaryRect(const CRect& rc) { rcBoundary = rc; }
    const CPoint* GetBoundaryPolygon() const { return ptBoundary; }
    void GetBoundaryPolygon(CPoint& p0, CPoint& p1, CPoint& p2, CPoint& p3) const;
    void SetBoundaryPolygon(const CPoint* points);
    void SetBoundaryPolygon(const CPoint& p0, const CPoint& p1, const CPoint& p2, const CPoint& p3);
    uint32_t GetImageWidth() const { return nImageWidth; }
    void SetImageWidth(uint32_t width) { nImageWidth = width; }
    bool IsSelected() const { return bSelected; }
    void SetSelected(bool selected) { bSelected = selected; }
    int GetOffsetX() const { return nOffsetX; }
    int GetOffsetY() const { return nOffsetY; }
    void SetOffsetX(int x) { nOffsetX = x; }
    void SetOffsetY(int y) { nOffsetY = y; }
    _MRGBQUAD GetColor() const { return color; }
    void SetColor(_MRGBQUAD c) { color = c; }
    void SetFontColor(_MRGBQUAD c) { color = c; }
    int GetLineWidth() const { return nLineWidth; }
    void SetLineWidth(int width) { nLineWidth = width; }
    // Kept as stored: the views decide how they count regions.
    uint64_t GetUSRegion() const { return m_nUSRegion; }
    void SetUSRegion(uint64_t region) { m_nUSRegion = region; }

    _MFONT* GetFont() const { return lpFont; }
    const char* GetFontName() const { return lpFont ? lpFont->lfFaceName : nullptr; }
    void SetFontName(const char* name);
    void SetFontSize(int size);
    void SetItalics(bool italics);
    void SetUnderline(bool underline);
    void SetFontAngle(double angle);
    void SetFontWeight(int weight);
    void SetBold(bool bold) { SetFontWeight(bold ? 800 : 400); }
    int GetFontSize() const { return lpFont ? lpFont->nSize : 0; }
    int GetFontWeight() const { return lpFont ? lpFont->nWeight : 0; }
    double GetFontAngle() const { return lpFont ? lpFont->dAngle : 0; }
    bool GetBold() const { return lpFont && lpFont->nWeight > 400; }
    bool GetItalics() const { return lpFont && lpFont->bItalics; }
    bool GetUnderline() const { return lpFont && lpFont->bUnderline; }

    // Direction of a -> b in degrees, y axis up, in (-180, 180].
    static double CalculateAngle(CPoint a, CPoint b);
    static double CalculateAngle(int x1, int y1, int x2, int y2);
    // Unsigned angle at a between the rays to b and c, 0 ... 180.
    static double CalculateAngle(CPoint a, CPoint b, CPoint c);
    // Pixel distance counting both end pixels, rounded.
    static double CalculateDistance(CPoint a, CPoint b);
    static double CalculateDistance(int x1, int y1, int x2, int y2);
    // Physical distance; spacingX multiplies the horizontal difference.
    static double CalculateDistance(CPoint a, CPoint b, double spacingX, double spacingY);
    static double CalculateDistance(int x1, int y1, int x2, int y2, double spacingX, double spacingY);
    // The segment a-b widened by margin / 2 on both sides, into four points; false when a = b.
    static bool CalculateBoundaryPolygon(CPoint a, CPoint b, int margin, CPoint* out);
    static bool PointInsidePolygon(CPoint p, const CPoint* quad);

    bool CalculateBoundaryPolygon(int margin);
    bool IsInternalPoint(CPoint p) const;
    // Moves by (dx, dy) when the annotation stays inside its parent rectangle.
    bool OffsetAnnotation(int dx, int dy);

  private:
    void CopyRecord(const _MANNOTATION& source);
    void RefreshDerived();

    uint32_t m_nID = 0;
    uint64_t m_nUSRegion = 0;
};
