/*
 * Checks the measuring shapes drawn on an image: lines and circles as pixel lists, polylines as
 * chains of lines, Cobb angles as pairs of lines, and the identity of regions of interest. The
 * polyline and Cobb tests build on CLine, so a change in how it rasterises or orders its ends
 * shows up in their counts and vertices too. Several tests copy a shape and then change or delete
 * one side, which pins down what a copy shares, what it keeps and what it drops.
 */
#include "CCobbAngle.h"
#include "CCobbAngles.h"
#include "CLine.h"
#include "CPolyline.h"
#include "CPolylines.h"
#include "CRoi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Pts = std::vector<std::pair<int, int>>;

// Walks the line by index, so the order of the points is compared as well as their positions.
Pts PointsOf(const CLine& line)
{
    Pts out;
    for (unsigned k = 0; k < line.GetPointCount(); ++k)
        out.emplace_back(line.GetPoint(k)->x, line.GetPoint(k)->y);
    return out;
}
} // namespace

// The longer axis advances one pixel per point and the other is rounded, a half going in the
// direction of travel: from (0,0) to (4,2) the height 0.5 becomes 1, while from (10,10) to (0,7)
// the height 8.5 becomes 8. The segment from (0,0) to (1,1) gives just its first point.
TEST(CLine, RasterisedSegments)
{
    struct Case
    {
        _POINT a, b;
        Pts expected;
    } cases[] = {
        {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {{10, 10},
         {0, 7},
         {{10, 10}, {9, 10}, {8, 9}, {7, 9}, {6, 9}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 7}, {0, 7}}},
        {{3, 0}, {0, 9}, {{3, 0}, {3, 1}, {2, 2}, {2, 3}, {2, 4}, {1, 5}, {1, 6}, {1, 7}, {0, 8}, {0, 9}}},
        {{0, 0}, {1, 1}, {{0, 0}}},
        {{5, 5}, {5, 5}, {{5, 5}}},
    };
    for (const auto& c : cases)
    {
        CLine line(c.a, c.b, 1.0, 1.0);
        EXPECT_EQ(PointsOf(line), c.expected) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    }
    // An unset end gives no points, and the second point is then the last end.
    CLine unset;
    unset.ModifyPoints(_POINT{-1, -1}, _POINT{7, 8});
    EXPECT_EQ(unset.GetPointCount(), 0u);
    _POINT second{0, 0};
    unset.GetSecondPoint(second);
    EXPECT_EQ(second.x, 7);
    EXPECT_EQ(unset.GetPoint(0), nullptr);

    // Ends are scaled and rounded; copies keep the geometry, not the annotations.
    CLine scaled(_POINT{2, 3}, _POINT{10, 3}, 1.5, 0.5);
    // 2 * 1.5 = 3 and 3 * 0.5 = 1.5, which rounds up to 2.
    EXPECT_EQ(scaled.GetFirstPoint(), CPoint(3, 2));
    EXPECT_EQ(scaled.GetLastPoint(), CPoint(15, 2));
    scaled.SetCountScale(2.5);
    scaled.CreateTextAnnotation("x");
    CLine copy(&scaled);
    EXPECT_EQ(PointsOf(copy), PointsOf(scaled));
    EXPECT_EQ(copy.GetCountScale(), 2.5);
    EXPECT_EQ(copy.GetAnnotationCount(), 0u);
    // The count scale applies to a point number and the result is rounded: 3 * 2.5 = 7.5 gives 8.
    EXPECT_EQ(copy.GetActualPointNum(3), 8);
    // Deleting the copy also resets its ends to the unset value (-1, -1).
    copy.Delete();
    EXPECT_EQ(copy.GetPointCount(), 0u);
    EXPECT_EQ(copy.GetFirstPoint(), CPoint(-1, -1));
}

