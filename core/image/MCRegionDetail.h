// Helpers shared by the MCRegion sources: the malloc'ed buffers the public fields point to, and the
// temporary shape a set operation draws before it combines it with the selection.
#pragma once

#include "MCRegion.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace mcregion
{
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
using MaskPtr = std::unique_ptr<unsigned char, FreeDeleter>;

// The mask and point buffers live in malloc'ed memory because callers may realloc the point list.
inline MaskPtr AllocMask(size_t bytes, int fill)
{
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    std::memset(p, fill, bytes);
    return MaskPtr(static_cast<unsigned char*>(p));
}

inline MaskPtr CopyMask(const unsigned char* src, size_t bytes)
{
    MaskPtr m = AllocMask(bytes, 0);
    if (src && bytes) std::memcpy(m.get(), src, bytes);
    return m;
}

inline CPoint* AllocPoints(const CPoint* src, size_t count)
{
    if (!count) return nullptr;
    void* p = std::malloc(count * sizeof(CPoint));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, src, count * sizeof(CPoint));
    return static_cast<CPoint*>(p);
}
} // namespace mcregion

struct MCRegion::Shape
{
    mcregion::MaskPtr mask;     // m_nXDim * m_nYDim bytes, 255 interior, 128 border, 0 outside
    std::vector<CPoint> points; // border points in drawing order
    CRect rect;                 // inclusive rectangle the shape may cover
    bool empty = true;          // nothing drawn (an empty polygon or wand result)
};
