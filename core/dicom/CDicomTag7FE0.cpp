/*
 * Keeps pixel frames in three parallel vectors (buffer, size, lent flag) whose entries at one
 * index describe one frame, so code that adds, cuts or clears frames changes all three together.
 * Buffers that are not lent go back through LargeBlockCache::Give when dropped; lent ones are only
 * forgotten. OwnFrames and TakeOverLentFrames end loans, the first by copying, the second by
 * exchanging ownership with another element.
 */
#include "CDicomTag7FE0.h"

#include "LargeBlockCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Unlike Modify, this drops empty frames, so later frames move down: sizes 10, 0, 20 give two
// frames, of 10 and 20 bytes. Lent frames become owned copies. When memory runs out, the frames
// copied so far remain.
CDicomTag7FE0::CDicomTag7FE0(const CDicomTag7FE0* src)
{
    if (!src) return;
    CDicomTag::Modify(src, false);
    m_vTrailing = src->m_vTrailing;
    for (size_t i = 0; i < src->m_vFrames.size(); ++i)
    {
        unsigned int size = i < src->m_vFrameSizes.size() ? src->m_vFrameSizes[i] : 0;
        if (!src->m_vFrames[i] || !size) continue; // frames without bytes close up
        auto* copy = static_cast<unsigned char*>(malloc(size));
        if (!copy) break;
        memcpy(copy, src->m_vFrames[i], size);
        AddFrame(copy, size);
    }
}

CDicomTag7FE0::~CDicomTag7FE0()
{
    FreeFrames();
}

void CDicomTag7FE0::FreeFrames()
{
    for (size_t i = 0; i < m_vFrames.size(); ++i)
        if (!m_vLent[i]) LargeBlockCache::Give(m_vFrames[i]);
    m_vFrames.clear();
    m_vFrameSizes.clear();
    m_vLent.clear();
}

void CDicomTag7FE0::TruncateFrames(unsigned long count)
{
    for (size_t i = count; i < m_vFrames.size(); ++i)
        if (!m_vLent[i]) LargeBlockCache::Give(m_vFrames[i]);
    // Without this return, a count above the present size would make resize append null frames.
    if (count >= m_vFrames.size()) return;
    m_vFrames.resize(count);
    m_vFrameSizes.resize(count);
    m_vLent.resize(count);
}

void CDicomTag7FE0::AddLentFrame(const unsigned char* buffer, unsigned int size)
{
    m_vFrames.push_back(const_cast<unsigned char*>(buffer));
    m_vFrameSizes.push_back(size);
    m_vLent.push_back(true);
}

bool CDicomTag7FE0::HasLentFrames() const
{
    return std::find(m_vLent.begin(), m_vLent.end(), true) != m_vLent.end();
}

bool CDicomTag7FE0::OwnFrames()
{
    bool ok = true;
    for (size_t i = 0; i < m_vFrames.size(); ++i)
    {
        if (!m_vLent[i]) continue;
        auto* copy =
            m_vFrames[i] ? static_cast<unsigned char*>(LargeBlockCache::Take(m_vFrameSizes[i])) : nullptr;
        if (copy) memcpy(copy, m_vFrames[i], m_vFrameSizes[i]);
        // An empty frame has nothing to copy and is no failure; only a frame that had a buffer and
        // got no copy is.
        ok = ok && (copy || !m_vFrames[i]);
        m_vFrames[i] = copy;
        if (!copy) m_vFrameSizes[i] = 0;
        m_vLent[i] = false;
    }
    return ok;
}

void CDicomTag7FE0::TakeOverLentFrames(CDicomTag7FE0& from)
{
    const size_t count = std::min(m_vFrames.size(), from.m_vFrames.size());
    // The same pointer on both sides proves it is one buffer; changing both flags together leaves
    // exactly one of the two elements to release it.
    for (size_t i = 0; i < count; ++i)
        if (m_vLent[i] && !from.m_vLent[i] && m_vFrames[i] && m_vFrames[i] == from.m_vFrames[i])
        {
            m_vLent[i] = false;
            from.m_vLent[i] = true;
        }
}

CDicomTag* CDicomTag7FE0::CopyOf(CDicomTag* element)
{
    if (!element) return nullptr;
    auto* frames = dynamic_cast<CDicomTag7FE0*>(element);
    if (!frames) return new CDicomTag(element, false);
    auto* copy = new CDicomTag7FE0(element->GetGroup(), element->GetElement());
    copy->Modify(frames);
    return copy;
}

void CDicomTag7FE0::Modify(const CDicomTag* src)
{
    if (!src || src == this) return;
    const auto* frames = dynamic_cast<const CDicomTag7FE0*>(src);
    // The self check above has to come before this, or the frames to copy would be gone. A source
    // of another type leaves this element with the base part only and no frames.
    FreeFrames();
    CDicomTag::Modify(src, false);
    m_vTrailing.clear();
    if (!frames) return;
    m_vTrailing = frames->m_vTrailing;
    for (size_t i = 0; i < frames->m_vFrames.size(); ++i)
    {
        unsigned int size = frames->m_vFrameSizes[i];
        unsigned char* copy = nullptr;
        if (frames->m_vFrames[i] && size)
        {
            copy = static_cast<unsigned char*>(malloc(size));
            if (!copy) break;
            memcpy(copy, frames->m_vFrames[i], size);
        }
        AddFrame(copy, copy ? size : 0);
    }
}

unsigned char* CDicomTag7FE0::GetFrame(unsigned long index) const
{
    return index < m_vFrames.size() ? m_vFrames[index] : nullptr;
}

unsigned int CDicomTag7FE0::GetFrameSize(unsigned long index) const
{
    return index < m_vFrameSizes.size() ? m_vFrameSizes[index] : 0;
}

uint64_t CDicomTag7FE0::GetFramesSize() const
{
    uint64_t sum = 0;
    for (uint32_t size : m_vFrameSizes)
        sum += size;
    return sum;
}

void CDicomTag7FE0::AddFrame(unsigned char* buffer, unsigned int size)
{
    m_vFrames.push_back(buffer);
    m_vFrameSizes.push_back(size);
    m_vLent.push_back(false);
}

// Replaces the frame at an existing index, releasing the old buffer if it was owned. An index past
// the end just appends, so index 9 with 3 frames becomes frame 3.
void CDicomTag7FE0::InsertFrame(unsigned long index, unsigned char* buffer, unsigned int size)
{
    if (index < m_vFrames.size())
    {
        if (!m_vLent[index]) LargeBlockCache::Give(m_vFrames[index]);
        m_vFrames[index] = buffer;
        m_vFrameSizes[index] = size;
        m_vLent[index] = false;
        return;
    }
    AddFrame(buffer, size);
}