TEST(CLine, CircleOutline)
{
    // The outline starts at the top, runs clockwise on screen and repeats its first point at the
    // end to close the ring, so the list holds one entry more than there are distinct pixels.
    CLine circle(_POINT{20, 20}, 3, 100, 100);
    const Pts expected = {{20, 17}, {21, 18}, {22, 18}, {22, 19}, {23, 20}, {23, 21},
                          {22, 22}, {21, 22}, {20, 23}, {19, 22}, {18, 22}, {18, 21},
                          {17, 20}, {17, 19}, {18, 18}, {19, 18}, {20, 17}};
    EXPECT_EQ(PointsOf(circle), expected);
    EXPECT_TRUE(circle.IsCircular());
    EXPECT_EQ(circle.GetLastPoint(), CPoint(20, 17));

    // Near the image's top edge too, every point touches the one before it.
    CLine near(_POINT{6, 3}, 6, 100, 100);
    for (unsigned k = 1; k < near.GetPointCount(); ++k)
    {
        const _POINT a = *near.GetPoint(k - 1), b = *near.GetPoint(k);
        EXPECT_LE(std::abs(a.x - b.x), 1) << k;
        EXPECT_LE(std::abs(a.y - b.y), 1) << k;
    }
}

TEST(CLine, SignedAnglesAndDistance)
{
    // The first point is the vertex. Rows grow downwards, so a turn towards negative y counts as
    // counter-clockwise: up is 90 and down is 270, not -90.
    EXPECT_NEAR(CLine::CalculateAngle(CPoint(0, 0), CPoint(10, 0), CPoint(0, -10)), 90, 1e-9);
    EXPECT_NEAR(CLine::CalculateAngle(CPoint(0, 0), CPoint(10, 0), CPoint(0, 10)), 270, 1e-9);
    EXPECT_NEAR(CLine::CalculateAngle(CPoint(0, 0), CPoint(10, 0), CPoint(-10, -1)), 180 - 5.710593, 1e-5);
    // An arm of zero length has no direction, and the angle is then 0.
    EXPECT_EQ(CLine::CalculateAngle(CPoint(0, 0), CPoint(0, 0), CPoint(3, 3)), 0);
    // The two classes give different results for the same pair of points, so one function cannot
    // stand in for the other.
    EXPECT_EQ(CLine::CalculateDistance(CPoint(0, 0), CPoint(3, 4)), 5);
    EXPECT_EQ(CAnnotation::CalculateDistance(CPoint(0, 0), CPoint(3, 4)), 6);
}

TEST(CPolyline, BuildEditAndCopy)
{
    CPolyline p;
    // A point can only extend an existing chain; without a first line it is refused.
    EXPECT_FALSE(p.AddPoint(_POINT{1, 1}));
    ASSERT_TRUE(p.CreatePolyline(_POINT{0, 0}, _POINT{5, 0}));
    ASSERT_TRUE(p.AddPoint(_POINT{5, 5}));
    EXPECT_EQ(p.GetLineCount(), 2u);
    // Each line keeps both its ends, so the shared vertex (5,0) counts twice: 6 + 6 = 12. Index 5
    // is the end of the first line and index 6 the start of the second, the same pixel.
    EXPECT_EQ(p.GetPointCount(), 12u);
    _POINT pt;
    ASSERT_TRUE(p.GetPoint(6, pt));
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 0);
    EXPECT_FALSE(p.GetPoint(12, pt));

    // Merging at an inner vertex: the first line runs from its start to the second line's end.
    p.AddPoint(_POINT{0, 9});
    p.DeletePoint(p.GetLine(1), 0);
    ASSERT_EQ(p.GetLineCount(), 2u);
    EXPECT_EQ(p.GetLine(0)->GetFirstPoint(), CPoint(0, 0));
    EXPECT_EQ(p.GetLine(0)->GetLastPoint(), CPoint(5, 5));
    p.DeletePoint(p.GetLine(1), 1); // the last point of the last line
    EXPECT_EQ(p.GetLineCount(), 1u);
    p.DeletePoint(p.GetLine(0), 2); // not a vertex
    EXPECT_EQ(p.GetLineCount(), 1u);

    // Splitting at the midpoint, not where the midpoint is an end.
    CPolyline s;
    s.CreatePolyline(_POINT{0, 0}, _POINT{1, 0});
    // The midpoint of a line one pixel long rounds onto an end, and a split there would leave a
    // line without length.
    s.InsertPoint(s.GetLine(0));
    EXPECT_EQ(s.GetLineCount(), 1u);
    // Creating again replaces the old chain; the split below then leaves two lines, not three.
    s.CreatePolyline(_POINT{0, 0}, _POINT{10, 4});
    s.InsertPoint(s.GetLine(0));
    ASSERT_EQ(s.GetLineCount(), 2u);
    EXPECT_EQ(s.GetLine(0)->GetLastPoint(), CPoint(5, 2));
    EXPECT_EQ(s.GetLine(1)->GetFirstPoint(), CPoint(5, 2));

    // Moving a vertex moves both lines that meet there.
    s.ModifyPoint(s.GetLine(0), 1, CPoint(6, 6));
    EXPECT_EQ(s.GetLine(1)->GetFirstPoint(), CPoint(6, 6));
    s.ModifyLastPoint(_POINT{12, 6});
    EXPECT_EQ(s.GetLine(1)->GetLastPoint(), CPoint(12, 6));

    // Copies rebuild the chain; the list keeps only complete copies.
    s.SetOffsets(3, 4);
    CPolyline copy(&s);
    EXPECT_EQ(copy.GetLineCount(), 2u);
    EXPECT_EQ(copy.GetPointCount(), s.GetPointCount());
    EXPECT_EQ(copy.GetOffsetY(), 4);
    CPolylines list;
    EXPECT_TRUE(list.AddPolyline(&s));
    EXPECT_FALSE(list.AddPolyline(nullptr));
    EXPECT_EQ(list.GetPolyline(-1), nullptr);
    EXPECT_EQ(list.GetPolyline(list.GetPolylineCount()), nullptr);
    // An index outside the list is ignored.
    list.DeletePolyline(5);
    EXPECT_EQ(list.GetPolylineCount(), 1);
    // The list deletes its own copy, so s stays usable below.
    list.DeletePolyline(0);
    EXPECT_EQ(list.GetPolylineCount(), 0);

    // DeleteLastLine on one line clears everything, offsets too.
    s.DeleteLastLine();
    s.DeleteLastLine();
    EXPECT_EQ(s.GetLineCount(), 0u);
    EXPECT_EQ(s.GetOffsetX(), 0);
}

