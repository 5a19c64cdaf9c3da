// The ultrasound regions of one data set, with the region the user chose and
// whether all regions or only that one are drawn.
#pragma once

#include "CRect.h"
#include "CUSRegion.h"

#include <vector>

class CDicomTag;
class CTagArray;

class CUSRegions
{
  public:
    CUSRegions() = default;
    CUSRegions(const CUSRegions& other);
    CUSRegions& operator=(const CUSRegions&) = delete;
    ~CUSRegions();

    // Rebuilds the list from an ultrasound data set; other data sets leave it unchanged.
    void Create(CTagArray* dataSet);
    void Create(CDicomTag* sequence, double ratio);

    unsigned long GetUSRegionCount() const { return (unsigned long)m_vRegions.size(); }
    CUSRegion* GetUSRegion() const { return GetUSRegion(m_nCurrentRegion); }
    CUSRegion* GetUSRegion(unsigned long index) const;
    unsigned long GetCurrentUSRegion() const { return m_nCurrentRegion; }
    void SetCurrentUSRegion(unsigned long index);
    bool GetUSRegionRect(CRect& rect) const { return GetUSRegionRect(m_nCurrentRegion, rect); }
    bool GetUSRegionRect(unsigned long index, CRect& rect) const;
    bool GetShowAll() const { return m_bShowAll; }
    void SetShowAll(bool showAll) { m_bShowAll = showAll; }
    CUSRegion* GetUSRegionTissue() const;
    bool Exist(const CUSRegion& region) const { return Find(region) != nullptr; }
    CUSRegion* Find(const CUSRegion& region) const;

    void RotateLeft(int width);
    void RotateRight(int height);
    void RotateSemicircle(int width, int height);
    void FlipHorizontal(int width);
    void FlipVertical(int height);
    void Resize(int width, int height, int newWidth, int newHeight);
    void ResizeCanvas(int width, int height, int newWidth, int newHeight, int anchor);
    void Crop(CRect& rect);
    void SetAspectRatio(double ratio);
    void RemoveAspectRatio();

  private:
    void DeleteAll();

    std::vector<CUSRegion*> m_vRegions;
    unsigned long m_nCurrentRegion = 0;
    bool m_bShowAll = true;
};
