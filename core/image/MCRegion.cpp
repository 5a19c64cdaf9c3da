#include "MCRegion.h"

#include <algorithm>

void MCRegion::Create(int nWidth, int nHeight)
{
    m_nWidth = std::max(nWidth, 0);
    m_nHeight = std::max(nHeight, 0);
    m_mask.assign(size_t(m_nWidth) * size_t(m_nHeight), 0);
    m_nPixels = 0;
}

bool MCRegion::IsAllSelected() const
{
    return m_nPixels == 0 || m_nPixels == long(m_nWidth) * m_nHeight;
}

bool MCRegion::IsInsideRegion(int x, int y) const
{
    if (m_mask.empty()) return IsAllSelected();
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return false;
    const unsigned char b = m_mask[size_t(y) * size_t(m_nWidth) + size_t(x)];
    return b == 255 || b == 128;
}

void MCRegion::NewColorPicker(const unsigned char* lpMask)
{
    m_nPixels = 0;
    for (size_t k = 0; k < m_mask.size(); ++k)
    {
        m_mask[k] = lpMask && lpMask[k] == 255 ? 255 : 0;
        m_nPixels += m_mask[k] == 255;
    }
}