TEST(CPolyline, CommonPoint)
{
    CPolyline p;
    p.CreatePolyline(_POINT{0, 0}, _POINT{10, 0});
    p.AddPoint(_POINT{10, 10});
    CLine crossing(_POINT{10, 5}, _POINT{20, 5}, 1.0, 1.0);
    _POINT out{};
    // The result is an index over the whole chain: the first line takes up 11 points, and (10,5)
    // is number 5 of the second.
    EXPECT_EQ(p.CommonPoint(&crossing, out), 11u + 5u);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 5);
    CLine far(_POINT{40, 40}, _POINT{50, 40}, 1.0, 1.0);
    EXPECT_EQ(p.CommonPoint(&far, out), 0xFFFFFFFFu);
    // This point lies on the polyline, yet a line of a single point counts as no crossing.
    CLine single(_POINT{10, 5}, _POINT{10, 5}, 1.0, 1.0);
    EXPECT_EQ(p.CommonPoint(&single, out), 0xFFFFFFFFu);
    EXPECT_EQ(p.CommonPoint(nullptr, out), 0xFFFFFFFFu);
}

TEST(CCobbAngle, FinalizeMeasuresAwayFromTheCentre)
{
    CCobbAngle c;
    c.AddLine(_POINT{100, 100}, _POINT{10, 10});
    // AddLine may swap the ends it is given: here the line starts at the second argument.
    EXPECT_EQ(c.GetLine(0)->GetFirstPoint(), CPoint(10, 10));
    // This starts afresh and drops the line added above, which is why the first Finalize sees one
    // line and refuses.
    ASSERT_TRUE(c.CreateCobbAngle(_POINT{0, 0}, _POINT{10, 0}));
    double angle = -1;
    EXPECT_FALSE(c.Finalize(100, 100)); // one line
    c.AddLine(_POINT{0, 5}, _POINT{10, 15});
    EXPECT_TRUE(c.Finalize(100, 100));
    EXPECT_TRUE(c.GetAngle(angle));
    EXPECT_NEAR(angle, 45, 1e-9);
    // Finalize may also swap ends, so a point index taken before the call can name the other end
    // afterwards.
    EXPECT_EQ(c.GetLine(0)->GetFirstPoint(), CPoint(10, 0));

    // A copy keeps the measurement; moving a point clears it until the next Finalize.
    CCobbAngle copy(&c);
    EXPECT_TRUE(copy.IsFinalized());
    CCobbAngles list;
    EXPECT_TRUE(list.AddCobbAngle(&c));
    EXPECT_EQ(list.GetCobbAngle(list.GetCobbAngleCount()), nullptr);
    c.ModifyPoint(c.GetLine(1), 1, CPoint(0, 20));
    EXPECT_FALSE(c.GetAngle(angle));
    // A failed GetAngle still writes to its output: the earlier 45 is replaced by 0.
    EXPECT_EQ(angle, 0);
    // The list holds its own copy, which the move of c's point does not touch.
    EXPECT_TRUE(list.GetCobbAngle(0)->IsFinalized());
    // Assignment takes the lines, not the flag.
    CCobbAngle assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetLineCount(), 2u);
    EXPECT_FALSE(assigned.IsFinalized());
    c.DeleteLastLine();
    EXPECT_EQ(c.GetLineCount(), 1u);
    c.DeleteLastLine();
    EXPECT_EQ(c.GetLineCount(), 0u);
}

