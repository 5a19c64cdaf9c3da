/*
 * Keeps one entry per frame in the order given to Create, and beside it a display order of indexes
 * into those entries, so reversing or hiding frames never moves an entry. Lookups by visible index
 * use a cached list of the shown frames, which a change of order or visibility marks stale and the
 * next lookup builds again. Public methods hold the mutex for their whole run, so a single call
 * sees a consistent list, but the list may change between two calls.
 */
#include "CFrameInfo.h"

#include <algorithm>

CFrameInfo::CFrameInfo() : m_hMutex(CreateMutex(nullptr, false, nullptr)) {}

CFrameInfo::~CFrameInfo()
{
    CloseHandle(m_hMutex);
}

void CFrameInfo::ClearLocked()
{
    m_vFrameInfo.clear();
    m_vOrder.clear();
    m_nRangeFrom = m_nRangeTo = 0;
    m_bVisibleStale = true;
}

// Const, yet it writes the mutable cache, so even readers need the mutex held. The returned
// reference must not be used after unlocking, which is why GetVisibleFrames hands out a copy.
const std::vector<CDicomFrame*>& CFrameInfo::VisibleLocked() const
{
    if (!m_bVisibleStale) return m_vVisible;
    m_vVisible.clear();
    for (uint64_t index : m_vOrder)
    {
        if (index >= m_vFrameInfo.size()) break;
        if (m_vFrameInfo[index].bVisible) m_vVisible.push_back(m_vFrameInfo[index].pFrame);
    }
    m_bVisibleStale = false;
    return m_vVisible;
}

void CFrameInfo::Create(std::vector<CDicomFrame*>& frames)
{
    CMutexLock lock(m_hMutex);
    ClearLocked();
    m_vFrameInfo.reserve(frames.size());
    m_vOrder.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        m_vFrameInfo.push_back(_FRAME_INFO{frames[i], true, (uint64_t)i});
        m_vOrder.push_back(i);
    }
    m_bVisibleStale = true;
    m_nRangeFrom = 0;
    // An empty list gets a range end with all bits set, as callers that test "to < from" expect.
    m_nRangeTo = (uint64_t)frames.size() - 1;
}

void CFrameInfo::Clear()
{
    CMutexLock lock(m_hMutex);
    ClearLocked();
}

// Only the display order turns: with three frames, position 0 then shows entry 2. Visibility and
// names stay with their entries, and the range keeps its position numbers.
void CFrameInfo::InvertFrameOrder()
{
    CMutexLock lock(m_hMutex);
    std::reverse(m_vOrder.begin(), m_vOrder.end());
    m_bVisibleStale = true;
}

CDicomFrame* CFrameInfo::GetFrameLocked(unsigned long n) const
{
    const std::vector<CDicomFrame*>& visible = VisibleLocked();
    return n < visible.size() ? visible[n] : nullptr;
}

CDicomFrame* CFrameInfo::GetFrame(unsigned long n)
{
    CMutexLock lock(m_hMutex);
    return GetFrameLocked(n);
}

unsigned long CFrameInfo::GetFrameCount()
{
    CMutexLock lock(m_hMutex);
    return (unsigned long)VisibleLocked().size();
}

std::vector<CDicomFrame*> CFrameInfo::GetVisibleFrames()
{
    CMutexLock lock(m_hMutex);
    return VisibleLocked();
}

CDicomFrame* CFrameInfo::GetActualFrame(unsigned long p)
{
    CMutexLock lock(m_hMutex);
    if (p >= m_vOrder.size() || m_vOrder[p] >= m_vFrameInfo.size()) return nullptr;
    return m_vFrameInfo[m_vOrder[p]].pFrame;
}

unsigned long CFrameInfo::GetActualFrameCount()
{
    CMutexLock lock(m_hMutex);
    return (unsigned long)m_vOrder.size();
}

unsigned long CFrameInfo::GetFrameRangeFrom()
{
    CMutexLock lock(m_hMutex);
    return (unsigned long)m_nRangeFrom;
}

unsigned long CFrameInfo::GetFrameRangeTo()
{
    CMutexLock lock(m_hMutex);
    return (unsigned long)m_nRangeTo;
}

void CFrameInfo::SetFrameRangeFrom(unsigned long n)
{
    CMutexLock lock(m_hMutex);
    if (n < m_vOrder.size()) m_nRangeFrom = n;
    // The other end follows so that the range never runs backwards: with 2 to 5, setting the start
    // to 7 gives 7 to 7.
    if (m_nRangeTo < m_nRangeFrom) m_nRangeTo = m_nRangeFrom;
}

void CFrameInfo::SetFrameRangeTo(unsigned long n)
{
    CMutexLock lock(m_hMutex);
    if (n < m_vOrder.size()) m_nRangeTo = n;
    if (m_nRangeFrom > m_nRangeTo) m_nRangeFrom = m_nRangeTo;
}

void CFrameInfo::SetFrameVisibility(unsigned long p, bool visible)
{
    CMutexLock lock(m_hMutex);
    if (p < m_vOrder.size() && m_vOrder[p] < m_vFrameInfo.size())
    {
        m_vFrameInfo[m_vOrder[p]].bVisible = visible;
        m_bVisibleStale = true;
    }
}

bool CFrameInfo::IsVisibleFrame(unsigned long p)
{
    CMutexLock lock(m_hMutex);
    return p < m_vOrder.size() && m_vOrder[p] < m_vFrameInfo.size() && m_vFrameInfo[m_vOrder[p]].bVisible;
}

// A position outside the list gives 0, which is also the name of the first frame, so 0 alone does
// not tell that the position was valid.
unsigned long CFrameInfo::GetFrameName(unsigned long p)
{
    CMutexLock lock(m_hMutex);
    if (p >= m_vOrder.size() || m_vOrder[p] >= m_vFrameInfo.size()) return 0;
    return (unsigned long)m_vFrameInfo[m_vOrder[p]].nName;
}
