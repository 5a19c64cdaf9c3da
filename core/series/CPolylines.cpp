/*
 * Holds its own copies of polylines and lends out pointers to them, which stay valid while the
 * list grows; an index out of range deletes nothing or gives null.
 */
#include "CPolylines.h"

bool CPolylines::AddPolyline(const CPolyline* polyline)
{
    if (!polyline) return false;
    auto copy = std::make_unique<CPolyline>(polyline);
    if (copy->GetLineCount() != polyline->GetLineCount()) return false;
    m_list.push_back(std::move(copy));
    return true;
}

void CPolylines::DeletePolyline(long long index)
{
    if (index >= 0 && index < GetPolylineCount()) m_list.erase(m_list.begin() + index);
}

CPolyline* CPolylines::GetPolyline(long long index) const
{
    return index >= 0 && index < GetPolylineCount() ? m_list[size_t(index)].get() : nullptr;
}
