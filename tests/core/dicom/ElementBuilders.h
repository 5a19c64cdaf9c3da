// Elements made in memory for tests that build a data set element by element: text and binary values,
// items and sequences of undefined length. The caller hands each one to a header or a parent.
#pragma once

#include "CDicomTag.h"

#include <cstdint>
#include <string>
#include <vector>

namespace elements
{
inline CDicomTag* Text(unsigned short g, unsigned short e, const char* vr, const std::string& value)
{
    return new CDicomTag(g, e, CStringA(vr), CStringA(value.c_str()), CStringA(""));
}

// A value of n bytes, a short length below 64 KiB and a long one from there.
inline CDicomTag* Raw(unsigned short g, unsigned short e, const char* vr, const void* bytes, unsigned n)
{
    auto* t = new CDicomTag();
    t->Create(g, e, CStringA(vr), 0, n < 65536 ? (unsigned short)n : 0, n < 65536 ? 0 : n,
              static_cast<const unsigned char*>(bytes));
    return t;
}

inline CDicomTag* Raw(unsigned short g, unsigned short e, const char* vr,
                      const std::vector<unsigned char>& bytes)
{
    return Raw(g, e, vr, bytes.data(), (unsigned)bytes.size());
}

// 16-bit values in this machine's (little-endian) order.
inline CDicomTag* Words(unsigned short g, unsigned short e, const char* vr,
                        const std::vector<uint16_t>& words)
{
    return Raw(g, e, vr, words.data(), (unsigned)(words.size() * 2));
}

inline CDicomTag* Item(std::vector<CDicomTag*> children)
{
    auto* item = new CDicomTag();
    item->Create(0xFFFE, 0xE000, CStringA(""), 0, 0, 0xFFFFFFFF, nullptr);
    for (CDicomTag* c : children)
        item->InsertTag(c);
    return item;
}

inline CDicomTag* Sequence(unsigned short g, unsigned short e, std::vector<CDicomTag*> items)
{
    auto* sq = new CDicomTag(g, e);
    sq->SetVR(CStringA("SQ"));
    sq->SetLongSize(0xFFFFFFFF);
    for (CDicomTag* i : items)
        sq->InsertTag(i);
    return sq;
}
} // namespace elements
