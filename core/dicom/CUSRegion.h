// One calibrated ultrasound region read from an item of (0018,6011): where it
// lies on the image, what it shows and how its pixels map to physical units.
#pragma once

#include "CRect.h"

#include <cstdint>
#include <vector>

class CDicomTag;

class CUSRegion
{
  public:
    CUSRegion(CDicomTag* item, double ratio);
    CUSRegion(const CUSRegion& other);
    CUSRegion& operator=(const CUSRegion&) = delete;
    ~CUSRegion();

    // Reads the members from the item (and corrects them by the aspect ratio).
    void Create();

    CDicomTag* GetTag() const { return m_pItem; }
    double GetAspectRatio() const { return m_dRegionAspectRatio; }
    void SetAspectRatio(double ratio);
    bool GetUSRegionRect(CRect& rect) const;
    unsigned short GetSpatialFormat() const { return m_nSpatialFormat; }
    unsigned short GetUnitsX() const { return m_nUnitsX; }
    unsigned short GetUnitsY() const { return m_nUnitsY; }
    short GetDataType() const { return m_nDataType; }
    double GetPhysicalDeltaX() const { return m_dPhysicalDeltaX; }
    double GetPhysicalDeltaY() const { return m_dPhysicalDeltaY; }
    // A recalibration lives in this object only: the item's elements keep the values read.
    void SetPhysicalDeltaX(double delta) { m_dPhysicalDeltaX = delta; }
    void SetPhysicalDeltaY(double delta) { m_dPhysicalDeltaY = delta; }
    void GetTMLine(int& x0, int& y0, int& x1, int& y1) const;

    // Transforms of the item's values that follow the image's own transforms;
    // width and height are those of the image before the transform.
    void RotateLeft(int width);
    void RotateRight(int height);
    void RotateSemicircle(int width, int height);
    void FlipHorizontal(int width);
    void FlipVertical(int height);
    void Resize(int width, int height, int newWidth, int newHeight);
    void ResizeCanvas(int width, int height, int newWidth, int newHeight, int anchor);
    void Crop(CRect& rect);
    void RemoveAspectRatio();

    bool operator==(const CUSRegion& other) const;

    static const char Units[13][16];
    static const char SpatialFormat[6][32];
    static const char RegionDataType[19][48];

  private:
    CDicomTag* m_pItem = nullptr;
    double m_dRegionAspectRatio = 0;
    bool m_bOwnItem = false;
    uint32_t m_nMinX0 = 0, m_nMinY0 = 0, m_nMaxX1 = 0, m_nMaxY1 = 0;
    int32_t m_nReferencePixelX0 = 0, m_nReferencePixelY0 = 0;
    uint16_t m_nUnitsX = 0, m_nUnitsY = 0;
    double m_dPhysicalDeltaX = 0, m_dPhysicalDeltaY = 0;
    double m_dReferenceValueX = 0, m_dReferenceValueY = 0;
    uint16_t m_nSpatialFormat = 0;
    int16_t m_nDataType = 0;
    uint32_t m_nFlags = 0;
    uint32_t m_nTransducerFrequency = 0;
    uint32_t m_nPulseRepetitionFrequency = 0;
    double m_dDopplerCorrectionAngle = 0, m_dSteeringAngle = 0;
    int32_t m_nSampleVolumeX = 0, m_nSampleVolumeY = 0;
    int32_t m_nTMLineX0 = 0, m_nTMLineY0 = 0, m_nTMLineX1 = 0, m_nTMLineY1 = 0;
    int16_t m_nComponentOrganization = 0;
    uint32_t m_nComponentMask = 0, m_nComponentRangeStart = 0, m_nComponentRangeStop = 0;
    int16_t m_nComponentPhysicalUnits = 0, m_nComponentDataType = 0;
    uint32_t m_nBreakPoints = 0;
    std::vector<uint32_t> m_pXBreakPoints;
    std::vector<double> m_pYBreakPoints;
    uint32_t m_nTableEntries = 0;
    std::vector<uint32_t> m_pPixelValues;
    std::vector<float> m_pParameterValues;
};
