// How a stored pixel whose rows and columns lie at different spacings is shown: as a square that
// measures the smaller spacing both ways, the one rule every viewer and the image correction share.
#pragma once

class CPixelModule;

class PixelShape
{
  public:
    // Square pixels: stored and displayed points coincide.
    PixelShape() = default;
    // ratio = row spacing / column spacing; 0 or 1 leaves the pixels square.
    explicit PixelShape(double ratio) { Append(ratio); }
    // The data set's corrections in the order its images receive them: aspect ratio, then spacing.
    static PixelShape Of(const CPixelModule& module);

    // One more correction on top of this one.
    void Append(double ratio);

    bool IsSquare() const { return m_scaleX == 1 && m_scaleY == 1; }
    // Displayed pixels per stored pixel along each axis (1 or more).
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }

    // Stored pixel coordinates to those of the shown image and back.
    void ToDisplayed(double& x, double& y) const;
    void ToStored(double& x, double& y) const;
    // A stored pixel to the shown one, rounded to the nearest (halves away from zero).
    void ToDisplayed(int& x, int& y) const;
    // A shown pixel to the stored pixel it was stretched from: a stretched pixel fills a whole block of
    // shown ones, so the block the point falls in names it (floor of the quotient).
    void ToStored(int& x, int& y) const;

    // The shown image size of a stored one, rounded to whole pixels as the image correction sizes it.
    void DisplayedSize(unsigned& width, unsigned& height) const;

    // The side of a shown pixel in the spacing's unit: the smaller spacing that is above 0, or 0.
    static double ShownPixelSize(double rowSpacing, double columnSpacing);

  private:
    double m_scaleX = 1;
    double m_scaleY = 1;
};
