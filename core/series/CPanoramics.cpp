/*
 * Keeps an owned list of curves and a current index that is -1 when the list has been emptied.
 */
#include "CPanoramics.h"

bool CPanoramics::AddPanoramic(CPanoramic* panoramic)
{
    if (!panoramic) return false;
    auto copy = std::make_unique<CPanoramic>(panoramic);
    // Rebuilding can drop a segment that yields no points; such a copy is discarded and the list
    // stays unchanged.
    if (copy->GetLineCount() != panoramic->GetLineCount()) return false;
    m_vPanoramics.push_back(std::move(copy));
    m_nCurrentPanoramic = GetPanoramicCount() - 1;
    return true;
}

long long CPanoramics::DeletePanoramic(long long index)
{
    if (index >= 0 && index < GetPanoramicCount())
    {
        m_vPanoramics.erase(m_vPanoramics.begin() + index);
        // Deleting from three curves with current index 2 leaves 1, and deleting the sole curve
        // leaves -1. A smaller index stays and may then name the following curve.
        if (m_nCurrentPanoramic >= GetPanoramicCount()) --m_nCurrentPanoramic;
    }
    return GetPanoramicCount();
}

void CPanoramics::DeleteAllPanoramics()
{
    m_vPanoramics.clear();
    m_nCurrentPanoramic = -1;
}

CPanoramic* CPanoramics::GetPanoramic(long long index) const
{
    // Out-of-range indexes, including the -1 of an empty list, give null.
    return index >= 0 && index < GetPanoramicCount() ? m_vPanoramics[size_t(index)].get() : nullptr;
}

void CPanoramics::SetCurrentPanoramic(long long index)
{
    // No lower bound: the viewers use negative values for "no curve".
    if (index < GetPanoramicCount()) m_nCurrentPanoramic = index;
}

void CPanoramics::First()
{
    if (!m_vPanoramics.empty()) m_nCurrentPanoramic = 0;
}

void CPanoramics::Previous()
{
    if (m_nCurrentPanoramic <= GetPanoramicCount()) --m_nCurrentPanoramic;
}

void CPanoramics::Next()
{
    if (m_nCurrentPanoramic + 1 < GetPanoramicCount()) ++m_nCurrentPanoramic;
}

void CPanoramics::Last()
{
    m_nCurrentPanoramic = GetPanoramicCount() - 1;
}
