/*
 * Checks the arithmetic that links the source, coronal and sagittal tiles of a volume: where the
 * cross lines meet on a tile, and which slices a drag on a tile selects. Three of the four tests
 * start from one hand-made volume of 100 frames and vary its flags and sizes, so the expected
 * numbers can be worked out on paper. Crossing turns a frame into a pixel and MoveTo turns a pixel
 * back into a frame, so their scaling and direction have to change together. The last test fills
 * the same fields from a real series.
 */
#include "CMPRPlanes.h"
#include "VolumeFixtures.h"

#include <gtest/gtest.h>

namespace
{
// A 100-frame CT of 256 x 256 shown pixels whose reconstructions are one row per slice.
CMPRPlanes HundredFrames()
{
    CMPRPlanes p;
    p.nSourceWidth = p.nSourceHeight = 256;
    p.nCoronalWidth = 256;
    p.nCoronalHeight = 100;
    p.nSagittalWidth = 256;
    p.nSagittalHeight = 100;
    p.nStart = 0;
    p.nEnd = 99;
    p.nFrames = 100;
    // The three slice numbers differ, so a result that mixes up two axes cannot match.
    p.nSourceFrame = 30;
    p.nCoronal = 120;
    p.nSagittal = 200;
    return p;
}

void ExpectCrossing(const CMPRPlanes& p, CMPRPlanes::Plane plane, int64_t x, int64_t y)
{
    int64_t cx = -1, cy = -1;
    // A failed ASSERT leaves this helper but not the calling test, which goes on to its next
    // crossing.
    ASSERT_TRUE(p.Crossing(plane, cx, cy));
    EXPECT_EQ(cx, x);
    EXPECT_EQ(cy, y);
}
} // namespace

TEST(MPRPlanes, CrossingOfEachPlaneFollowsTheSliceAndItsDirection)
{
    CMPRPlanes p = HundredFrames();
    ExpectCrossing(p, CMPRPlanes::PLANE_SOURCE, 200, 120);
    ExpectCrossing(p, CMPRPlanes::PLANE_CORONAL, 200, 30);
    // (99 - 30) * 255 / 99, the division last and truncating.
    ExpectCrossing(p, CMPRPlanes::PLANE_SAGITTAL, 177, 120);
    // Inversion flips the stack direction on both tiles: the coronal row becomes 99 - 30 = 69 and
    // the sagittal column 30 * 255 / 99 = 77.
    p.bXZInverted = p.bYZInverted = true;
    ExpectCrossing(p, CMPRPlanes::PLANE_CORONAL, 200, 69);
    ExpectCrossing(p, CMPRPlanes::PLANE_SAGITTAL, 30 * 255 / 99, 120);
    p.bXZInverted = p.bYZInverted = false;
    // When rotated, the stack runs across the coronal width, reversed (99 - 30 = 69), and down the
    // sagittal height in frame order (30).
    p.bXZRotated = p.bYZRotated = true;
    p.nCoronalWidth = 100;
    p.nCoronalHeight = 256;
    p.nSagittalWidth = 256;
    p.nSagittalHeight = 100;
    ExpectCrossing(p, CMPRPlanes::PLANE_CORONAL, 69, 200);
    ExpectCrossing(p, CMPRPlanes::PLANE_SAGITTAL, 120, 30);
    // An active frame outside the volume has no crossing.
    p.nSourceFrame = 100;
    int64_t x, y;
    EXPECT_FALSE(p.Crossing(CMPRPlanes::PLANE_CORONAL, x, y));
}

