// The frame list of a series: which frames are visible, the order they are shown in and the processing
// range; the one part of a series that guards itself, so parallel workers may look frames up through it.
#pragma once

#include "PlatformShims.h"

#include <cstdint>
#include <vector>

class CDicomFrame;

struct _FRAME_INFO
{
    CDicomFrame* pFrame; // not owned: the series owns its frames
    bool bVisible;
    uint64_t nName; // position in the series' frame vector when the list was built
};

class CFrameInfo
{
  public:
    CFrameInfo();
    ~CFrameInfo();
    CFrameInfo(const CFrameInfo&) = delete;
    CFrameInfo& operator=(const CFrameInfo&) = delete;

    void Create(std::vector<CDicomFrame*>& frames);
    void Clear();
    void InvertFrameOrder();

    // Visible index: counts visible entries along the display order.
    CDicomFrame* GetFrame(unsigned long n);
    unsigned long GetFrameCount();
    // Every visible frame in display order, read under one lock.
    std::vector<CDicomFrame*> GetVisibleFrames();
    // Display position: counts every entry along the display order, hidden ones included.
    CDicomFrame* GetActualFrame(unsigned long p);
    unsigned long GetActualFrameCount();

    unsigned long GetFrameRangeFrom();
    unsigned long GetFrameRangeTo();
    void SetFrameRangeFrom(unsigned long n);
    void SetFrameRangeTo(unsigned long n);

    void SetFrameVisibility(unsigned long p, bool visible);
    bool IsVisibleFrame(unsigned long p);
    unsigned long GetFrameName(unsigned long p);

  private:
    // The mutex is not re-entrant: these run with it held and never take it again.
    void ClearLocked();
    CDicomFrame* GetFrameLocked(unsigned long n) const;
    // The visible frames in display order, made again after a change: a loop over a series' frames
    // would otherwise walk the list once per frame.
    const std::vector<CDicomFrame*>& VisibleLocked() const;

    HANDLE m_hMutex;
    std::vector<_FRAME_INFO> m_vFrameInfo;
    std::vector<uint64_t> m_vOrder;
    mutable std::vector<CDicomFrame*> m_vVisible;
    mutable bool m_bVisibleStale = true;
    uint64_t m_nRangeFrom = 0;
    uint64_t m_nRangeTo = 0;
};
