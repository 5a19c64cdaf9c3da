// A transfer function of the volume view: control points mapping a normalised voxel value to a
// colour and an opacity, with the 512-entry table the renderer samples.
#pragma once

#include "CString.h"

#include <array>
#include <cstdint>
#include <vector>

// One control point: colour, opacity (0 to 1) and position on the value axis (0 to 1).
struct CTFPoint
{
    uint8_t R = 0, G = 0, B = 0;
    float opacity = 0;
    float position = 0;
};

class CTransferFunction
{
  public:
    static constexpr int kTableSize = 512;

    CTransferFunction() = default;
    CTransferFunction(const CString& name, int opacityStrength, int smoothness, std::vector<CTFPoint> points);

    void SetName(const CString& name) { m_strName = name; }
    void ClearPoints() { m_vPoints.clear(); }
    // Rebuilds the table from the points; every change of the points is followed by it.
    void BuildTable();

    std::vector<CTFPoint> m_vPoints;
    CString m_strName;
    // R, G, B, A of each entry, each 0 to 1.
    std::array<std::array<float, 4>, kTableSize> m_table{};
    int m_nOpacityStrength = 10; // tenths
    int m_nSmoothness = 3;       // 1 to 5
};