TEST(MPRPlanes, DragsSelectTruncatedFrames)
{
    const CMPRPlanes p = HundredFrames();
    const struct
    {
        const char* name;
        bool rotated, inverted;
        CMPRPlanes::Plane plane;
        double x, y;
        int64_t coronal, sagittal, source;
    } cases[] = {
        {"source tile", false, false, CMPRPlanes::PLANE_SOURCE, 200.7, 120.2, 120, 200, -1},
        {"coronal tile", false, false, CMPRPlanes::PLANE_CORONAL, 10.9, 50.5, -1, 10, 50},
        {"coronal tile, inverted", false, true, CMPRPlanes::PLANE_CORONAL, 10.9, 50.5, -1, 10, 49},
        {"coronal tile, rotated", true, false, CMPRPlanes::PLANE_CORONAL, 40, 7.5, -1, 7, 59},
        {"sagittal tile", false, false, CMPRPlanes::PLANE_SAGITTAL, 255, 33.3, 33, -1, 0},
        {"sagittal tile, inverted", false, true, CMPRPlanes::PLANE_SAGITTAL, 255, 33.3, 33, -1, 99},
        {"sagittal tile, rotated", true, false, CMPRPlanes::PLANE_SAGITTAL, 12, 99, 12, -1, 99},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMPRPlanes q = p;
        q.bXZRotated = q.bYZRotated = c.rotated;
        q.bXZInverted = q.bYZInverted = c.inverted;
        // Rotation puts the 100 slices across the coronal tile. The sagittal size can stay, as its
        // height is already 100.
        if (c.rotated)
        {
            q.nCoronalWidth = 100;
            q.nCoronalHeight = 256;
        }
        // A result of -1 marks the axis the dragged tile does not select. The position is
        // truncated before it is reversed: row 50.5 inverted gives 99 - 50 = 49, where reversing
        // first would give 48.
        const CMPRPlanes::Move m = q.MoveTo(c.plane, c.x, c.y);
        EXPECT_EQ(m.nCoronal, c.coronal);
        EXPECT_EQ(m.nSagittal, c.sagittal);
        EXPECT_EQ(m.nSource, c.source);
    }
}

// One frame, or a reconstruction one pixel across, divides by zero in the plain formulas: the
// crossing sits at row or column 0 and a drag selects the volume's first frame.
TEST(MPRPlanes, OneFrameAndOnePixelVolumesStayOnTheFirstSlice)
{
    CMPRPlanes p = HundredFrames();
    p.nFrames = 1;
    // The range starts at 4, so the crossing must use the frame relative to nStart while MoveTo
    // returns the absolute frame number.
    p.nStart = p.nEnd = p.nSourceFrame = 4;
    p.nCoronalHeight = p.nSagittalHeight = 1;
    ExpectCrossing(p, CMPRPlanes::PLANE_CORONAL, 200, 0);
    ExpectCrossing(p, CMPRPlanes::PLANE_SAGITTAL, 0, 120);
    EXPECT_EQ(p.MoveTo(CMPRPlanes::PLANE_CORONAL, 3, 0).nSource, 4);
    EXPECT_EQ(p.MoveTo(CMPRPlanes::PLANE_SAGITTAL, 0, 0).nSource, 4);
    p.bXZInverted = true;
    EXPECT_EQ(p.MoveTo(CMPRPlanes::PLANE_CORONAL, 3, 0).nSource, 4);

    CMPRPlanes q = HundredFrames();
    q.nCoronalWidth = q.nCoronalHeight = q.nSagittalWidth = q.nSagittalHeight = 1;
    // With a full-size rotated tile, column 0 would select frame 99; one pixel across, it has to
    // give frame 0.
    q.bXZRotated = true;
    ExpectCrossing(q, CMPRPlanes::PLANE_CORONAL, 0, 200);
    ExpectCrossing(q, CMPRPlanes::PLANE_SAGITTAL, 0, 120);
    EXPECT_EQ(q.MoveTo(CMPRPlanes::PLANE_CORONAL, 0, 0).nSource, 0);
    EXPECT_EQ(q.MoveTo(CMPRPlanes::PLANE_SAGITTAL, 0, 0).nSource, 0);
}

TEST(MPRPlanes, ReadsASeriesAndItsReconstructions)
{
    auto series = volumefixtures::VolumeSeries(40);
    CMPRPlanes p;
    EXPECT_FALSE(p.Read(*series)) << "no reconstructions yet";
    series->CreateCoronalAndSagittalSeries(false);
    series->SetActiveFrame(12);
    ASSERT_TRUE(p.Read(*series));
    EXPECT_EQ(p.nSourceWidth, 64u);
    EXPECT_EQ(p.nCoronalHeight, 79u) << "39 mm of slices sampled every 0.5 mm";
    EXPECT_EQ(p.nFrames, 40u);
    EXPECT_EQ(p.nSourceFrame, 12u);
    EXPECT_EQ(p.nCoronalWidth, series->GetXZSeries()->GetImage()->GetWidth());
}
