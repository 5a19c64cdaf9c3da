/*
 * Checks rectangle arithmetic on left, top, right and bottom edges: normalizing, hit testing,
 * intersection, union, resizing and shifting. Member functions and operators are both covered,
 * since they differ for disjoint rectangles.
 */
#include "CRect.h"

#include <gtest/gtest.h>

TEST(CRect, NormalizeEmptyAndPoints)
{
    CRect r(10, 10, 0, 0);
    // Width and height are -10 here, yet reversed edges do not count as empty.
    EXPECT_FALSE(r.IsRectEmpty());
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 0, 10, 10));
    // The right and bottom edges count as inside, unlike in the Win32 function of this name.
    EXPECT_TRUE(r.PtInRect(CPoint(10, 10)));
    EXPECT_FALSE(r.PtInRect(CPoint(11, 10)));
    EXPECT_TRUE(CRect().IsRectNull());
    // TopLeft() gives access to the rectangle's own corner, so this moves the left edge and
    // narrows the width from 10 to 8.
    r.TopLeft().x = 2;
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.Size(), CSize(8, 10));
    CRect fromPts(CPoint(1, 2), CPoint(3, 4));
    EXPECT_EQ(fromPts, CRect(1, 2, 3, 4));
    CRect fromSize(CPoint(1, 2), CSize(3, 4));
    EXPECT_EQ(fromSize, CRect(1, 2, 4, 6));
}

TEST(CRect, IntersectAndUnion)
{
    struct Case
    {
        CRect b;
        CRect expect;
        bool result;
    } cases[] = {
        {CRect(2, 2, 4, 4), CRect(2, 2, 4, 4), true},
        {CRect(10, 0, 20, 10), CRect(10, 0, 10, 10), false},
        {CRect(20, 20, 30, 30), CRect(0, 0, 10, 10), false}, // unchanged
        {CRect(5, 5, 5, 9), CRect(0, 0, 10, 10), true},      // zero-width b keeps a
    };
    for (const auto& c : cases)
    {
        CRect a(0, 0, 10, 10);
        // The destination is also an operand, so the result must be right in place. Where edges
        // only touch, left and right both become 10 and the answer is false.
        EXPECT_EQ(a.IntersectRect(&a, &c.b), c.result);
        EXPECT_EQ(a, c.expect);
    }
    // The operator yields an all-zero rectangle here, where IntersectRect keeps its destination.
    EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(20, 20, 30, 30), CRect());
    CRect u;
    EXPECT_TRUE(u.UnionRect(CRect(0, 0, 2, 2), CRect(5, 5, 6, 7)));
    EXPECT_EQ(u, CRect(0, 0, 6, 7));
    // The zero-width operand is ignored; counting its corners would give (0, 0, 2, 5).
    EXPECT_EQ(CRect(0, 0, 0, 5) | CRect(1, 1, 2, 2), CRect(1, 1, 2, 2));
}

TEST(CRect, InflateOffsetArithmetic)
{
    CRect r(0, 0, 10, 10);
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(-1, -2, 11, 12));
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(0, 0, 8, 8));
    r += CPoint(1, 1);
    EXPECT_EQ(r, CRect(1, 1, 9, 9));
    CRect d(1, 1, 1, 1);
    // Each edge is reduced by its counterpart: 1-1, 1-1, 9-1, 9-1.
    EXPECT_EQ(r - static_cast<const _RECT*>(d), CRect(0, 0, 8, 8));
    EXPECT_EQ(CPoint(1, 2) + static_cast<const _RECT*>(CRect(0, 0, 1, 1)), CRect(1, 2, 2, 3));
    EXPECT_EQ(CPoint(1, 2) - CSize(1, 1), CPoint(0, 1));
}
