// The owning list of a frame's polylines.
#pragma once

#include "CPolyline.h"

#include <memory>
#include <vector>

class CPolylines
{
  public:
    CPolylines() = default;
    CPolylines(const CPolylines&) = delete;
    CPolylines& operator=(const CPolylines&) = delete;

    // Appends a copy; false (nothing kept) when the copy lost lines or the source is null.
    bool AddPolyline(const CPolyline* polyline);
    void DeletePolyline(long long index);
    long long GetPolylineCount() const { return (long long)m_list.size(); }
    CPolyline* GetPolyline(long long index) const;
    void DeleteAllPolylines() { m_list.clear(); }

  private:
    std::vector<std::unique_ptr<CPolyline>> m_list;
};
