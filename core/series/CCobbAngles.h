// The owning list of a frame's Cobb angles.
#pragma once

#include "CCobbAngle.h"

#include <memory>
#include <vector>

class CCobbAngles
{
  public:
    CCobbAngles() = default;
    CCobbAngles(const CCobbAngles&) = delete;
    CCobbAngles& operator=(const CCobbAngles&) = delete;

    // Appends a copy; false (nothing kept) when the copy lost lines or the source is null.
    bool AddCobbAngle(const CCobbAngle* angle);
    void DeleteCobbAngle(long long index);
    long long GetCobbAngleCount() const { return (long long)m_list.size(); }
    CCobbAngle* GetCobbAngle(long long index) const;
    void DeleteAllCobbAngles() { m_list.clear(); }

  private:
    std::vector<std::unique_ptr<CCobbAngle>> m_list;
};
