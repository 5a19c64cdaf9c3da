// The panoramic curves of a series with a current curve.
#pragma once

#include "CPanoramic.h"

#include <memory>
#include <vector>

class CPanoramics
{
  public:
    CPanoramics() = default;
    CPanoramics(const CPanoramics&) = delete;
    CPanoramics& operator=(const CPanoramics&) = delete;
    ~CPanoramics() = default;

    // Adds a copy of the curve and makes it current when it has as many segments as the curve.
    bool AddPanoramic(CPanoramic* panoramic);
    // Deletes the curve at a valid index, keeping the current index inside the list; the new count.
    long long DeletePanoramic(long long index);
    void DeleteCurrentPanoramic() { DeletePanoramic(m_nCurrentPanoramic); }
    void DeleteAllPanoramics();
    long long GetPanoramicCount() const { return (long long)m_vPanoramics.size(); }
    CPanoramic* GetPanoramic(long long index) const;
    long long GetCurrentPanoramic() const { return m_nCurrentPanoramic; }
    void SetCurrentPanoramic(long long index);
    void First();
    void Previous();
    void Next();
    void Last();

  private:
    std::vector<std::unique_ptr<CPanoramic>> m_vPanoramics;
    long long m_nCurrentPanoramic = -1;
};
