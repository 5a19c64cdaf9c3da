/*
 * Keeps copies of Cobb angles in a list and reaches them by a range-checked index; one outside the
 * list deletes nothing and yields null.
 */
#include "CCobbAngles.h"

bool CCobbAngles::AddCobbAngle(const CCobbAngle* angle)
{
    if (!angle) return false;
    auto copy = std::make_unique<CCobbAngle>(angle);
    // Copying drops lines it cannot reproduce, so the counts reveal an incomplete copy.
    if (copy->GetLineCount() != angle->GetLineCount()) return false;
    m_list.push_back(std::move(copy));
    return true;
}

void CCobbAngles::DeleteCobbAngle(long long index)
{
    if (index >= 0 && index < GetCobbAngleCount()) m_list.erase(m_list.begin() + index);
}

CCobbAngle* CCobbAngles::GetCobbAngle(long long index) const
{
    return index >= 0 && index < GetCobbAngleCount() ? m_list[size_t(index)].get() : nullptr;
}
