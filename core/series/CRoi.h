// A region of interest (rectangle or ellipse) with the statistics of the pixels inside it.
#pragma once

#include "CRect.h"

#include <atomic>
#include <cstdint>

class CRoi
{
  public:
    // Atomic for the same reason as the annotation ids: frames are built on several threads at once.
    static std::atomic<int64_t> _nID;

    CRoi();
    CRoi(const CRoi& source);            // the copy's text rectangle is empty
    CRoi& operator=(const CRoi& source); // the text rectangle stays as it was
    bool operator==(const CRoi& other) const;
    bool operator!=(const CRoi& other) const { return !(*this == other); }

    int64_t GetID() const { return m_nID; }
    void SetIsRectangle(bool rectangle) { m_bRectangle = rectangle; }
    bool IsRectangle() const { return m_bRectangle; }
    void SetROIRect(const CRect& rc) { m_rcROI = rc; }
    CRect GetROIRect() const { return m_rcROI; }
    void SetROITextPoint(const CPoint& p) { m_ptText = p; }
    CPoint GetROITextPoint() const { return m_ptText; }
    void SetROIVoxelCount(uint64_t count) { m_nVoxels = count; }
    uint64_t GetROIVoxelCount() const { return m_nVoxels; }
    void SetROIMinValue(double v) { m_dMin = v; }
    double GetROIMinValue() const { return m_dMin; }
    void SetROIMaxValue(double v) { m_dMax = v; }
    double GetROIMaxValue() const { return m_dMax; }
    void SetROIMeanValue(double v) { m_dMean = v; }
    double GetROIMeanValue() const { return m_dMean; }
    void SetROIStdDeviation(double v) { m_dDeviation = v; }
    double GetROIStdDeviation() const { return m_dDeviation; }
    void SetROIArea(double v) { m_dArea = v; }
    double GetROIArea() const { return m_dArea; }
    void SetOffsets(int x, int y) { m_nOffsetX = x, m_nOffsetY = y; }
    int GetOffsetX() const { return m_nOffsetX; }
    int GetOffsetY() const { return m_nOffsetY; }
    void SetTextRect(const CRect& rc) { m_rcText = rc; }
    CRect GetTextRect() const { return m_rcText; }

  private:
    void CopyValues(const CRoi& source);

    int64_t m_nID;
    bool m_bRectangle = false;
    CRect m_rcROI;
    CPoint m_ptText;
    uint64_t m_nVoxels = 0;
    double m_dMin = 0, m_dMax = 0, m_dMean = 0, m_dDeviation = 0, m_dArea = 0;
    int m_nOffsetX = 0, m_nOffsetY = 0;
    CRect m_rcText;
};
