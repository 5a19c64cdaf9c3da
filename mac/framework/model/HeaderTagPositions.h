// Where the elements of a parsed data set lie in the bytes it was parsed from, and what the element tree
// beside a hex view asks of them: an element's byte range, the deepest element at a byte, the name a
// tree node shows and the frame image that belongs to an element.
#pragma once

#include "CStringA.h"

#include <cstdint>
#include <optional>
#include <vector>

class CDicomHeader;
class CDicomTag;

namespace HeaderTagPositions
{
// The top-level (7FE0,0010) of the data set, or null.
CDicomTag* PixelElement(const CDicomHeader* file);
// A frame of native pixel data as the hex viewer adds it: group 0000 below the pixel element.
bool IsFrameElement(const CDicomHeader* file, const CDicomTag* element);

// First and last byte of the element, its header included: an item from its 8-byte item header, a
// frame from its first sample, any other element from its tag; an empty value covers its header only,
// an undefined length everything the writer puts out for it (items and delimiters). False without an
// element, when its offset lies before its header, or for an empty frame.
bool ByteRange(CDicomHeader* file, CDicomTag* element, uint64_t& first, uint64_t& last);
bool Covers(CDicomHeader* file, CDicomTag* element, uint64_t position);

// The child indexes from `element` down to the deepest element at or below it that covers the position:
// children are asked before their parent and the first sibling wins. Nothing when none covers it; an
// empty list when only `element` itself does.
std::optional<std::vector<unsigned long>> PathAt(CDicomHeader* file, CDicomTag* element, uint64_t position);
// The same from the data set's top-level list: the first index is the top-level element's.
std::optional<std::vector<unsigned long>> PathAt(CDicomHeader* file, uint64_t position);
// The element at the end of that path, or null.
CDicomTag* DeepestAt(CDicomHeader* file, uint64_t position);

// What the tree shows for the element: "Frame %04d" for a native frame and for fragment item i (from 1)
// of the pixel element, "(%04X,%04X)  SQ Item" for other items, "(%04X,%04X)  description" otherwise;
// empty without an element.
CStringA NameOf(const CDicomHeader* file, const CDicomTag* element);

// The index of the frame image that belongs to the element (fragment item k from 1 shows image k - 1,
// native frame n image n - 1), or -1 when none does.
long ImageIndexOf(const CDicomHeader* file, const CDicomTag* element);
} // namespace HeaderTagPositions