// The angle between the lines on the patient: horizontal steps count the column spacing, vertical
// ones the row spacing; a spacing that is not above 0 counts as 1.
TEST(CCobbAngle, AngleTakesThePixelSpacing)
{
    // The lines run along (10,0) and (10,10). With a column spacing of 2 the second becomes
    // (20,10), so the angle falls from 45 to about 26.6 degrees; with 0.5 it becomes (5,10) and
    // rises to about 63.4.
    const struct
    {
        double x, y, angle;
    } cases[] = {{1, 1, 45},
                 {2, 1, std::atan2(10.0, 20.0) * 180 / 3.14159265358979323846},
                 {0.5, 1, std::atan2(10.0, 5.0) * 180 / 3.14159265358979323846},
                 {0, -1, 45}};
    for (const auto& c : cases)
    {
        CCobbAngle cobb;
        // The spacing is set before the lines exist, so CreateCobbAngle must not reset it.
        cobb.SetSpacing(c.x, c.y);
        cobb.CreateCobbAngle(_POINT{0, 0}, _POINT{10, 0});
        cobb.AddLine(_POINT{0, 5}, _POINT{10, 15});
        ASSERT_TRUE(cobb.Finalize(100, 100));
        double angle = -1;
        EXPECT_TRUE(cobb.GetAngle(angle));
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.x << ' ' << c.y;
        // A copy measures with the same spacing.
        CCobbAngle copy(&cobb);
        EXPECT_EQ(copy.GetSpacingX(), cobb.GetSpacingX());
        EXPECT_EQ(copy.GetSpacingY(), cobb.GetSpacingY());
    }
}

TEST(CRoi, CopiesShareTheIdButNotTheTextBox)
{
    CRoi a, b;
    // Each newly made region takes the next number; a copy takes none.
    EXPECT_EQ(b.GetID(), a.GetID() + 1);
    a.SetIsRectangle(true);
    a.SetROIRect(CRect(1, 2, 30, 40));
    a.SetROIMeanValue(12.5);
    a.SetTextRect(CRect(0, 0, 50, 10));
    CRoi copy(a);
    EXPECT_EQ(copy.GetID(), a.GetID());
    EXPECT_EQ(copy.GetTextRect(), CRect());
    // Equality leaves the text box out, since the two boxes differ here.
    EXPECT_TRUE(copy == a);
    b.SetTextRect(CRect(5, 5, 6, 6));
    b = a;
    // Assignment keeps the target's own text box, while copy construction starts with an empty
    // one.
    EXPECT_EQ(b.GetTextRect(), CRect(5, 5, 6, 6));
    EXPECT_TRUE(b == a);
    b.SetROIStdDeviation(0.1);
    EXPECT_TRUE(b != a);
}

TEST(CRoi, ThreadsGetDistinctIds)
{
    constexpr int kThreads = 8, kEach = 2000;
    // The outer vector gets its full size before the threads start, so it never reallocates and
    // each thread appends to its own inner vector without a lock.
    std::vector<std::vector<int64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int k = 0; k < kEach; ++k)
                    ids[size_t(t)].push_back(CRoi().GetID());
            });
    // Joining comes first, as the lists may be read only once their threads have finished.
    for (auto& th : threads)
        th.join();
    std::set<int64_t> all;
    for (auto& v : ids)
        all.insert(v.begin(), v.end());
    // A repeated number would collapse in the set and leave fewer than 8 * 2000 = 16000 entries.
    // The regions are temporaries, so this also shows that a destroyed region's number is not
    // handed out again.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    // The set is sorted, so its first entry is the smallest number given out.
    EXPECT_GE(*all.begin(), 1000);
}
