/*
 * Checks how CRoiDrag moves a region along one axis: by its low edge, its high edge or as a whole
 * span. The rows of one table feed a single loop, which picks the call by the row's Drag value and
 * compares both resulting edges. Spans are inclusive, so an axis of 100 pixels ends at 99.
 */
#include "CRoiDrag.h"

#include <gtest/gtest.h>

namespace
{
enum class Drag
{
    Low,
    High,
    Shift
};

struct DragCase
{
    const char* name;
    Drag drag;
    // d is signed: -15 on 10..50 would put the low edge at -5, so the span stops at 0..40 and
    // keeps its length.
    long low, high, d, size;
    // Moves the opposite edge the other way by the same amount: with d = 5, 10..50 becomes 15..45.
    // At the border each edge stops by itself, so 5..97 with d = -4 gives 1..99, not 1..101. Shift
    // takes no such flag.
    bool keepCentre;
    long wantLow, wantHigh;
};

// Each case's span on an axis of `size` stored pixels, dragged by d, and the span after it.
constexpr DragCase kCases[] = {
    {"low edge follows the pointer", Drag::Low, 10, 50, 5, 100, false, 15, 50},
    {"low edge of an ellipse keeps the centre", Drag::Low, 10, 50, 5, 100, true, 15, 45},
    {"low edge stops half the gap short", Drag::Low, 10, 20, 10, 100, false, 13, 20},
    {"low edge of an ellipse stops short from both sides", Drag::Low, 10, 20, 10, 100, true, 13, 17},
    {"low edge stays inside the image", Drag::Low, 2, 50, -5, 100, true, 0, 55},
    {"far edge of an ellipse stays inside the image", Drag::Low, 5, 97, -4, 100, true, 1, 99},
    {"low edge with no gap left does not move", Drag::Low, 10, 13, 2, 100, true, 10, 13},
    {"high edge follows the pointer", Drag::High, 10, 50, 5, 100, false, 10, 55},
    {"high edge of an ellipse keeps the centre", Drag::High, 10, 50, 5, 100, true, 5, 55},
    {"high edge stops half the gap short", Drag::High, 10, 20, -10, 100, false, 10, 17},
    {"high edge of an ellipse stops short from both sides", Drag::High, 10, 20, -10, 100, true, 13, 17},
    {"high edge stays inside the image", Drag::High, 10, 97, 5, 100, true, 5, 99},
    {"high edge with no gap left does not move", Drag::High, 10, 13, -2, 100, true, 10, 13},
    {"a moved span keeps its size", Drag::Shift, 10, 50, 5, 100, false, 15, 55},
    {"a span moved onto the near edge", Drag::Shift, 10, 50, -10, 100, false, 0, 40},
    {"a span moved past the near edge stops there", Drag::Shift, 10, 50, -15, 100, false, 0, 40},
    {"a span moved onto the far edge", Drag::Shift, 10, 50, 49, 100, false, 59, 99},
    {"a span moved past the far edge stops there", Drag::Shift, 10, 50, 60, 100, false, 59, 99},
};

TEST(RoiDrag, AnAxisOfARegionFollowsTheDragAsBothViewersDragIt)
{
    for (const DragCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The calls change both edges in place, so they get copies of the constexpr row.
        long low = c.low, high = c.high;
        switch (c.drag)
        {
        case Drag::Low:
            CRoiDrag::DragLowEdge(low, high, c.d, c.size, c.keepCentre);
            break;
        case Drag::High:
            CRoiDrag::DragHighEdge(low, high, c.d, c.size, c.keepCentre);
            break;
        case Drag::Shift:
            CRoiDrag::Shift(low, high, c.d, c.size);
            break;
        }
        EXPECT_EQ(low, c.wantLow);
        EXPECT_EQ(high, c.wantHigh);
    }
}
} // namespace
