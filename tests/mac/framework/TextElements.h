// Text elements added to a header in memory, one by one or as a table, for the tests of what the panels
// and pictures show of a data set.
#pragma once

#include "CDicomFile.h"
#include "CDicomTag.h"

#include <gtest/gtest.h>
#include <initializer_list>

inline void Add(CDicomHeader& header, unsigned short group, unsigned short element, const char* vr,
                const char* value, const char* charset = "ISO_IR 100")
{
    CDicomTag tag(group, element, CStringA(vr), CStringA(value), CStringA(charset));
    ASSERT_TRUE(header.AddTag(&tag));
}

struct TextElement
{
    unsigned short group, element;
    const char* vr;
    const char* value;
};

// Each element in turn, in the character set.
inline void Add(CDicomHeader& header, std::initializer_list<TextElement> elements,
                const char* charset = "ISO_IR 100")
{
    for (const TextElement& e : elements)
        Add(header, e.group, e.element, e.vr, e.value, charset);
}
