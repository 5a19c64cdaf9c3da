#include "CTransferFunction.h"

#include <algorithm>

CTransferFunction::CTransferFunction(const CString& name, int opacityStrength, int smoothness,
                                     std::vector<CTFPoint> points)
    : m_vPoints(std::move(points)), m_strName(name), m_nOpacityStrength(opacityStrength),
      m_nSmoothness(smoothness)
{
    BuildTable();
}

void CTransferFunction::BuildTable()
{
    for (auto& entry : m_table)
        entry = {0, 0, 0, 0};
    if (m_vPoints.size() < 2) return;
    auto index = [](float position)
    {
        // Positions outside [0, 1] (or not numbers) never reach the table's integer arithmetic.
        const double p = position >= 0.0f ? std::min(double(position), 1.0) : 0.0;
        return int(p * 512.0 + 0.5);
    };
    for (size_t k = 0; k + 1 < m_vPoints.size(); ++k)
    {
        const CTFPoint& cur = m_vPoints[k];
        const CTFPoint& next = m_vPoints[k + 1];
        const int start = index(cur.position);
        const int end = std::min(index(next.position), kTableSize);
        if (start >= end) continue;
        const float d = float(end - start);
        const float curA = std::clamp(cur.opacity >= 0.0f ? cur.opacity : 0.0f, 0.0f, 1.0f);
        const float nextA = std::clamp(next.opacity >= 0.0f ? next.opacity : 0.0f, 0.0f, 1.0f);
        for (int j = start; j < end; ++j)
        {
            // The last entry of a segment takes the next point's values exactly.
            const float t = float(end - j - 1) / d;
            auto& e = m_table[size_t(j)];
            // Rounding can carry a blend of two 255s a hair past 1; entries stay within [0, 1].
            e[0] = std::min(((1 - t) * float(next.R) + t * float(cur.R)) / 255.0f, 1.0f);
            e[1] = std::min(((1 - t) * float(next.G) + t * float(cur.G)) / 255.0f, 1.0f);
            e[2] = std::min(((1 - t) * float(next.B) + t * float(cur.B)) / 255.0f, 1.0f);
            // Opacity in steps of 0.005.
            e[3] = float(int(((1 - t) * nextA + t * curA) * 200.0f + 0.5f)) / 200.0f;
        }
    }
}
