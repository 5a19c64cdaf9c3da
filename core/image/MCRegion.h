// A pixel selection of one frame: one mask byte per pixel, 255 inside, 128 on the outline.
#pragma once

#include <vector>

// Only what the image queries need so far; shapes, outlines and undo come with the selection tools.
class MCRegion
{
  public:
    MCRegion() = default;
    MCRegion(int nWidth, int nHeight) { Create(nWidth, nHeight); }
    virtual ~MCRegion() = default;

    // An empty mask of the given size.
    void Create(int nWidth, int nHeight);
    // True when nothing is selected or every pixel is.
    bool IsAllSelected() const;
    // Column x, row y; outside the mask false; without a mask the answer of IsAllSelected.
    bool IsInsideRegion(int x, int y) const;
    bool Exists() const { return m_nPixels > 0; }
    long GetPixels() const { return m_nPixels; }
    // Selects every pixel whose byte in the given mask (the selection's size) is 255.
    void NewColorPicker(const unsigned char* lpMask);

  private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    long m_nPixels = 0;
    std::vector<unsigned char> m_mask;
};
