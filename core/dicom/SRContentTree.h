// The content tree of a structured report as both viewers show it: the items of a sequence, the value
// each concept name of an item stands beside, and a depth-first walk that stops at a fixed depth.
#pragma once

#include "CStringA.h"

#include <functional>
#include <vector>

class CDicomTag;

// The sequence's children that are items (others are skipped); none for a null sequence.
std::vector<const CDicomTag*> GetSRItems(const CDicomTag* sequence);
// The sequence's i-th child when it is an item, else null.
const CDicomTag* GetSRItem(const CDicomTag* sequence, unsigned long i);

// Which element of a content item gives its value: the first present in this order.
enum class SRValueKind
{
    None,
    Code,          // Concept Code Sequence (0040,A168)
    Measurement,   // Measured Value Sequence (0040,A300)
    Reference,     // Referenced SOP Sequence (0008,1199)
    DateTime,      // (0040,A120)
    Date,          // (0040,A121)
    Time,          // (0040,A122)
    PersonName,    // (0040,A123)
    UID,           // (0040,A124)
    Text,          // Text Value (0040,A160)
    TemporalRange, // Temporal Range Type (0040,A130) or Referenced Time Offsets (0040,A138)
    Graphic,       // Graphic Data (0070,0022) or Graphic Type (0070,0023)
};

// The value beside an item's i-th concept name, resolved to the elements a line shows; null where the
// item lacks them.
struct SRContentValue
{
    SRValueKind kind = SRValueKind::None;
    // Code: the i-th code's meaning. Measurement: the i-th value's numeric value. Reference: the i-th
    // reference's SOP class UID. DateTime to Text: the element itself. TemporalRange: the range type.
    // Graphic: the graphic type.
    const CDicomTag* first = nullptr;
    // Measurement: the first unit code's value, else its meaning. Reference: the SOP instance UID.
    // TemporalRange: the time offsets. Graphic: the graphic data.
    const CDicomTag* second = nullptr;
};
SRContentValue GetSRContentValue(const CDicomTag& item, unsigned long i);

// A place in the walk: a content item and its depth below the starting item (0), or, with a null
// item, the cut where an item's children would lie deeper than the walk goes.
struct SRContentStep
{
    const CDicomTag* item;
    int depth;
};

// Items deeper than this are not visited; the cut is reported once in their place.
constexpr int kMaxSRContentDepth = 32;

// Visits the item, then each of its children (Content Sequence, 0040,A730) one level deeper,
// depth first in sequence order. An explicit stack keeps any nesting a file declares off the call
// stack; children below kMaxSRContentDepth give one cut step at the depth they would have had.
void WalkSRContent(const CDicomTag* item, const std::function<void(const SRContentStep&)>& visit);

// A DateTime value shown as its date (the first 8 characters) and its time (the rest), each through
// the viewer's own formatter, joined by ", " when both are there.
CStringA FormatSRDateTime(const CStringA& value, const std::function<CStringA(const CStringA&)>& date,
                          const std::function<CStringA(const CStringA&)>& time);
