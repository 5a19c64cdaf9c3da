// One tile of an image view's layout: where the tile lies, where its image lies at the tile's scale and which part of the image shows.
#pragma once

#include "CRect.h"

#include <cstdint>

class CTile
{
  public:
    CTile() = default;

    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    CRect m_rcTile;
    // The tile rectangle less the ruler strips at its left and top; the image lies in it.
    CRect m_rcInner;
    // Visible part of the image in image pixels; right and bottom are the last visible column and row.
    CRect m_rcSource;
    CRect m_rcDest;
    uint32_t m_nImageWidth = 0;
    uint32_t m_nImageHeight = 0;

    void SetImageSize(int nWidth, int nHeight);
    void GetImageSize(int& nWidth, int& nHeight) const;

    // Stores both scales, then lays the image out at that scale.
    void SetScale(double dScale);
    // Lays the image out at these scales without storing them; callers that want them kept set the fields first.
    void SetScale(double dScaleX, double dScaleY) { CalculateRects(dScaleX, dScaleY); }
    void SetScaleX(double dScale);
    void SetScaleY(double dScale);
    double GetScale() const { return m_dScaleX < m_dScaleY ? m_dScaleX : m_dScaleY; }
    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }

    // Destination and visible source range for these scales, centred in the inner rectangle.
    void CalculateRects(double dScaleX, double dScaleY);
    // The same for the image shown at another pixel size (a resampled copy of it).
    void CalculateRectsForSize(int nWidth, int nHeight);

    // Largest scale at which the image fits the inner rectangle, never above 1.0; stored and applied.
    void FitToArea();
    void Fit() { FitToArea(); }
    // Scale that fills the inner rectangle less 4 pixels, enlarging small images; 1.0 when none fits.
    double GetFillScale() const;

    CRect GetTileRect() const { return m_rcTile; }
    CRect GetInnerRect() const { return m_rcInner; }
    CRect GetSourceRect() const { return m_rcSource; }
    CRect GetDestRect() const { return m_rcDest; }
    void SetTileRect(const CRect& rc) { m_rcTile = rc; }
    void SetInnerRect(const CRect& rc) { m_rcInner = rc; }
    void SetSourceRect(const CRect& rc) { m_rcSource = rc; }
    void SetDestRect(const CRect& rc) { m_rcDest = rc; }

    // Screen position of image column (row) 0, from which rulers and grids count.
    int GetImageOriginX() const;
    int GetImageOriginY() const;

    // Fit factor of an extent over an image size, truncated to three decimals.
    static double FitFactor(int nExtent, uint32_t nImageSize);

  private:
    void CalculateRectsExtra(double dScaleX, double dScaleY, int nExtraColumn);
};
